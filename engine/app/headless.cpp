/*
 * Drives the engine by hand for tests: touches and keys go straight to the input layer, and time
 * passes only when advance is called, directly or from within a drag. The state is the engine's
 * own, so constructing a second harness resets the engine the first one was using.
 */
#include "engine/app/headless.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine::app {

Headless::Headless(double w, double h) {
  Engine::reset(true);
  stage().set_window_size(w, h);
}

Headless::~Headless() = default;

void Headless::tap(double x, double y, int64_t id) {
  input().touch(TouchPhase::Began, id, x, y);
  input().touch(TouchPhase::Ended, id, x, y);
}

// Time passes before each move and none before the end. Three points over 100 ms give moves at 50
// and 100 ms, with the release right after; a single point begins and ends in place, and an empty
// list sends nothing.
void Headless::drag(const std::vector<Vec2>& points, double ms, int64_t id) {
  if (points.empty()) return;
  input().touch(TouchPhase::Began, id, points.front().x, points.front().y);
  double step = points.size() > 1 ? ms / static_cast<double>(points.size() - 1) : 0;
  for (size_t i = 1; i < points.size(); ++i) {
    advance(step);
    input().touch(TouchPhase::Moved, id, points[i].x, points[i].y);
  }
  input().touch(TouchPhase::Ended, id, points.back().x, points.back().y);
}

void Headless::press(const std::string& key) {
  input().key(key, true);
  input().key(key, false);
}

void Headless::advance(double ms) { engine().advance(ms); }

void Headless::resize(double w, double h) { stage().set_window_size(w, h); }

std::shared_ptr<DisplayObject> Headless::find(const std::string& name) const {
  if (auto o = stage().root().find(name)) return o;
  for (const auto& f : finders_)
    if (auto o = f(name)) return o;
  return nullptr;
}

std::vector<std::shared_ptr<DisplayObject>> Headless::find_all(const std::string& name) const {
  std::vector<std::shared_ptr<DisplayObject>> out;
  display::walk(stage().root(), [&](const DisplayObject& o) {
    // The walk hands out const references, so the cast is needed to get the shared pointer.
    if (o.name == name) out.push_back(const_cast<DisplayObject&>(o).self());
  });
  return out;
}

size_t Headless::count_objects() const {
  size_t n = 0;
  display::walk(stage().root(), [&](const DisplayObject&) { ++n; });
  return n;
}

Vec2 Headless::centre_of(const DisplayObject& obj) {
  Bounds b = obj.content_bounds();
  return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

}  // namespace engine::app
