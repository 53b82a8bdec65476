#pragma once
// The OpenGL ES renderer: content units mapped onto the framebuffer (letterboxed), batches of
// triangles that share texture, program and blend state, clipping by scissor or stencil, masks,
// render targets, fill effects, generated textures (text, gradients, placeholders) and read-back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/render/effects.h"
#include "engine/render/geometry.h"
#include "engine/render/gl.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"

namespace engine::render {

// Straight-alpha colour, components 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

enum class BlendMode { Normal, Add, Multiply, Screen };

// A vertex in content units with its uv and premultiplied colour.
struct Vertex {
  float x, y, u, v, r, g, b, a;
};

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Pt apply(double x, double y) const {
    return {static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
  }
  // This map after o.
  Affine operator*(const Affine& o) const;
  Affine inverse() const;
  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotate_deg(double deg);
};

// How content units map onto a framebuffer: pixel = content * scale + offset.
struct Viewport {
  int pixel_width = 480, pixel_height = 320;
  double scale = 1;
  double offset_x = 0, offset_y = 0;
  // The visible screen in content units (origin may be negative in a wider window).
  double origin_x() const { return -offset_x / scale; }
  double origin_y() const { return -offset_y / scale; }
  double visible_width() const { return pixel_width / scale; }
  double visible_height() const { return pixel_height / scale; }
};
// The "letterbox" mapping: the whole content area shown, as large as fits, centred.
Viewport letterbox(int pixel_width, int pixel_height, double content_width = 480,
                   double content_height = 320);

// What a run of triangles is drawn with.
struct Paint {
  const Texture* texture = nullptr;  // nullptr: plain colour
  BlendMode blend = BlendMode::Normal;
  bool repeat = false;   // the texture repeats beyond uv 0..1
  std::string effect;    // a registered effect's full name, or empty
  std::map<std::string, std::vector<float>> params;  // the effect's parameters by name
};

// A growable array of plain values, for lists refilled every frame: appending copies the values
// and nothing more (no construction, no zeroing), and the storage is kept when it is cleared.
template <class T>
class PodBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }
  T* begin() { return p_.get(); }
  T* end() { return p_.get() + n_; }
  const T* begin() const { return p_.get(); }
  const T* end() const { return p_.get() + n_; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  void clear() { n_ = 0; }
  // n more values at the end, for the caller to write.
  T* extend(size_t n) {
    if (cap_ - n_ < n) grow(n);
    T* out = p_.get() + n_;
    n_ += n;
    return out;
  }
  void push_back(const T& v) { *extend(1) = v; }
  void append(const T* v, size_t n) {
    if (n) std::memcpy(static_cast<void*>(extend(n)), v, n * sizeof(T));
  }
  // Drops the values from n on.
  void truncate(size_t n) { n_ = std::min(n, n_); }

 private:
  void grow(size_t n) {
    size_t cap = std::max({size_t{64}, cap_ * 2, n_ + n});
    std::unique_ptr<T[]> q(new T[cap]);
    if (n_) std::memcpy(static_cast<void*>(q.get()), p_.get(), n_ * sizeof(T));
    p_ = std::move(q);
    cap_ = cap;
  }
  std::unique_ptr<T[]> p_;
  size_t n_ = 0, cap_ = 0;
};

struct GradientStop {
  Color color;
  double position = 0;  // 0 to 1 along the gradient; stops outside clamp the colours beyond them
};

// Counts of the last (or the running) frame.
struct FrameStats {
  int draw_calls = 0;
  int vertices = 0;
  int target_switches = 0;
};

// An off-screen surface: a texture with a stencil buffer, drawn into between push and pop.
struct RenderTarget {
  GLuint fbo = 0, stencil = 0;
  TexturePtr texture;
  int width = 0, height = 0;
  uint64_t context = 0;
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();
};

class Renderer {
 public:
  // Needs a current GL ES context; gl_major says which (2 or 3).
  explicit Renderer(int gl_major = 3);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Starts a frame on the default framebuffer, cleared to clear.
  void begin_frame(const Viewport& vp, Color clear = {0, 0, 0, 1});
  // Draws what is batched; the stats of the frame are final.
  void end_frame();
  const Viewport& viewport() const { return vp_; }
  // Pixels per content unit of what is drawn now (the target's scale inside a target).
  double pixel_scale() const { return target_scale_; }

