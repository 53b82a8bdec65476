#pragma once
// The headless harness: an engine on the manual clock with a screen of any size (the 480 x 320
// content area letterboxed and centred in it), and the hands of a test: tap, drag, press,
// advance, find.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math2d.h"
#include "engine/display/display.h"

namespace engine::app {

class Headless {
 public:
  // Resets the engine (manual clock) and describes a window of w x h pixels.
  explicit Headless(double w = 480, double h = 320);
  ~Headless();
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  // A touch that begins and ends at content point x, y (touch id 0 unless given).
  void tap(double x, double y, int64_t id = 0);
  // A touch along content points, spread evenly over ms of virtual time (frames run between).
  void drag(const std::vector<Vec2>& points, double ms, int64_t id = 0);
  // A key pressed and released.
  void press(const std::string& key);
  // Moves virtual time forward, running every frame in between.
  void advance(double ms);
  // Describes another window size (a resize).
  void resize(double w, double h);

  // The first object named name: in the display tree (depth first, topmost layers last), else
  // through the finders added (registries of the game's object model).
  std::shared_ptr<DisplayObject> find(const std::string& name) const;
  template <class T>
  std::shared_ptr<T> find_as(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(find(name));
  }
  // Every object named name in the display tree.
  std::vector<std::shared_ptr<DisplayObject>> find_all(const std::string& name) const;
  // Number of objects in the display tree.
  size_t count_objects() const;
  using Finder = std::function<std::shared_ptr<DisplayObject>(const std::string& name)>;
  void add_finder(Finder f) { finders_.push_back(std::move(f)); }

  // The content point at the centre of obj's bounds (to tap it).
  static Vec2 centre_of(const DisplayObject& obj);

 private:
  std::vector<Finder> finders_;
};

}  // namespace engine::app
