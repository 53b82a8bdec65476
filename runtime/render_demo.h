#pragma once

namespace runtime {
// Shows a small scene of shapes, text and a placeholder image while the app registers no title
// scene, so that the window and headless screenshots show the renderer at work.
void show_render_demo_unless_app_has_scenes();
}  // namespace runtime
