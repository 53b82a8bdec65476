// Image files, "-hd" variants, placeholders and text measuring.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/capture.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

using namespace engine::render;
namespace files = engine::files;

// Writes a w x h PNG of one colour.
void write_png(const std::filesystem::path& p, int w, int h, Rgb8 c, uint8_t a = 255) {
  // Lets a name such as images/a.png be written before its folder exists.
  std::filesystem::create_directories(p.parent_path());
  // The cast comes first so that the whole product is computed as size_t; each pixel takes 4
  // bytes.
  Pixels px{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < px.rgba.size(); i += 4)
    px.rgba[i] = c.r, px.rgba[i + 1] = c.g, px.rgba[i + 2] = c.b, px.rgba[i + 3] = a;
  // An ASSERT needs a void function and leaves only this helper: the test is marked failed but
  // goes on.
  ASSERT_TRUE(save_picture(px, p));
}

using RenderAssets = ResourceRenderFixture;

TEST_F(RenderAssets, HdVariantIsChosenFromAScaleOf175InBothFolders) {
  write_png(res_ / "images/a.png", 10, 10, {255, 0, 0});
  write_png(res_ / "images/a-hd.png", 20, 20, {0, 255, 0});
  write_png(env_->docs / "b.jpg", 8, 8, {0, 0, 255});
  write_png(env_->docs / "b-hd.jpg", 16, 16, {0, 0, 255});
  // Plain and "-hd" files both exist for each name, so the scale alone decides. 1.75 itself
  // already takes the "-hd" file, 1.74 does not.
  struct Case {
    const char* name;
    files::Base base;
    double scale;
    bool hd;
  } cases[] = {{"images/a.png", files::Base::Resource, 1.75, true},
               {"images/a.png", files::Base::Resource, 1.74, false},
               {"images/a.png", files::Base::Resource, 3.0, true},
               {"b.jpg", files::Base::Documents, 2.0, true},
               {"b.jpg", files::Base::Documents, 1.0, false}};
  for (const auto& c : cases) {
    auto f = find_image(c.name, c.base, c.scale);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->hd, c.hd) << c.name << " at " << c.scale;
  }
  EXPECT_EQ(image_suffix(1.75), "-hd");
  EXPECT_EQ(image_suffix(1.74), "");
  // An "-hd" file is drawn at half its pixel size: the same content size as the plain one.
  auto size = r().textures().image_size("images/a.png", files::Base::Resource, 2.0);
  // At scale 2 the 20 pixel wide file is picked, and 20 / 2 gives the plain file's width of 10.
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->first, 10);
  // A name has to stay below its base folder: a path that climbs with ".." and an absolute one
  // both find nothing.
  EXPECT_FALSE(find_image("../res/images/a.png", files::Base::Resource, 1));
  EXPECT_FALSE(find_image("/etc/passwd", files::Base::Resource, 1));
}

