#include "runtime/render_demo.h"

#include "engine/app/desktop.h"
#include "engine/core/engine.h"

namespace runtime {

void show_render_demo_unless_app_has_scenes() {
  engine::app::set_frame_drawer([](engine::render::Renderer& r) {
    using namespace engine::render;
    double t = engine::engine().now_ms() / 1000.0;
    Paint plain;
    Pt uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Pt bg[4] = {{0, 0}, {480, 0}, {480, 320}, {0, 320}};
    r.draw_quad(plain, bg, uv, {0.36f, 0.62f, 0.86f, 1});
    float x = static_cast<float>(200 + 120 * std::sin(t));
    Pt box[4] = {{x, 120}, {x + 80, 120}, {x + 80, 200}, {x, 200}};
    r.draw_quad(plain, box, uv, {1, 0.8f, 0.2f, 1});
    TextStyle st{"FredokaOne-Regular", 28, 0, TextAlign::Left};
    if (auto tex = r.text("Mivoka Market", st)) {
      auto sz = measure_text("Mivoka Market", st);
      float tx = static_cast<float>(240 - sz.width / 2);
      Pt q[4] = {{tx, 30}, {tx + float(sz.width), 30}, {tx + float(sz.width), 30 + float(sz.height)},
                 {tx, 30 + float(sz.height)}};
      Paint p;
      p.texture = tex.get();
      r.draw_quad(p, q, uv, {1, 1, 1, 1});
    }
  });
}

}  // namespace runtime
