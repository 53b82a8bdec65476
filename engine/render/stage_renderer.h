#pragma once
// Draws the display tree with the renderer: tree order, alpha and tint multiplied down the tree,
// clipping containers, masks, snapshots, quad-corner distortion, every fill kind and strokes.
// Keeps per-object caches (textures, snapshot targets) that go when their object does.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/display.h"
#include "engine/render/renderer.h"

namespace engine::render {

// Draws an object of a kind this module does not know (DisplayKind::Custom), such as a particle
// emitter: world maps the object's own space to content units, alpha is the inherited opacity.
using CustomDraw = std::function<void(Renderer& r, const DisplayObject& obj,
                                      const engine::Affine& world, float alpha)>;
// Registers the drawer of custom objects whose kind_name() is kind.
void register_custom_draw(const std::string& kind, CustomDraw fn);

class StageRenderer {
 public:
  explicit StageRenderer(Renderer& r);
  ~StageRenderer();
  StageRenderer(const StageRenderer&) = delete;
  StageRenderer& operator=(const StageRenderer&) = delete;

  // The viewport of the stage's screen description.
  static Viewport viewport_of(const Screen& s);
  // Draws the whole stage into the frame that is open. Nothing of hidden (with what is under
  // it) is drawn: for an object that what lies over it hides from view this frame.
  void draw_stage(const DisplayObject* hidden = nullptr);
  // Draws one object (with its children) where it stands on screen, as part of the open frame.
  void draw_object(const DisplayObject& obj);
  // Renders the whole screen (a full frame of its own) and reads it back.
  std::optional<Pixels> capture_screen();
  // Renders one object alone over a transparent background, cropped to its content bounds.
  std::optional<Pixels> capture_object(const DisplayObject& obj);

  // Objects with a cache entry that holds something now (their textures or snapshot targets).
  size_t cached_objects() const;

  // Loads ahead what the first drawing of obj and what is shown under it would load (image
  // textures, texts, masks), whether obj itself is shown or not, for about budget_ms of the
  // calling thread's CPU time (a new atlas page is made at the start of a call): each
  // object's entry keeps what was loaded, so that the later drawing finds it ready. Nothing
  // for a budget of 0 or less. Call it inside an open frame, outside targets (texts are made
  // at the frame's scale). True when nothing is left to load.
  bool preload(const DisplayObject& obj, double budget_ms);

 private:
  struct Entry;
  // What a group's children drew (see draw_children), drawn again as it is while nothing under
  // the group changed.
  struct Recording;
  Renderer& r_;
  uint64_t serial_;  // this renderer's number in the objects' render slots
  std::unordered_map<const DisplayObject*, std::unique_ptr<Entry>> cache_;
  uint64_t frame_ = 0;
  uint64_t next_space_ = 0;
  const DisplayObject* hidden_ = nullptr;  // left out of the drawing of the stage under way
  uint64_t preload_made_ = 0;  // textures_made() when the preload under way began
  std::vector<Pt> shape_outline_;
  std::vector<Vertex> shape_verts_;
  std::vector<uint32_t> shape_idx_;
  // The recordings being made, innermost last: each draw goes into the innermost one.
  std::vector<std::shared_ptr<Recording>> recording_;
  std::vector<uint16_t> run_idx_;  // scratch: a draw's indices as a recording keeps them

  Entry& entry(const DisplayObject& obj);
  // space names the parent's space (0: one not to be remembered): an object whose parent space,
  // opacity and revision are those of the last frame draws the quad it drew then.
  void draw(const DisplayObject& obj, const engine::Affine& parent, float parent_alpha,
            uint64_t space);
  void draw_children(const Group& g, const engine::Affine& world, float alpha);
  // The renderer's drawing calls, also recorded into the innermost recording being made.
  void put_quad(const Texture* tex, BlendMode blend, const Vertex v[4], const float box[4]);
  void put(const Paint& p, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni);
  void put_clip(const Pt quad[4]);
  void put_pop_clip();
  // What is drawn now cannot be drawn again from a recording (fill effects, masks, snapshots,
  // custom objects, textures nobody keeps): the recordings being made are given up.
  void not_recordable();
  void record_run(const Texture* tex, bool repeat, BlendMode blend, const Vertex* v, size_t nv,
                  const uint16_t* idx, size_t ni, const float box[4]);
  void replay(const Recording& rec);
  // Makes, keeps and draws an object's plain quad (no fill effect, no mask of its own).
  void keep_quad(Entry& e, const DisplayObject& obj, const Texture* tex, const Pt q[4],
                 const Pt uv[4], Color tint);
  void draw_image_like(const DisplayObject& obj, Entry& e, const Texture* tex,
                       const engine::Affine& world, float alpha, double u0, double v0, double u1,
                       double v1);
  // A quad of the object's texture: its blend mode and fill effect.
  void draw_textured_quad(const DisplayObject& obj, const Texture* tex, const Pt q[4],
                          const Pt uv[4], Color tint);
  void draw_shape(const DisplayObject& obj, const engine::Affine& world, float alpha);
  void draw_text(const Text& t, const engine::Affine& world, float alpha);
  // The text's image at the current scale, made when the text or the scale changed (nullptr
  // for a text that draws nothing).
  const Renderer::TextImage* text_image(Entry& e, const Text& t);
  // The entry's mask texture, chosen again when the mask's image changed.
  const Texture* mask_texture(Entry& e, const Mask& m);
  // preload's walk; false once the deadline has passed, or before what needs a new atlas page
  // once something was made in this call (a page costs a call of its own).
  bool preload_tree(const DisplayObject& obj, bool root, int64_t deadline_ns);  // thread CPU
  void draw_snapshot(const Snapshot& s, const engine::Affine& world, float alpha);
  bool push_mask(const DisplayObject& obj, const engine::Affine& world);
  // The entry's texture of file (a placeholder of w x h when it is missing), kept by the entry;
  // chosen again only when the object (its revision) or the folders changed.
  const Texture* image_texture(Entry& e, const DisplayObject& obj, const std::string& file,
                               double w, double h, bool packed = false);
  // The file an image or a sprite draws and the size of its placeholder; nothing for a sprite
  // whose frame is not in its sheet (or another kind).
  struct DrawnFile {
    const std::string* name;
    double w, h;
  };
  static std::optional<DrawnFile> drawn_file(const DisplayObject& obj);
  // Its texture, packed unless a fill effect draws it.
  const Texture* file_texture(Entry& e, const DisplayObject& obj, const DrawnFile& f);
  void prune();
};

// Installs the display layer's image-size and text-measuring interfaces that read the real files
// and fonts (no GL needed). The renderer's start calls it; tests may too.
void install_display_providers();

}  // namespace engine::render
