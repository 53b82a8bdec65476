// The developer panels as the debug run lays them out on the panel layer: the core's column and
// a network's beside it, on the usual screen and the small ones. Every label stays inside its
// button, no column (nor the scroll strip of a tall one) lies over another, and all of it stays
// on the screen.
#include "net_env.h"

namespace {

using engine::Bounds;

bool overlap(const Bounds& a, const Bounds& b) {
  return a.x_min < b.x_max && b.x_min < a.x_max && a.y_min < b.y_max && b.y_min < a.y_max;
}

std::vector<std::shared_ptr<engine::PushButton>> buttons_in(const engine::Group& g) {
  std::vector<std::shared_ptr<engine::PushButton>> out;
  for (const auto& c : g.children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) out.push_back(b);
  return out;
}

std::shared_ptr<engine::Text> label_of(const engine::PushButton& b) {
  for (const auto& c : b.children())
    if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) return t;
  return nullptr;
}

// The label's ink against the button's face (its first child), in content units.
void expect_label_inside(const engine::PushButton& b) {
  auto text = label_of(b);
  ASSERT_TRUE(text) << b.label();
  const Bounds face = b.child(0)->content_bounds();
  const Bounds ink = text->content_bounds();
  EXPECT_GE(ink.x_min, face.x_min) << b.label();
  EXPECT_LE(ink.x_max, face.x_max) << b.label();
}

}  // namespace

TEST(AdsPanelLayout, LabelsFitAndColumnsKeepApartOnEveryScreen) {
  struct Screen {
    int w, h;
  };
  // The usual screen, the smallest phone, a 4:3 tablet and a long phone.
  const std::vector<Screen> screens = {{960, 640}, {480, 320}, {1024, 768}, {2340, 1080}};
  const std::vector<std::string> providers = {"admob", "applovin", "adcolony", "mobvista",
                                              "avocarrot", "vungle", "ironsource", "inmobi"};
  for (const Screen& s : screens) {
    for (const std::string& provider : providers) {
      SCOPED_TRACE(provider + " on " + std::to_string(s.w) + "x" + std::to_string(s.h));
      AdNetEnv env;
      // The text is measured as drawn where a GL context exists.
      AdPicture pic;
      engine::stage().set_window_size(s.w, s.h);
      env.c = env.core();
      lib_ads::open_ads_panel(provider);
      auto layer = engine::stage().layer("ads_panel");
      std::vector<std::shared_ptr<engine::Group>> columns;
      std::shared_ptr<engine::DisplayObject> strip;
      for (const auto& c : layer->children()) {
        if (c->id == "ads_panel_scroll")
          strip = c;
        else if (auto g = std::dynamic_pointer_cast<engine::Group>(c))
          columns.push_back(g);
      }
      ASSERT_EQ(columns.size(), 2u);

      const auto& sc = engine::screen();
      const double right = sc.origin_x + sc.actual_content_width;
      std::vector<std::vector<Bounds>> faces(2);
      for (size_t i = 0; i < 2; ++i)
        for (const auto& b : buttons_in(*columns[i])) {
          expect_label_inside(*b);
          faces[i].push_back(b->child(0)->content_bounds());
          EXPECT_GE(faces[i].back().x_min, sc.origin_x) << b->label();
          EXPECT_LE(faces[i].back().x_max, right) << b->label();
        }
      for (const Bounds& a : faces[0])
        for (const Bounds& b : faces[1]) EXPECT_FALSE(overlap(a, b));
      if (strip) {
        const Bounds bar = strip->content_bounds();
        for (const auto& column : faces)
          for (const Bounds& f : column) EXPECT_FALSE(overlap(bar, f));
      }
    }
  }
}
