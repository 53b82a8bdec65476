/*
 * Draws a fixed scene into its own stage layer and registers a frame callback that animates two of
 * its objects. The same callback watches the scenes layer and empties the demo layer once a scene
 * appears there. It holds weak pointers, so it does not keep the layer or shapes alive.
 */
#include "runtime/render_demo.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/display.h"

namespace runtime {

namespace d = engine::display;

void show_render_demo_unless_app_has_scenes() {
  auto layer = engine::stage().layer("render_demo");
  // Emptying the layer first keeps a repeated call from stacking a second set of shapes on the
  // first.
  layer->clear();
  auto bg = d::new_rect(layer.get(), 240, 160, 704, 360);
  bg->set_fill(engine::Paint::linear({{0, {0.45, 0.72, 0.95}}, {1, {0.2, 0.45, 0.75}}}));
  auto title = d::new_text(layer.get(), "Mivoka Market", 240, 40, {"FredokaOne-Regular", 30});
  title->set_text_color(1, 1, 1);
  auto shelf = d::new_container(layer.get(), 300, 120);
  shelf->set_position(240, 170);
  shelf->name = "demo_shelf";
  for (int i = 0; i < 6; ++i) {
    auto item = d::new_image(shelf.get(), "images/demo/item_" + std::to_string(i) + ".png", 64, 64);
    // Positions are relative to the shelf: six items 64 wide, 70 apart, at x from -150 to 200.
    item->set_position(-150 + i * 70, 0);
  }
  auto sun = d::new_circle(layer.get(), 420, 70, 28);
  sun->set_fill(engine::Paint::radial({{0, {1, 0.95, 0.5}}, {1, {1, 0.6, 0.1}}}));
  // Ten points, alternating outer tips and inner corners, make five arms.
  auto star = d::new_polygon(layer.get(), 70, 260,
                             {{0, -30}, {9, -9}, {30, -9}, {13, 5}, {19, 28}, {0, 14}, {-19, 28},
                              {-13, 5}, {-30, -9}, {-9, -9}});
  star->set_fill_color(1, 0.85, 0.2);
  star->set_stroke_color(0.5, 0.3, 0);
  star->set_stroke_width(2);
  auto path = d::new_line(layer.get(), {{130, 290}, {200, 260}, {270, 290}, {340, 260}, {410, 290}});
  path->set_stroke_color(1, 1, 1, 0.8);
  path->set_stroke_width(4);
  // The shelf sways and the star turns, so that a running window shows frames going by.
  std::weak_ptr<engine::Container> weak_shelf = shelf;
  std::weak_ptr<engine::Polygon> weak_star = star;
  std::weak_ptr<engine::Group> weak_layer = layer;
  engine::engine().frames().add(
      [weak_shelf, weak_star, weak_layer](const engine::FrameEvent& e) {
        auto l = weak_layer.lock();
        // A real scene on the stage retires the demo.
        if (l && engine::stage().scenes_layer().num_children() > 0) l->clear();
        double t = e.time_ms / 1000.0;
        // The angle swings between -8 and 8, one full sway taking about 6.3 seconds. The
        // is_removed test matters because a cleared object can still be locked while someone else
        // holds it.
        if (auto s = weak_shelf.lock(); s && !s->is_removed()) s->set_rotation(8 * std::sin(t));
        if (auto s = weak_star.lock(); s && !s->is_removed()) s->set_rotation(t * 40);
      },
      nullptr, "render_demo");
}

}  // namespace runtime