  // Draws triangles (indices into v) in content units.
  void draw(const Paint& p, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni);
  // Draws a quad given by its corners (top-left, top-right, bottom-right, bottom-left).
  void draw_quad(const Paint& p, const Pt corners[4], const Pt uv[4], Color c);
  // The same for the commonest paint: a texture (nullptr: plain colour), clamped, no effect.
  void draw_quad(const Texture* texture, BlendMode blend, const Pt corners[4], const Pt uv[4],
                 Color c);
  // The vertices of such a quad and the box they cover (x0, y0, x1, y1).
  static void make_quad(const Pt corners[4], const Pt uv[4], Color c, Vertex v[4], float box[4]);
  // The same quad made already: its four vertices (colour premultiplied) and the box they
  // cover (x0, y0, x1, y1), which a caller that draws it every frame keeps.
  void draw_quad(const Texture* texture, BlendMode blend, const Vertex v[4], const float box[4]);

  // A run of triangles made before, as draw and draw_quad take them: texture is the atlas page or
  // texture (nullptr: plain colour, whose uv are set here), the colours premultiplied, the
  // indices counting from the run's first vertex, box what the run covers (x0, y0, x1, y1).
  // The run joins one batch whole; at most 16384 vertices.
  void draw_run(const Texture* texture, bool repeat, BlendMode blend, const float box[4],
                const Vertex* v, size_t nv, const uint16_t* idx, size_t ni);

  // Limits drawing to a quad in content units (scissor when it is axis-aligned on screen,
  // stencil otherwise) until the matching pop_clip. Clips nest.
  void push_clip(const Pt quad[4]);
  void pop_clip();
  // Multiplies what is drawn by the mask texture's grey (luminance times alpha: a white shape on
  // a transparent ground is its alpha) at content_to_uv(position); outside the mask's uv square
  // nothing shows. The innermost mask applies.
  void push_mask(TexturePtr mask, const Affine& content_to_uv);
  void pop_mask();

  // A target of w x h pixels (nullptr when the driver refuses one).
  std::unique_ptr<RenderTarget> make_target(int w, int h);
  // Draws into the target: content point (x, y) at its top-left, scale pixels per unit.
  void push_target(RenderTarget& t, double x, double y, double scale, Color clear = {0, 0, 0, 0});
  void pop_target();

  // Pixels of the framebuffer drawn now (x, y from the top-left; straight alpha, rows top first).
  std::optional<Pixels> read_pixels(int x, int y, int w, int h);

  TextureCache& textures() { return textures_; }
  // A 1 x 1 white texture: plain colours batch with images.
  const Texture* white() const { return white_.get(); }
  // A text rendered at the current scale: its texture (an atlas page shared by small texts, so
  // that texts batch), the uv rectangle it fills and its size in content units. Kept while
  // drawn; nothing for an empty text or an unusable font.
  struct TextImage {
    const Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    double width = 0, height = 0;
  };
  std::optional<TextImage> text(const std::string& s, const TextStyle& style);
  // The same with the text's key (text_key), which a caller that draws it every frame keeps.
  std::optional<TextImage> text(const std::string& key, const std::string& s,
                                const TextStyle& style);
  // The same, also handing out the text's texture: while the caller holds it, the text keeps
  // its place and the image stays valid, without asking again each frame.
  std::optional<TextImage> text(const std::string& key, const std::string& s,
                                const TextStyle& style, TexturePtr& hold);
  // The key of a text in its style at the current scale.
  std::string text_key(const std::string& s, const TextStyle& style) const;
  // A gradient ramp (256 x 1, u from 0 to 1) and a radial gradient (its centre at uv 0.5, 0.5,
  // radius 0.5), made once per set of stops.
  TexturePtr linear_gradient(const std::vector<GradientStop>& stops);
  TexturePtr radial_gradient(const std::vector<GradientStop>& stops);
  // The colour of the stops at t (colours clamp beyond the first and last stop).
  static Color gradient_color(const std::vector<GradientStop>& stops, double t);

  const FrameStats& stats() const { return last_stats_; }
  const FrameStats& running_stats() const { return stats_; }
  int gl_major() const { return gl_major_; }
  uint64_t context_id() const { return context_; }

 private:
  struct Program;
  struct Batch {
    const Texture* texture = nullptr;
    GLenum wrap = GL_CLAMP_TO_EDGE;
    BlendMode blend = BlendMode::Normal;
    const EffectDef* effect = nullptr;
    size_t pass = 0;
    std::map<std::string, std::vector<float>> values;
    // The mask in force when the batch was drawn: objects under one mask image share a batch,
    // each vertex carrying its place on the mask.
    const Texture* mask = nullptr;
    TexturePtr mask_hold;  // alive until the batch is drawn
  };
  struct Clip {
    bool stencil = false;
    GLint prev_scissor[4] = {0, 0, 0, 0};
    bool prev_scissor_on = false;
    Pt quad[4];
  };
  struct Mask {
    TexturePtr texture;
    Affine to_uv;
  };
  struct TargetState {
    RenderTarget* target = nullptr;
    double x = 0, y = 0, scale = 1;
    std::vector<Clip> clips;
    std::vector<Mask> masks;
    int stencil_level = 0;
  };