TEST_F(RenderAssets, TextureIsSharedWhileHeldAndGoesWithTheLastHolder) {
  write_png(res_ / "t.png", 4, 4, {1, 2, 3});
  TexturePtr a = r().textures().image("t.png", files::Base::Resource, 1);
  TexturePtr b = r().textures().image("t.png", files::Base::Resource, 1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  // Watches the texture without holding it, so it expires only when the cache has let go as well.
  std::weak_ptr<Texture> w = a;
  a.reset();
  b.reset();
  // The cache keeps the last files it loaded for a while; past that window the texture goes.
  for (int i = 0; i < 70; ++i) {
    // Each name is new, so each load pushes older files out of the cache's window. The 70 must
    // stay above the size of that window, or t.png would still be held at the check.
    write_png(res_ / ("f" + std::to_string(i) + ".png"), 1, 1, {0, 0, 0});
    r().textures().image("f" + std::to_string(i) + ".png", files::Base::Resource, 1);
  }
  EXPECT_TRUE(w.expired());
}

TEST_F(RenderAssets, MissingImageDrawsANamedPlaceholderWithOneDebugLine) {
  EXPECT_FALSE(r().textures().image("images/nothing.png", files::Base::Resource, 1));
  auto p1 = r().textures().placeholder("images/nothing.png", 100, 60, 1);
  auto p2 = r().textures().placeholder("images/nothing.png", 100, 60, 1);
  ASSERT_TRUE(p1);
  EXPECT_EQ(p1.get(), p2.get());
  EXPECT_TRUE(p1->placeholder);
  EXPECT_DOUBLE_EQ(p1->content_width(), 100);
  int lines = 0;
  // The comparison adds 1 for each log line with the name. One failed lookup and two placeholder
  // requests came before, so the line must not be repeated.
  for (auto& l : env_->log) lines += l.find("images/nothing.png") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(short_name("images/interface/button_play.png"), "button_play");
  Rgb8 c1 = placeholder_color("a.png"), c2 = placeholder_color("b.png");
  EXPECT_TRUE(c1.r != c2.r || c1.g != c2.g || c1.b != c2.b);

  begin();
  Paint p;
  // Paint takes a bare pointer, so p1 has to stay alive until the quad is drawn.
  p.texture = p1.get();
  // From (10, 10) to (110, 70) is 100 x 60, the size the placeholder was made for, so it is drawn
  // unscaled.
  Pt q[4] = {{10, 10}, {110, 10}, {110, 70}, {10, 70}};
  Pt uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  r().draw_quad(p, q, uv, {1, 1, 1, 1});
  Rgb8 want = placeholder_color("images/nothing.png");
  EXPECT_TRUE(near(at(20, 40), {want.r, want.g, want.b, 255}, 4));  // the box, left of the name
  EXPECT_TRUE(near(at(5, 5), {0, 0, 0, 255}));
}

TEST_F(RenderAssets, TextIsMeasuredAsDrawnAndWrapsInItsWidth) {
  TextStyle st{"OpenSans-Bold", 20, 0, TextAlign::Left};
  auto one = measure_text("Hello", st);
  EXPECT_GT(one.width, 20);
  EXPECT_GT(one.height, 18);
  auto two = measure_text("Hello\nHello", st);
  EXPECT_GT(two.height, one.height * 1.8);
  TextStyle wrapped = st;
  wrapped.wrap_width = 60;
  auto w = measure_text("Hello there my friend", wrapped);
  // Wrapped text reports the wrap width itself, not the width of its longest line.
  EXPECT_DOUBLE_EQ(w.width, 60);
  EXPECT_GT(w.height, one.height * 2);
  // Empty text still has a height, so layout code can rely on a line's worth of space.
  EXPECT_GT(measure_text("", st).height, 0);
  EXPECT_EQ(font_file("FredokaOne-Regular").filename(), "Quicksand-Bold.ttf");
  EXPECT_EQ(font_file("native.systemFontBold").filename(), "DejaVuSans-Bold.ttf");
  // A name with its file suffix is the same face.
  for (const char* name : {"OpenSans-Bold", "OpenSans-Bold.ttf", "OpenSans-Bold.otf"})
    EXPECT_EQ(font_file(name).filename(), "OpenSans-Bold.ttf") << name;
  EXPECT_EQ(font_file("NoSuchFont").filename(), "DejaVuSans.ttf");
  // Asked a second time on purpose: the fallback is the same, and the count below shows that the
  // unknown name is logged once.
  EXPECT_EQ(font_file("NoSuchFont").filename(), "DejaVuSans.ttf");
  int told = 0;
  for (auto& l : env_->log) told += l.find("NoSuchFont") != std::string::npos;
  EXPECT_EQ(told, 1);
  // Faces closed at shutdown open again when asked.
  close_fonts();
  EXPECT_DOUBLE_EQ(measure_text("Hello", st).width, one.width);
}

// A one-line text is measured without being painted: the size must still be the painted one.
TEST_F(RenderAssets, OneLineMeasureIsThePaintedSize) {
  // Chosen where a computed width could drift from the painted one: outer spaces, kerning and
  // ligature pairs, letters beyond ASCII, and a single glyph.
  const char* texts[] = {"Hello", "Wg", " lead and trail ", "fi ffl AV To", "Größe ½ €", "1"};
  for (const char* font : {"OpenSans-Bold", "FredokaOne-Regular", "native.systemFont"}) {
    for (double size : {7.0, 12.0, 23.0}) {
      TextStyle st{font, size, 0, TextAlign::Center};
      for (const char* t : texts) {
        auto m = measure_text(t, st);
        // Scale 1.0 makes one surface pixel one content unit, so the sizes compare directly.
        SDL_Surface* s = render_text_surface(t, st, 1.0);
        ASSERT_NE(s, nullptr) << font << " " << t;
        EXPECT_EQ(m.width, s->w) << font << " " << size << " \"" << t << "\"";
        EXPECT_EQ(m.height, s->h) << font << " " << size << " \"" << t << "\"";
        // The caller owns the surface, so each pass of the loop frees its own.
        SDL_FreeSurface(s);
      }
    }
  }
}


// Glyphs prepared on the background thread must give the same sizes and pixels as a cold face,
// whether the preparation is done, half done or still queued when the text is drawn.
TEST_F(RenderAssets, PreparedTextDrawsAndMeasuresAsACold) {
  struct Case {
    const char* text;
    TextStyle style;
    double scale;
  };
  const Case cases[] = {
      {"Privacy Policy", {"FredokaOne-Regular", 8, 0, TextAlign::Center}, 2},
      {"Privacy Policy", {"FredokaOne-Regular", 11, 0, TextAlign::Center}, 2},
      {"1.43.p", {"", 8, 0, TextAlign::Left}, 3},
      {"Hello there my friend, Größe ½", {"OpenSans-Bold", 14, 60, TextAlign::Right}, 2},
      {"two\nlines", {"native.systemFont", 9, 0, TextAlign::Left}, 1},
  };
  // The size and the rows of a surface, which it frees.
  auto pixels = [](SDL_Surface* s) {
    // Holds ints rather than bytes, since the width and height put in front can exceed 255.
    std::vector<int> out;
    if (!s) return out;
    out = {s->w, s->h};
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      // Rows are pitch bytes apart, which may be more than w * 4. Only the pixels are copied, so
      // padding cannot make equal pictures differ.
      auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
      out.insert(out.end(), row, row + static_cast<size_t>(s->w) * 4);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
  };
  for (const auto& c : cases) {
    // Drops glyphs left by the previous case, so the reference comes from a face nothing was
    // prepared for.
    close_fonts();
    auto cold_size = measure_text(c.text, c.style);
    auto cold = pixels(render_text_surface(c.text, c.style, c.scale));
    // More than the two size values means that there are pixels; a null surface gives an empty
    // vector and fails here too.
    ASSERT_GT(cold.size(), 2u) << c.text;
    // Closed again, or the glyphs of the cold drawing would serve the second one and the
    // preparation would go untested.
    close_fonts();
    // Queues every case, not just this one, and does not wait, so the drawing below may meet the
    // work at any stage.
    for (const auto& other : cases) prepare_text(other.text, other.style, other.scale);
    auto size = measure_text(c.text, c.style);
    EXPECT_EQ(size.width, cold_size.width) << c.text << " " << c.style.size;
    EXPECT_EQ(size.height, cold_size.height) << c.text << " " << c.style.size;
    // Compared inside EXPECT_TRUE so that a failure does not print the whole pixel vectors.
    EXPECT_TRUE(pixels(render_text_surface(c.text, c.style, c.scale)) == cold)
        << c.text << " " << c.style.size;
  }
  close_fonts();
}

}  // namespace
}  // namespace rendertest
