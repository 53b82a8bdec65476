#pragma once
// The render benchmark's scene (1,000 images from 20 textures in 3 clipping containers, 20 shapes
// and 50 texts) and the least a renderer can do to draw it: the floor. The floor draws the scene
// with GL ES alone, from one atlas and one vertex stream, with one draw per clipping rectangle;
// it is baked once from the scene as the stage renderer drew it (the atlas page's texels, the
// places of the images and texts in it), so that both frames are the same pixels.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/renderer.h"

namespace renderfloor {

// Builds the scene on the stage's scenes layer, its 20 images written into res (once). With
// interleaved, no two neighbouring images share a texture.
void build_scene(bool interleaved, const std::filesystem::path& res);

class RenderFloor {
 public:
  // Bakes the floor from the stage as r has drawn it (at least one frame, the stage's screen as
  // it is now); nullptr when the scene does not fit one atlas page or GL refuses something.
  static std::unique_ptr<RenderFloor> bake(engine::render::Renderer& r);
  ~RenderFloor();
  RenderFloor(const RenderFloor&) = delete;
  RenderFloor& operator=(const RenderFloor&) = delete;

  // Draws one frame into the default framebuffer (cleared to black), as begin, draw and end do.
  void draw_frame();
  int draw_calls() const { return static_cast<int>(groups_.size()); }

 private:
  RenderFloor() = default;
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  // An object: its place in content units and its vertices about that place.
  struct Item {
    double x = 0, y = 0;
    size_t first = 0, count = 0;  // its vertices in local_
  };
  // A run of items drawn with one draw call, inside a scissor box (w < 0: none).
  struct Group {
    int scissor[4] = {0, 0, -1, -1};
    size_t first_item = 0, items = 0;
    size_t first_index = 0, indices = 0;
  };
  std::vector<Vertex> local_;  // item vertices, positions about the item's place
  std::vector<Item> items_;
  std::vector<Group> groups_;
  std::vector<Vertex> frame_;  // the vertex stream of a frame
  engine::render::Viewport vp_;
  unsigned program_ = 0, atlas_ = 0, vbo_ = 0, ibo_ = 0;
  int proj_ = -1;
};

}  // namespace renderfloor