  int gl_major_ = 3;
  uint64_t context_ = 0;
  Viewport vp_;
  TargetState cur_;
  std::vector<TargetState> target_stack_;
  double target_scale_ = 1;
  GLuint vbo_ = 0, ibo_ = 0;
  // The batches not yet handed to GL, in drawing order. A draw joins an earlier batch of the
  // same state when nothing drawn since overlaps it; the lists are kept for the next frames.
  struct Pending {
    Batch batch;
    PodBuffer<Vertex> verts;
    PodBuffer<uint16_t> idx;
    PodBuffer<Pt> mask_uv;  // each vertex's place on the mask (masked batches)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // what it covers, in the units it was drawn in
  };
  std::vector<Pending> pending_;
  size_t pending_count_ = 0;
  PodBuffer<Vertex> stream_;
  PodBuffer<uint16_t> stream_idx_;
  PodBuffer<Pt> stream_mask_;
  // The buffers of each flush of a frame, by its number in the frame: a frame like the last
  // one hands GL streams of the sizes they had, which the driver refills without reallocating.
  struct Streams {
    GLuint vbo = 0, ibo = 0, mask = 0;
  };
  std::vector<Streams> streams_;
  size_t flushes_ = 0;  // flushes of this frame so far
  std::map<std::string, std::unique_ptr<Program>> programs_;
  Program* bound_ = nullptr;
  TexturePtr white_;
  TextureCache textures_;
  struct TextEntry {
    TexturePtr texture;  // a part of an atlas page, or its own (large texts and gradients)
    uint64_t last_frame = 0;
    TextImage image;
  };
  std::unordered_map<std::string, TextEntry> texts_;
  std::unordered_map<std::string, TextEntry> gradients_;  // kept while drawn, like texts
  std::vector<std::unique_ptr<RenderTarget>> pass_targets_;
  // What the passes before the last of a multi-pass effect made of a fixed texture, kept while
  // it is drawn each frame with the same parameters, so that only the last pass runs again.
  struct KeptPasses {
    uint64_t source = 0;  // the texture's serial
    GLenum wrap = GL_CLAMP_TO_EDGE;
    const EffectDef* effect = nullptr;
    unsigned version = 0;
    std::map<std::string, std::vector<float>> values;
    std::unique_ptr<RenderTarget> target;
    bool ready = false;
    uint64_t last_frame = 0;
  };
  std::vector<KeptPasses> kept_passes_;
  KeptPasses& kept_passes(const Texture& src, const EffectDef* def,
                          const std::map<std::string, std::vector<float>>& values);
  uint64_t frame_ = 0;
  FrameStats stats_, last_stats_;

  Program* plain_programs_[2] = {nullptr, nullptr};  // unmasked, masked
  // The driver builds its code for a draw state at the first draw in it, which would cost a
  // scene's first frame tens of milliseconds. The states scenes draw in most are drawn once
  // each, invisibly, in the first frames, one a frame, before any scene shows.
  struct WarmUp {
    BlendMode blend = BlendMode::Normal;
    int texture = 0;  // index in warm_textures_
    int mask = -1;    // the same for the mask, or -1
  };
  std::vector<WarmUp> warm_ups_;
  std::vector<TexturePtr> warm_textures_;
  void warm_up_next();
  Program* program(const EffectDef* effect, size_t pass, bool masked);
  // The batch a draw of this state joins (an earlier one when nothing drawn since overlaps
  // the box x0..x1, y0..y1, else a new one); tex is what the caller asked for (nullptr: plain).
  Pending& batch_for(const Texture* tex, GLenum wrap, BlendMode blend, const EffectDef* def,
                     std::map<std::string, std::vector<float>>* values, float x0, float y0,
                     float x1, float y1, size_t nv);
  // Gives the vertices appended from first the page's white texel (plain colours) and their
  // places on the mask in force.
  void finish_append(Pending& to, size_t first, bool plain);
  // Hands every pending batch to GL (before a state change and at the end of the frame).
  void flush();
  Pending& open_pending(Batch b);
  void append(Pending& to, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni);
  void apply_projection(Program& p);
  void apply_blend(BlendMode m);
  void draw_stencil_quad(const Pt quad[4], bool increment);
  void fb_point(Pt content, float& fx, float& fy) const;
  void bind_framebuffer();
  RenderTarget* pass_target(int w, int h, size_t slot);
};

}  // namespace engine::render
