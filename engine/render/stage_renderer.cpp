#include "engine/render/stage_renderer.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/display/providers.h"

namespace engine::render {

namespace {

using DAffine = engine::Affine;

std::map<std::string, CustomDraw>& custom_draws() {
  static std::map<std::string, CustomDraw> m;
  return m;
}

Pt world_pt(const DAffine& w, double x, double y) {
  Vec2 p = w.apply({x, y});
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

Color to_color(const engine::Color& c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

BlendMode to_blend(engine::BlendMode m) {
  switch (m) {
    case engine::BlendMode::Add: return BlendMode::Add;
    case engine::BlendMode::Multiply: return BlendMode::Multiply;
    case engine::BlendMode::Screen: return BlendMode::Screen;
    default: return BlendMode::Normal;
  }
}

// The object's blend mode and fill effect, which every kind's fill honours.
Paint base_paint(const DisplayObject& obj) {
  Paint p;
  p.blend = to_blend(obj.blend_mode());
  const FillEffect& fx = obj.fill_effect();
  if (fx.active()) {
    p.effect = fx.name;
    for (const auto& [k, v] : fx.params) p.params[k] = {static_cast<float>(v)};
    for (const auto& [k, v] : fx.vectors) {
      std::vector<float> f(v.begin(), v.end());
      p.params[k] = std::move(f);
    }
  }
  return p;
}

render::TextStyle to_style(const engine::TextStyle& s) {
  render::TextStyle out;
  out.font = s.font;
  out.size = s.size;
  out.wrap_width = s.wrap_width;
  out.align = s.align == engine::TextAlign::Center  ? render::TextAlign::Center
              : s.align == engine::TextAlign::Right ? render::TextAlign::Right
                                                    : render::TextAlign::Left;
  return out;
}

render::Affine to_raffine(const DAffine& a) { return {a.a, a.b, a.c, a.d, a.tx, a.ty}; }

// The four corners of a box (top-left, top-right, bottom-right, bottom-left) with the quad-corner
// offsets applied (1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right).
void box_corners(const Bounds& b, const CornerOffsets& c, Vec2 out[4]) {
  out[0] = {b.x_min + c.x1, b.y_min + c.y1};
  out[1] = {b.x_max + c.x4, b.y_min + c.y4};
  out[2] = {b.x_max + c.x3, b.y_max + c.y3};
  out[3] = {b.x_min + c.x2, b.y_max + c.y2};
}

class FileImageSizes : public ImageSizeProvider {
 public:
  std::optional<Size> natural_size(const std::string& file) override {
    double scale = engine::screen().scale;
    auto f = find_image_anywhere(file, scale);
    if (!f) return std::nullopt;
    // An image is made shortly before it is first drawn: its file decodes meanwhile.
    prefetch_image(f->path);
    std::string key = f->path.string();
    auto it = sizes_.find(key);
    if (it == sizes_.end()) {
      // The header holds the size: nothing is decoded to answer.
      auto h = read_image_header(f->path);
      if (!h) return std::nullopt;
      double k = f->hd ? 0.5 : 1.0;
      it = sizes_.emplace(key, Size{h->width * k, h->height * k}).first;
    }
    return it->second;
  }

 private:
  std::map<std::string, Size> sizes_;
};

class FontMeasurer : public TextMeasurer {
 public:
  Size measure(const std::string& text, const engine::TextStyle& style) override {
    auto m = render::measure_text(text, to_style(style));
    return {m.width, m.height};
  }
};

}  // namespace

void register_custom_draw(const std::string& kind, CustomDraw fn) {
  custom_draws()[kind] = std::move(fn);
}

void install_display_providers() {
  engine::set_image_size_provider(std::make_shared<FileImageSizes>());
  engine::set_text_measurer(std::make_shared<FontMeasurer>());
}

struct StageRenderer::Entry {
  // What every frame reads comes first.
  // The last plain quad of an image, sprite or text, drawn again as it is while the object
  // (its revision), its parent's space, its opacity and the scales stay the same. The texture
  // is the entry's own (texture or text_hold).
  struct Quad {
    uint64_t revision = 0;  // the object's when kept (never 0): 0 is nothing kept
    uint64_t space = 0;
    float alpha = 0;
    double view_scale = 0, pixel_scale = 0;
    uint64_t folders = 0;  // for a placeholder: the folders it stands for
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Normal;
    bool drawn = false;  // false: an empty box, nothing to draw
    Vertex v[4];
    float box[4];
  } quad;
  // A group's children's space (the group's world after its child transform) and its number,
  // which changes whenever the space does.
  DAffine inner;
  uint64_t inner_space = 0;
  // What the group's children drew, kept while the group, everything under it, its space, its
  // opacity, the scales and the folders stay as they were then.
  struct Kept {
    std::shared_ptr<Recording> rec;  // nullptr: nothing kept
    uint64_t revision = 0, tree = 0, space = 0, folders = 0;
    float alpha = 0;
    double view_scale = 0, pixel_scale = 0;
    bool refused = false;  // drawing it could not be recorded: walked until it changes
  } kept;
  std::weak_ptr<const DisplayObject> owner;
  TexturePtr texture;  // the image, sheet or fill image (a placeholder when it is missing)
  uint64_t texture_revision = 0;  // the object's revision when it was chosen
  std::string texture_file;
  bool texture_hd = false, texture_packed = false;
  double texture_w = 0, texture_h = 0;  // the size a placeholder was asked at
  uint64_t texture_folders = 0;         // the folders the file was looked up in
  TexturePtr mask;
  std::string mask_key;
  // A text's key and style, made again when the text changes or the scale does.
  std::string text_key;
  render::TextStyle text_style;
  uint64_t text_revision = 0;
  double text_scale = 0;
  Renderer::TextImage text_image;  // its place in the text cache, while text_hold holds it
  TexturePtr text_hold;
  std::unique_ptr<RenderTarget> snapshot;
  uint64_t snapshot_revision = 0;
  double snapshot_scale = 0;
  // Forgets the kept quad (its texture was replaced: a new one may stand at the old address).
  void drop_quad() { quad.revision = 0; }
};

// A run is what one batch takes of a recording: draws in a row of one texture (the atlas page
// of the images packed in it), wrap and blend mode.
struct StageRenderer::Recording {
  static constexpr size_t kMaxRun = 16384;
  enum class Kind : uint8_t { Run, PushClip, PopClip, Sub };
  struct Op {
    Kind kind = Kind::Run;
    bool repeat = false;
    BlendMode blend = BlendMode::Normal;
    const Texture* texture = nullptr;  // nullptr: plain colour
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    uint32_t first_vertex = 0, vertices = 0, first_index = 0, indices = 0;
    Pt quad[4];                             // PushClip
    std::shared_ptr<const Recording> sub;  // Sub: a child group's own recording
  };
  std::vector<Op> ops;
  PodBuffer<Vertex> verts;
  PodBuffer<uint16_t> idx;  // from the run's first vertex
  bool usable = true;
};

namespace {
std::atomic<uint64_t> g_next_stage_renderer{1};

// The calling thread's CPU time: what loading ahead spends of the main thread's frame.
int64_t thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}
constexpr uint16_t kQuadIdx[6] = {0, 1, 2, 0, 2, 3};
}  // namespace

StageRenderer::StageRenderer(Renderer& r) : r_(r), serial_(g_next_stage_renderer++) {}
// Serial numbers are never reused: slots naming this renderer stay unmatched after it.
StageRenderer::~StageRenderer() = default;

Viewport StageRenderer::viewport_of(const Screen& s) {
  Viewport v;
  v.pixel_width = std::max(1, static_cast<int>(std::lround(s.window_width)));
  v.pixel_height = std::max(1, static_cast<int>(std::lround(s.window_height)));
  v.scale = s.scale > 0 ? s.scale : 1;
  v.offset_x = -s.origin_x * v.scale;
  v.offset_y = -s.origin_y * v.scale;
  return v;
}

StageRenderer::Entry& StageRenderer::entry(const DisplayObject& obj) {
  // The object's slot names this renderer's entry while both live (see prune).
  DisplayObject::RenderSlot& rs = obj.render_slot();
  if (rs.renderer == serial_) return *static_cast<Entry*>(rs.entry);
  auto& slot = cache_[&obj];
  // While the entry's owner lives, no other object can stand at its address.
  if (!slot || slot->owner.expired()) {
    // A new object, or a new one at the address of one that is gone.
    slot = std::make_unique<Entry>();
    slot->owner = obj.weak_from_this();
  }
  // An object that no shared_ptr holds cannot be told apart from a later one at its address
  // (its owner is never set): it is looked up every time.
  if (!slot->owner.expired()) rs = {serial_, slot.get()};
  return *slot;
}

size_t StageRenderer::cached_objects() const {
  return std::count_if(cache_.begin(), cache_.end(), [](const auto& kv) {
    const Entry& e = *kv.second;
    return e.texture || e.mask || e.text_hold || e.snapshot;
  });
}

void StageRenderer::prune() {
  std::erase_if(cache_, [this](auto& kv) {
    auto o = kv.second->owner.lock();
    if (o && !o->is_removed()) return false;
    if (o && o->render_slot().renderer == serial_) o->render_slot() = {};
    return true;
  });
}

void StageRenderer::draw_stage(const DisplayObject* hidden) {
  if (++frame_ % 30 == 0) prune();
  // Drawn on its own: not into the recordings of a drawing that is under way.
  auto outer = std::move(recording_);
  recording_.clear();
  hidden_ = hidden;
  draw(engine::stage().root(), DAffine{}, 1.0f, 0);
  hidden_ = nullptr;
  recording_ = std::move(outer);
}

void StageRenderer::draw_object(const DisplayObject& obj) {
  DAffine parent;
  std::vector<const Group*> chain;
  for (const Group* p = obj.parent(); p; p = p->parent()) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    parent = parent * (*it)->local_transform() * (*it)->child_transform();
  auto outer = std::move(recording_);
  recording_.clear();
  draw(obj, parent, 1.0f, 0);
  recording_ = std::move(outer);
}

void StageRenderer::draw(const DisplayObject& obj, const DAffine& parent, float parent_alpha,
                         uint64_t space) {
  if (!obj.is_visible()) return;
  if (&obj == hidden_) return;
  float alpha = parent_alpha * static_cast<float>(obj.alpha());
  if (alpha <= 0.0f) return;
  DisplayKind kind = obj.kind();
  if (kind == DisplayKind::Image || kind == DisplayKind::Sprite || kind == DisplayKind::Text) {
    Entry::Quad& k = entry(obj).quad;
    double view_scale = r_.viewport().scale, pixel_scale = r_.pixel_scale();
    if (k.revision == obj.revision() && k.space == space && k.alpha == alpha &&
        k.view_scale == view_scale && k.pixel_scale == pixel_scale &&
        (k.folders == 0 || k.folders == files::folders_revision())) {
      if (k.drawn) put_quad(k.texture, k.blend, k.v, k.box);
      return;
    }
    // Made again below (keep_quad), and kept when it is a plain quad.
    k.revision = 0;
    k.space = space, k.alpha = alpha, k.view_scale = view_scale, k.pixel_scale = pixel_scale;
  }
  DAffine world = parent * obj.local_transform();
  if (obj.mask().active()) not_recordable();
  bool masked = obj.mask().active() && push_mask(obj, world);
  switch (obj.kind()) {
    case DisplayKind::Group:
      draw_children(static_cast<const Group&>(obj), world, alpha);
      break;
    case DisplayKind::Container: {
      const auto& c = static_cast<const Container&>(obj);
      DAffine inner = world * c.child_transform();
      auto clip = c.clip_bounds();
      if (!clip) {
        draw_children(c, world, alpha);
        break;
      }
      Vec2 q[4] = {{clip->x_min, clip->y_min}, {clip->x_max, clip->y_min},
                   {clip->x_max, clip->y_max}, {clip->x_min, clip->y_max}};
      Pt wq[4];
      for (int i = 0; i < 4; ++i) wq[i] = world_pt(inner, q[i].x, q[i].y);
      put_clip(wq);
      draw_children(c, world, alpha);
      put_pop_clip();
      break;
    }
    case DisplayKind::Snapshot:
      draw_snapshot(static_cast<const Snapshot&>(obj), world, alpha);
      break;
    case DisplayKind::Image: {
      Entry& e = entry(obj);
      const Texture* t = file_texture(e, obj, *drawn_file(obj));
      if (t) draw_image_like(obj, e, t, world, alpha, 0, 0, 1, 1);
      break;
    }
    case DisplayKind::Sprite: {
      auto file = drawn_file(obj);
      if (!file) break;
      const ImageSheet& sheet = static_cast<const Sprite&>(obj).sheet();
      const SheetFrame& fr = sheet.frame_list()[static_cast<const Sprite&>(obj).sheet_frame() - 1];
      Entry& e = entry(obj);
      const Texture* t = file_texture(e, obj, *file);
      if (!t) break;
      if (t->placeholder) {
        draw_image_like(obj, e, t, world, alpha, 0, 0, 1, 1);
        break;
      }
      double sw = sheet.sheet_width() > 0 ? sheet.sheet_width() : t->content_width();
      double sh = sheet.sheet_height() > 0 ? sheet.sheet_height() : t->content_height();
      draw_image_like(obj, e, t, world, alpha, fr.x / sw, fr.y / sh, (fr.x + fr.w) / sw,
                      (fr.y + fr.h) / sh);
      break;
    }
    case DisplayKind::Rectangle:
    case DisplayKind::RoundedRectangle:
    case DisplayKind::Circle:
    case DisplayKind::Polygon:
    case DisplayKind::Line:
      draw_shape(obj, world, alpha);
      break;
    case DisplayKind::Text:
      draw_text(static_cast<const Text&>(obj), world, alpha);
      break;
    case DisplayKind::Custom: {
      // What it draws changes without its revision (particles move by themselves).
      not_recordable();
      auto it = custom_draws().find(obj.kind_name());
      if (it != custom_draws().end())
        guarded("render " + obj.kind_name(), [&] { it->second(r_, obj, world, alpha); });
      else if (obj.is_group())
        draw_children(static_cast<const Group&>(obj), world, alpha);
      break;
    }
  }
  if (masked) r_.pop_mask();
}

void StageRenderer::draw_children(const Group& g, const DAffine& world, float alpha) {
  DAffine inner = world * g.child_transform();
  // The space gets a new number when it moved, so that the children's kept quads are not used.
  Entry& e = entry(g);
  if (e.inner_space == 0 || inner.a != e.inner.a || inner.b != e.inner.b || inner.c != e.inner.c ||
      inner.d != e.inner.d || inner.tx != e.inner.tx || inner.ty != e.inner.ty) {
    e.inner = inner;
    e.inner_space = ++next_space_;
  }
  uint64_t space = e.inner_space;
  // Nothing under the group changed since its children were last drawn here: what they drew is
  // drawn again, without walking them. A group that changed since the last frame is walked
  // without recording it (it may well change again); one that stayed as it was is recorded.
  Entry::Kept& k = e.kept;
  const uint64_t revision = g.revision(), tree = g.tree_revision();
  const double view_scale = r_.viewport().scale, pixel_scale = r_.pixel_scale();
  const uint64_t folders = files::folders_revision();
  g.mark_tree_seen();
  const bool steady = k.revision == revision && k.tree == tree && k.space == space &&
                      k.alpha == alpha && k.view_scale == view_scale &&
                      k.pixel_scale == pixel_scale && k.folders == folders;
  // While an object is left out, what a group draws is not what it draws in other frames: its
  // children are walked, and what was kept of it stays for them.
  if (!steady || k.refused || hidden_) {
    not_recordable();
    if (!steady) k = {nullptr, revision, tree, space, folders, alpha, view_scale, pixel_scale};
    for (const auto& child : g.children())
      if (child) draw(*child, inner, alpha, space);
    return;
  }
  if (k.rec) {
    replay(*k.rec);
    if (!recording_.empty() && recording_.back()->usable) {
      Recording::Op op;
      op.kind = Recording::Kind::Sub;
      op.sub = k.rec;
      recording_.back()->ops.push_back(std::move(op));
    }
    return;
  }
  auto rec = std::make_shared<Recording>();
  recording_.push_back(rec);
  struct Pop {
    std::vector<std::shared_ptr<Recording>>& v;
    ~Pop() {
      if (!v.empty()) v.pop_back();
    }
  };
  {
    Pop pop{recording_};
    for (const auto& child : g.children())
      if (child) draw(*child, inner, alpha, space);
  }
  if (!rec->usable) {
    k.refused = true;
    return;
  }
  k.rec = rec;
  if (!recording_.empty() && recording_.back()->usable) {
    Recording::Op op;
    op.kind = Recording::Kind::Sub;
    op.sub = std::move(rec);
    recording_.back()->ops.push_back(std::move(op));
  }
}

void StageRenderer::not_recordable() {
  for (auto& rec : recording_) rec->usable = false;
}

void StageRenderer::record_run(const Texture* tex, bool repeat, BlendMode blend, const Vertex* v,
                               size_t nv, const uint16_t* idx, size_t ni, const float box[4]) {
  if (recording_.empty() || !recording_.back()->usable || nv == 0 || ni == 0) return;
  Recording& rec = *recording_.back();
  if (nv > Recording::kMaxRun) return not_recordable();
  // Images packed in one page are one texture to the batches.
  const Texture* key = tex && tex->page ? tex->page.get() : tex;
  Recording::Op* run = rec.ops.empty() ? nullptr : &rec.ops.back();
  if (!run || run->kind != Recording::Kind::Run || run->texture != key || run->repeat != repeat ||
      run->blend != blend || run->vertices + nv > Recording::kMaxRun) {
    run = &rec.ops.emplace_back();
    run->texture = key;
    run->repeat = repeat;
    run->blend = blend;
    run->first_vertex = static_cast<uint32_t>(rec.verts.size());
    run->first_index = static_cast<uint32_t>(rec.idx.size());
  }
  auto base = static_cast<uint16_t>(run->vertices);
  rec.verts.append(v, nv);
  uint16_t* ix = rec.idx.extend(ni);
  for (size_t i = 0; i < ni; ++i) ix[i] = static_cast<uint16_t>(base + idx[i]);
  run->vertices += static_cast<uint32_t>(nv);
  run->indices += static_cast<uint32_t>(ni);
  run->box[0] = std::min(run->box[0], box[0]), run->box[1] = std::min(run->box[1], box[1]);
  run->box[2] = std::max(run->box[2], box[2]), run->box[3] = std::max(run->box[3], box[3]);
}

void StageRenderer::put_quad(const Texture* tex, BlendMode blend, const Vertex v[4],
                             const float box[4]) {
  r_.draw_quad(tex, blend, v, box);
  if (!recording_.empty()) record_run(tex, false, blend, v, 4, kQuadIdx, 6, box);
}

void StageRenderer::put(const Paint& p, const Vertex* v, size_t nv, const uint32_t* idx,
                        size_t ni) {
  r_.draw(p, v, nv, idx, ni);
  if (recording_.empty() || !recording_.back()->usable || nv == 0 || ni == 0) return;
  if (!p.effect.empty() || nv > 65535) return not_recordable();
  // The triangles the renderer keeps of these indices: whole ones, of vertices given.
  run_idx_.clear();
  for (size_t i = 0; i < ni; ++i)
    if (idx[i] < nv) run_idx_.push_back(static_cast<uint16_t>(idx[i]));
  run_idx_.resize(run_idx_.size() - run_idx_.size() % 3);
  float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < nv; ++i) {
    box[0] = std::min(box[0], v[i].x), box[2] = std::max(box[2], v[i].x);
    box[1] = std::min(box[1], v[i].y), box[3] = std::max(box[3], v[i].y);
  }
  record_run(p.texture, p.repeat, p.blend, v, nv, run_idx_.data(), run_idx_.size(), box);
}

void StageRenderer::put_clip(const Pt quad[4]) {
  r_.push_clip(quad);
  if (recording_.empty() || !recording_.back()->usable) return;
  Recording::Op& op = recording_.back()->ops.emplace_back();
  op.kind = Recording::Kind::PushClip;
  std::copy(quad, quad + 4, op.quad);
}

void StageRenderer::put_pop_clip() {
  r_.pop_clip();
  if (recording_.empty() || !recording_.back()->usable) return;
  recording_.back()->ops.emplace_back().kind = Recording::Kind::PopClip;
}

void StageRenderer::replay(const Recording& rec) {
  for (const Recording::Op& op : rec.ops) {
    switch (op.kind) {
      case Recording::Kind::Run:
        r_.draw_run(op.texture, op.repeat, op.blend, op.box, rec.verts.data() + op.first_vertex,
                    op.vertices, rec.idx.data() + op.first_index, op.indices);
        break;
      case Recording::Kind::PushClip: r_.push_clip(op.quad); break;
      case Recording::Kind::PopClip: r_.pop_clip(); break;
      case Recording::Kind::Sub: replay(*op.sub); break;
    }
  }
}

void StageRenderer::keep_quad(Entry& e, const DisplayObject& obj, const Texture* tex,
                              const Pt q[4], const Pt uv[4], Color tint) {
  Entry::Quad& k = e.quad;
  k.texture = tex;
  k.blend = to_blend(obj.blend_mode());
  k.drawn = true;
  Renderer::make_quad(q, uv, tint, k.v, k.box);
  k.folders = tex->placeholder ? files::folders_revision() : 0;
  if (k.space != 0) k.revision = obj.revision();
  put_quad(tex, k.blend, k.v, k.box);
}

std::optional<StageRenderer::DrawnFile> StageRenderer::drawn_file(const DisplayObject& obj) {
  if (obj.kind() == DisplayKind::Image) {
    const auto& img = static_cast<const Image&>(obj);
    return DrawnFile{&img.file(), img.width(), img.height()};
  }
  if (obj.kind() != DisplayKind::Sprite) return std::nullopt;
  const ImageSheet& sheet = static_cast<const Sprite&>(obj).sheet();
  int f = static_cast<const Sprite&>(obj).sheet_frame() - 1;
  if (f < 0 || f >= sheet.count()) return std::nullopt;
  return DrawnFile{&sheet.file(), sheet.sheet_width(), sheet.sheet_height()};
}

const Texture* StageRenderer::file_texture(Entry& e, const DisplayObject& obj,
                                          const DrawnFile& f) {
  return image_texture(e, obj, *f.name, f.w, f.h, !obj.fill_effect().active());
}

const Texture* StageRenderer::image_texture(Entry& e, const DisplayObject& obj,
                                           const std::string& file, double w, double h,
                                           bool packed) {
  double scale = r_.viewport().scale;
  bool hd = scale >= kHdScale;
  // A missing file is looked up once for the object, not every frame, until the folders change.
  uint64_t folders = files::folders_revision();
  // An unchanged object names the same file at the same size: no need to compare the names.
  bool same = e.texture_folders != 0 && e.texture_hd == hd && e.texture_packed == packed &&
              (e.texture_revision == obj.revision() || e.texture_file == file);
  e.texture_revision = obj.revision();
  if (same && e.texture && !e.texture->placeholder) return e.texture.get();
  if (same && e.texture_folders == folders && e.texture_w == w && e.texture_h == h)
    return e.texture.get();  // the placeholder, or nothing for a missing file of no size
  TexturePtr t = r_.textures().image(file, scale, packed);
  if (!t && w > 0 && h > 0) t = r_.textures().placeholder(file, w, h, scale, packed);
  if (t != e.texture) e.drop_quad();
  e.texture = t;
  e.texture_file = file;
  e.texture_hd = hd;
  e.texture_packed = packed;
  e.texture_w = w;
  e.texture_h = h;
  e.texture_folders = folders;
  return e.texture.get();
}

void StageRenderer::draw_image_like(const DisplayObject& obj, Entry& e, const Texture* tex,
                                    const DAffine& world, float alpha, double u0, double v0,
                                    double u1, double v1) {
  // Masked objects and fill effects draw as they always do; every other quad is kept.
  bool keep = !obj.fill_effect().active() && !obj.mask().active();
  Bounds b = obj.local_bounds();
  if (b.empty || b.width() <= 0 || b.height() <= 0) {
    if (keep && e.quad.space != 0) e.quad.drawn = false, e.quad.revision = obj.revision();
    return;
  }
  Vec2 c[4];
  box_corners(b, obj.corners(), c);
  Pt q[4];
  for (int i = 0; i < 4; ++i) q[i] = world_pt(world, c[i].x, c[i].y);
  // A packed image is a part of its atlas page.
  Pt uv[4];
  if (u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1) {
    uv[0] = {tex->u0, tex->v0}, uv[1] = {tex->u1, tex->v0};
    uv[2] = {tex->u1, tex->v1}, uv[3] = {tex->u0, tex->v1};
  } else {
    auto mu = [tex](double u) { return float(tex->u0 + u * (tex->u1 - tex->u0)); };
    auto mv = [tex](double v) { return float(tex->v0 + v * (tex->v1 - tex->v0)); };
    uv[0] = {mu(u0), mv(v0)}, uv[1] = {mu(u1), mv(v0)};
    uv[2] = {mu(u1), mv(v1)}, uv[3] = {mu(u0), mv(v1)};
  }
  const auto& fill = obj.fill();
  Color tint = fill.type == PaintType::Solid ? to_color(fill.color, alpha) : Color{1, 1, 1, alpha};
  if (!keep) return draw_textured_quad(obj, tex, q, uv, tint);
  keep_quad(e, obj, tex, q, uv, tint);
}

void StageRenderer::draw_textured_quad(const DisplayObject& obj, const Texture* tex, const Pt q[4],
                                       const Pt uv[4], Color tint) {
  not_recordable();
  if (!obj.fill_effect().active()) return r_.draw_quad(tex, to_blend(obj.blend_mode()), q, uv, tint);
  Paint p = base_paint(obj);
  p.texture = tex;
  r_.draw_quad(p, q, uv, tint);
}

void StageRenderer::draw_shape(const DisplayObject& obj, const DAffine& world, float alpha) {
  Bounds b = obj.local_bounds();
  float px_per_unit = static_cast<float>(r_.pixel_scale() *
                                         std::sqrt(std::fabs(world.a * world.d - world.b * world.c)));
  // Scratch lists kept by the renderer: a shape makes no allocation once they have grown.
  std::vector<Pt>& outline = shape_outline_;
  outline.clear();
  bool closed = true, convex = true;
  switch (obj.kind()) {
    case DisplayKind::Rectangle: {
      Vec2 c[4];
      box_corners(b, obj.corners(), c);
      for (auto& v : c) outline.push_back({float(v.x), float(v.y)});
      convex = false;  // distorted corners may fold it
      break;
    }
    case DisplayKind::RoundedRectangle: {
      const auto& rr = static_cast<const RoundedRectangle&>(obj);
      outline = rounded_rect_outline(float((b.x_min + b.x_max) / 2), float((b.y_min + b.y_max) / 2),
                                     float(b.width()), float(b.height()),
                                     float(rr.corner_radius()), px_per_unit);
      break;
    }
    case DisplayKind::Circle: {
      const auto& ci = static_cast<const Circle&>(obj);
      outline = circle_outline(float((b.x_min + b.x_max) / 2), float((b.y_min + b.y_max) / 2),
                               float(ci.radius()), px_per_unit);
      break;
    }
    case DisplayKind::Polygon:
      for (const auto& v : static_cast<const Polygon&>(obj).local_vertices())
        outline.push_back({float(v.x), float(v.y)});
      convex = false;
      break;
    case DisplayKind::Line:
      for (const auto& v : static_cast<const Line&>(obj).points())
        outline.push_back({float(v.x), float(v.y)});
      closed = false;
      break;
    default:
      return;
  }
  Paint base = base_paint(obj);
  std::vector<Vertex>& verts = shape_verts_;
  verts.clear();
  // Fill.
  const engine::Paint& fill = obj.fill();
  if (closed && fill.type != PaintType::None && outline.size() >= 3 && b.width() > 0 &&
      b.height() > 0) {
    std::vector<uint32_t>& idx = shape_idx_;
    idx.clear();
    if (convex) {
      for (uint32_t i = 1; i + 1 < outline.size(); ++i) idx.insert(idx.end(), {0, i, i + 1});
    } else {
      idx = triangulate(outline);
    }
    Paint p = base;
    Color col{1, 1, 1, alpha};
    TexturePtr hold;
    double bw = b.width(), bh = b.height();
    auto box_uv = [&](Pt v) { return Pt{float((v.x - b.x_min) / bw), float((v.y - b.y_min) / bh)}; };
    // How a point of the outline maps onto the fill's texture (no allocation per shape).
    enum class UvKind { Box, Image, Linear, Radial } uv_kind = UvKind::Box;
    double sx = 1, sy = 1, cs = 1, sn = 0, ox = 0, oy = 0, dx = 0, dy = 0, len2 = 0, rad = 0.5;
    switch (fill.type) {
      case PaintType::Solid:
        col = to_color(fill.color, alpha);
        break;
      case PaintType::Image: {
        Entry& e = entry(obj);
        p.texture = image_texture(e, obj, fill.image, bw, bh);
        p.repeat = fill.repeat;
        sx = fill.scale_x != 0 ? fill.scale_x : 1, sy = fill.scale_y != 0 ? fill.scale_y : 1;
        double a = -fill.rotation * M_PI / 180.0;
        cs = std::cos(a), sn = std::sin(a);
        ox = fill.offset_x, oy = fill.offset_y;
        uv_kind = UvKind::Image;
        break;
      }
      case PaintType::LinearGradient: {
        std::vector<GradientStop> stops;
        for (const auto& st : fill.stops) stops.push_back({to_color(st.color, 1), st.position});
        hold = r_.linear_gradient(stops);
        not_recordable();  // the ramp is kept only while it is asked for
        p.texture = hold.get();
        dx = fill.x1 - fill.x0, dy = fill.y1 - fill.y0, len2 = dx * dx + dy * dy;
        uv_kind = UvKind::Linear;
        break;
      }
      case PaintType::RadialGradient: {
        std::vector<GradientStop> stops;
        for (const auto& st : fill.stops) stops.push_back({to_color(st.color, 1), st.position});
        hold = r_.radial_gradient(stops);
        not_recordable();
        p.texture = hold.get();
        rad = fill.radius > 0 ? fill.radius : 0.5;
        uv_kind = UvKind::Radial;
        break;
      }
      default:
        break;
    }
    auto uv_of = [&](Pt v) {
      Pt u = box_uv(v);
      switch (uv_kind) {
        case UvKind::Image: {
          // The fill's own scale, rotation and offset, about the middle of the object's box.
          double cu = u.x - 0.5, cv = u.y - 0.5;
          double ru = cu * cs - cv * sn, rv = cu * sn + cv * cs;
          return Pt{float(ru / sx + 0.5 - ox), float(rv / sy + 0.5 - oy)};
        }
        case UvKind::Linear: {
          // t along the gradient's line, mapped onto the ramp's texel centres at 0 and 1.
          double t = len2 > 0 ? ((u.x - fill.x0) * dx + (u.y - fill.y0) * dy) / len2 : 0;
          return Pt{float((0.5 + t * 255.0) / 256.0), 0.5f};
        }
        case UvKind::Radial:
          return Pt{float(0.5 + (u.x - fill.x0) / (2 * rad)), float(0.5 + (u.y - fill.y0) / (2 * rad))};
        default:
          return u;
      }
    };
    verts.reserve(outline.size());
    for (const Pt& v : outline) {
      Pt w = world_pt(world, v.x, v.y), u = uv_of(v);
      verts.push_back({w.x, w.y, u.x, u.y, col.r * col.a, col.g * col.a, col.b * col.a, col.a});
    }
    put(p, verts.data(), verts.size(), idx.data(), idx.size());
  }
  // Stroke, centred on the outline.
  const engine::Paint& stroke = obj.stroke();
  double sw = obj.stroke_width();
  if (stroke.type != PaintType::None && sw > 0 && outline.size() >= 2) {
    std::vector<Pt> pts;
    auto idx = stroke_polyline(outline, float(sw), closed, pts);
    engine::Color sc = stroke.type == PaintType::Solid ? stroke.color : stroke.sample(0.5);
    Color col = to_color(sc, alpha);
    verts.clear();
    for (const Pt& v : pts) {
      Pt w = world_pt(world, v.x, v.y);
      verts.push_back({w.x, w.y, 0.5f, 0.5f, col.r * col.a, col.g * col.a, col.b * col.a, col.a});
    }
    Paint p;
    p.blend = base.blend;
    put(p, verts.data(), verts.size(), idx.data(), idx.size());
  }
}

const Renderer::TextImage* StageRenderer::text_image(Entry& e, const Text& t) {
  if (e.text_revision != t.revision() || e.text_scale != r_.pixel_scale() || e.text_key.empty()) {
    e.text_style = to_style(t.style());
    e.text_key = r_.text_key(t.text(), e.text_style);
    e.text_revision = t.revision();
    e.text_scale = r_.pixel_scale();
    e.text_hold.reset();
    e.drop_quad();
  }
  if (!e.text_hold) {
    auto img = r_.text(e.text_key, t.text(), e.text_style, e.text_hold);
    if (!img) return nullptr;
    e.text_image = *img;
  }
  return &e.text_image;
}

void StageRenderer::draw_text(const Text& t, const DAffine& world, float alpha) {
  if (t.text().empty()) return;
  Bounds b = t.local_bounds();
  if (b.empty || b.width() <= 0 || b.height() <= 0) return;
  Entry& e = entry(t);
  const Renderer::TextImage* img = text_image(e, t);
  if (!img) return;
  const render::TextStyle& st = e.text_style;
  // The block is the measured box; a wrapped text's lines are aligned inside its width.
  double w = b.width(), x0 = b.x_min;
  if (st.wrap_width > 0) {
    double tw = std::min(w, img->width);
    if (st.align == render::TextAlign::Center) x0 += (w - tw) / 2;
    if (st.align == render::TextAlign::Right) x0 += w - tw;
    w = tw;
  }
  Pt q[4] = {world_pt(world, x0, b.y_min), world_pt(world, x0 + w, b.y_min),
             world_pt(world, x0 + w, b.y_max), world_pt(world, x0, b.y_max)};
  Pt uv[4] = {{img->u0, img->v0}, {img->u1, img->v0}, {img->u1, img->v1}, {img->u0, img->v1}};
  const auto& fill = t.fill();
  Color tint = fill.type == PaintType::Solid ? to_color(fill.color, alpha) : Color{1, 1, 1, alpha};
  if (t.fill_effect().active() || t.mask().active())
    return draw_textured_quad(t, img->texture, q, uv, tint);
  keep_quad(e, t, img->texture, q, uv, tint);
}

void StageRenderer::draw_snapshot(const Snapshot& s, const DAffine& world, float alpha) {
  Bounds b = s.local_bounds();
  if (b.empty || b.width() <= 0 || b.height() <= 0) return;
  double scale = r_.pixel_scale();
  int pw = std::clamp(static_cast<int>(std::ceil(b.width() * scale)), 1, 4096);
  int ph = std::clamp(static_cast<int>(std::ceil(b.height() * scale)), 1, 4096);
  // Its texture is a target, drawn again when its content changes.
  not_recordable();
  Entry& e = entry(s);
  bool resized = !e.snapshot || e.snapshot->width != pw || e.snapshot->height != ph;
  if (resized) {
    e.snapshot = r_.make_target(pw, ph);
    e.drop_quad();
  }
  if (!e.snapshot) return;
  if (resized || e.snapshot_revision != s.content_revision() || e.snapshot_scale != scale) {
    // Children are drawn once into the snapshot's texture, in the snapshot's own space.
    r_.push_target(*e.snapshot, b.x_min, b.y_min, scale);
    draw_children(s, DAffine{}, 1.0f);
    r_.pop_target();
    e.snapshot_revision = s.content_revision();
    e.snapshot_scale = scale;
  }
  draw_image_like(s, e, e.snapshot->texture.get(), world, alpha, 0, 0, 1, 1);
}

const Texture* StageRenderer::mask_texture(Entry& e, const Mask& m) {
  if (!e.mask || e.mask_key != m.image) {
    // Mask files are named exactly: the caller picks an "-hd" mask and its scale itself.
    e.mask = r_.textures().image(m.image, 1.0);
    e.mask_key = m.image;
  }
  return e.mask.get();
}

bool StageRenderer::push_mask(const DisplayObject& obj, const DAffine& world) {
  Entry& e = entry(obj);
  const Mask& m = obj.mask();
  if (!mask_texture(e, m)) return false;
  auto inv_world = world.inverse();
  DAffine place = DAffine::translate(m.x, m.y) * DAffine::rotate(m.rotation) *
                  DAffine::scale(m.scale_x, m.scale_y);
  auto inv_place = place.inverse();
  if (!inv_world || !inv_place) return false;
  DAffine to_uv = DAffine::translate(0.5, 0.5) *
                  DAffine::scale(1.0 / e.mask->content_width(), 1.0 / e.mask->content_height()) *
                  *inv_place * *inv_world;
  r_.push_mask(e.mask, to_raffine(to_uv));
  return true;
}

bool StageRenderer::preload(const DisplayObject& obj, double budget_ms) {
  if (budget_ms <= 0) return false;
  preload_made_ = textures_made();
  return preload_tree(obj, true, thread_cpu_ns() + static_cast<int64_t>(budget_ms * 1e6));
}

bool StageRenderer::preload_tree(const DisplayObject& obj, bool root, int64_t deadline) {
  // What draw would skip is not loaded: it loads when it shows.
  if (!root && (!obj.is_visible() || obj.alpha() <= 0)) return true;
  Entry& e = entry(obj);
  const uint64_t made = textures_made();
  // Would packing w x h pixels need a new page after something was made already?
  auto page_waits = [&](int w, int h) {
    return made != preload_made_ && !r_.textures().has_room(w, h);
  };
  if (obj.mask().active()) mask_texture(e, obj.mask());
  switch (obj.kind()) {
    case DisplayKind::Image:
    case DisplayKind::Sprite: {
      auto file = drawn_file(obj);
      if (!file) break;
      if (!e.texture && !obj.fill_effect().active()) {
        auto f = find_image_anywhere(*file->name, r_.viewport().scale);
        auto h = f ? read_image_header(f->path) : std::nullopt;
        if (h && page_waits(h->width, h->height)) return false;
      }
      file_texture(e, obj, *file);
      break;
    }
    case DisplayKind::Rectangle:
    case DisplayKind::RoundedRectangle:
    case DisplayKind::Circle:
    case DisplayKind::Polygon: {
      const engine::Paint& fill = obj.fill();
      Bounds b = obj.local_bounds();
      if (fill.type == PaintType::Image && !b.empty && b.width() > 0 && b.height() > 0)
        image_texture(e, obj, fill.image, b.width(), b.height());
      break;
    }
    case DisplayKind::Text: {
      const auto& t = static_cast<const Text&>(obj);
      Bounds b = t.local_bounds();
      if (t.text().empty() || b.empty || b.width() <= 0 || b.height() <= 0) break;
      double ps = r_.pixel_scale();
      if (!e.text_hold && page_waits(static_cast<int>(std::ceil(b.width() * ps)),
                                     static_cast<int>(std::ceil(b.height() * ps))))
        return false;
      text_image(e, t);
      break;
    }
    case DisplayKind::Custom:
      // A kind drawn by its own drawer loads what it draws itself.
      if (custom_draws().count(obj.kind_name())) return true;
      break;
    default:
      break;
  }
  // The time is looked at after each texture made: every call makes at least one, and what was
  // loaded before is passed over at no cost.
  if (textures_made() != made && thread_cpu_ns() >= deadline) return false;
  if (obj.is_group())
    for (const auto& child : static_cast<const Group&>(obj).children())
      if (child && !preload_tree(*child, false, deadline)) return false;
  return true;
}

std::optional<Pixels> StageRenderer::capture_screen() {
  r_.begin_frame(viewport_of(engine::screen()), {0, 0, 0, 1});
  draw_stage();
  auto px = r_.read_pixels(0, 0, r_.viewport().pixel_width, r_.viewport().pixel_height);
  r_.end_frame();
  if (px)
    for (size_t i = 3; i < px->rgba.size(); i += 4) px->rgba[i] = 255;
  return px;
}

std::optional<Pixels> StageRenderer::capture_object(const DisplayObject& obj) {
  Bounds b = obj.content_bounds();
  if (b.empty || b.width() <= 0 || b.height() <= 0) return std::nullopt;
  Viewport vp = viewport_of(engine::screen());
  double scale = vp.scale;
  int pw = std::clamp(static_cast<int>(std::ceil(b.width() * scale)), 1, 4096);
  int ph = std::clamp(static_cast<int>(std::ceil(b.height() * scale)), 1, 4096);
  auto target = r_.make_target(pw, ph);
  if (!target) return std::nullopt;
  r_.begin_frame(vp, {0, 0, 0, 0});
  r_.push_target(*target, b.x_min, b.y_min, scale);
  draw_object(obj);
  auto px = r_.read_pixels(0, 0, pw, ph);
  r_.pop_target();
  r_.end_frame();
  return px;
}

}  // namespace engine::render
