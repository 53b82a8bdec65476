/*
 * Builds the benchmark scene and draws it a second way, with plain GL ES calls. bake walks the
 * scenes layer once and flattens it into vertices, 16-bit indices, items and groups, then copies
 * the renderer's atlas page into a texture of its own. draw_frame uses just that baked data: it
 * moves the vertices to their places, uploads them and issues one draw per group. The scene must
 * therefore be built and drawn by the renderer before bake, and later changes to the stage don't
 * reach the floor.
 */
#include "bench/render_floor.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/render/capture.h"
#include "engine/render/gl.h"

namespace renderfloor {

namespace d = engine::display;
namespace r = engine::render;

// Creation order matters to bake: the containers come first, so their images settle the atlas page
// before the first shape needs it.
void build_scene(bool interleaved, const std::filesystem::path& res) {
  for (int t = 0; t < 20; ++t) {
    auto p = res / ("item_" + std::to_string(t) + ".png");
    // An existing picture is kept, so a change to the colours below takes effect only after the
    // old files are deleted.
    if (std::filesystem::exists(p)) continue;
    std::filesystem::create_directories(res);
    r::Pixels px{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
    for (size_t i = 0; i < px.rgba.size(); i += 4)
      px.rgba[i] = uint8_t(t * 12), px.rgba[i + 1] = uint8_t(255 - t * 12), px.rgba[i + 2] = 128,
      px.rgba[i + 3] = 255;
    r::save_picture(px, p);
  }
  // Must precede the images below, which are named relative to this directory.
  engine::files::set_resource_dir(res);
  auto* layer = &engine::stage().scenes_layer();
  std::shared_ptr<engine::Container> shelves[3];
  for (int c = 0; c < 3; ++c) {
    shelves[c] = d::new_container(layer, 440, 90);
    shelves[c]->set_position(240, 60 + c * 100);
  }
  for (int i = 0; i < 1000; ++i) {
    // Image 375 uses texture 375 % 20 = 15 when interleaved, otherwise 375 / 50 = 7, since each
    // texture then serves a run of 50.
    int tex = interleaved ? i % 20 : i / 50;
    auto img = d::new_image(shelves[(i / 50) % 3].get(), "item_" + std::to_string(tex) + ".png", 16, 16);
    // Each run of 50 fills one row, and the runs go round the three shelves. Image 375 is in run
    // 7, so it lands on shelf 7 % 3 = 1, row 375 / 150 = 2, column 25: x = 2.5, y = -12 about the
    // shelf's centre.
    img->set_position(-210 + (i % 50) * 8.5, -30 + (i / 150) * 9);
  }
  for (int i = 0; i < 20; ++i) {
    auto shape = i % 2 ? std::static_pointer_cast<engine::DisplayObject>(
                             d::new_circle(layer, 20 + i * 22, 300, 8))
                       : d::new_rect(layer, 20 + i * 22, 300, 14, 14);
    shape->set_fill_color(0.2 + i * 0.03, 0.5, 0.8);
  }
  for (int i = 0; i < 50; ++i) {
    auto t = d::new_text(layer, "Price " + std::to_string(i), 30 + (i % 10) * 45, 20 + (i / 10) * 60,
                         {"OpenSans-Bold", 10});
    t->set_text_color(1, 1, 1);
  }
}

namespace {

// u_proj holds the scale in xy and the offset in zw, which is enough because content maps to clip
// space without rotation.
constexpr const char* kVertex = R"(#version 100
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// The vertex colour arrives already multiplied by its alpha, to suit the blend function set in
// draw_frame.
constexpr const char* kFragment = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }
)";

// Returns 0 when compilation fails, after deleting the shader; bake takes 0 as failure.
GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The circle's outline as the stage renderer makes it at px_per_unit.
std::vector<r::Pt> circle(float rad, float px_per_unit) {
  constexpr float kPi = 3.14159265358979f;
  float px = std::max(0.0f, rad * px_per_unit);
  // The segment count grows with the square root of the pixel radius and stays within 12 to 128:
  // 16 px gives 4 * 16 = 64, 0 px gives 12, and anything from 64 px up gives 128.
  int n = std::max(12, std::clamp(static_cast<int>(std::ceil(std::sqrt(px) * 4 * 4)), 2, 128));
  std::vector<r::Pt> out;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * i / n;
    out.push_back({0 + rad * std::cos(a), 0 + rad * std::sin(a)});
  }
  return out;
}

}  // namespace

// Any early return destroys the half-built floor, whose destructor frees the GL objects made so
// far. The viewport is copied here, so a later change of window size or scale calls for a new
// bake.
std::unique_ptr<RenderFloor> RenderFloor::bake(r::Renderer& rr) {
  std::unique_ptr<RenderFloor> f(new RenderFloor());
  f->vp_ = rr.viewport();
  const double scale = f->vp_.scale;
  const r::Texture* page = nullptr;
  // The first object looked up fixes the page; a null texture, one without a page or one on
  // another page fails the bake, because a single bound texture has to serve every draw.
  auto same_page = [&](const r::Texture* t) {
    const r::Texture* p = t && t->page ? t->page.get() : nullptr;
    if (!page) page = p;
    return p && p == page;
  };
  std::vector<uint16_t> indices;
  auto add_item = [&](double x, double y, const std::vector<r::Pt>& pts, const std::vector<r::Pt>& uvs,
                      const engine::Color& c, bool fan) {
    // Positions stay relative to the item's place, which draw_frame adds each frame. Colours are
    // premultiplied by alpha here.
    Item it{x, y, f->local_.size(), pts.size()};
    for (size_t i = 0; i < pts.size(); ++i)
      f->local_.push_back({pts[i].x, pts[i].y, uvs[i].x, uvs[i].y, c.r * c.a, c.g * c.a, c.b * c.a, c.a});
    auto base = static_cast<uint16_t>(it.first);
    if (fan) {
      // A fan around the first outline point, with no centre vertex: n points give n - 2
      // triangles, which is enough for a convex outline.
      for (size_t i = 1; i + 1 < pts.size(); ++i)
        indices.insert(indices.end(), {base, uint16_t(base + i), uint16_t(base + i + 1)});
    } else {
      indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                     uint16_t(base + 2), uint16_t(base + 3)});
    }
    f->items_.push_back(it);
  };
  // Corners run around the box from (x_min, y_min); the uv lists below use the same order, and the
  // two triangles of add_item rely on it.
  auto box = [](const engine::Bounds& b) {
    return std::vector<r::Pt>{{float(b.x_min), float(b.y_min)}, {float(b.x_max), float(b.y_min)},
                              {float(b.x_max), float(b.y_max)}, {float(b.x_min), float(b.y_max)}};
  };
  auto open_group = [&](const int* scissor) {
    Group g;
    if (scissor) std::copy(scissor, scissor + 4, g.scissor);
    g.first_item = f->items_.size();
    g.first_index = indices.size();
    f->groups_.push_back(g);
  };
  // An empty group is dropped so that it costs no draw call, as happens to the unclipped group
  // opened before a container that comes first.
  auto close_group = [&] {
    Group& g = f->groups_.back();
    g.items = f->items_.size() - g.first_item;
    g.indices = indices.size() - g.first_index;
    if (g.items == 0) f->groups_.pop_back();
  };
  open_group(nullptr);
  for (const auto& obj : engine::stage().scenes_layer().children()) {
    if (obj->kind() == engine::DisplayKind::Container) {
      // Clipping changes here, so the running group ends, the container gets its own, and an
      // unclipped one follows for whatever comes next. This keeps the stage's drawing order.
      close_group();
      const auto& c = static_cast<const engine::Container&>(*obj);
      // Only the translation of this transform is used below, so the containers must be neither
      // rotated nor scaled. Their children must all be images, as the cast below assumes.
      engine::Affine inner = c.local_transform() * c.child_transform();
      auto clip = *c.clip_bounds();
      // The scissor box of the clip, as the renderer rounds it.
      double x0 = (inner.tx + clip.x_min) * scale + f->vp_.offset_x;
      double x1 = (inner.tx + clip.x_max) * scale + f->vp_.offset_x;
      // GL measures scissor boxes from the bottom of the framebuffer while content y runs
      // downwards, so the clip's lower edge, y_max, gives y0.
      double y0 = f->vp_.pixel_height - ((inner.ty + clip.y_max) * scale + f->vp_.offset_y);
      double y1 = f->vp_.pixel_height - ((inner.ty + clip.y_min) * scale + f->vp_.offset_y);
      int s[4] = {int(std::lround(float(x0))), int(std::lround(float(y0))), 0, 0};
      // The edges are rounded first and the size is their difference: edges at 10.4 and 20.6 give
      // 10 and 21, so 11 pixels, where rounding the width of 10.2 would give 10.
      s[2] = int(std::lround(float(x1))) - s[0];
      s[3] = int(std::lround(float(y1))) - s[1];
      open_group(s);
      for (const auto& child : c.children()) {
        const auto& img = static_cast<const engine::Image&>(*child);
        auto t = rr.textures().image(img.file(), scale, true);
        if (!same_page(t.get())) return nullptr;
        std::vector<r::Pt> uv = {{t->u0, t->v0}, {t->u1, t->v0}, {t->u1, t->v1}, {t->u0, t->v1}};
        add_item(img.x() + inner.tx, img.y() + inner.ty, box(img.local_bounds()), uv,
                 img.fill().color, false);
      }
      close_group();
      open_group(nullptr);
      continue;
    }
    if (obj->kind() == engine::DisplayKind::Text) {
      const auto& t = static_cast<const engine::Text&>(*obj);
      auto align = t.style().align == engine::TextAlign::Center  ? r::TextAlign::Center
                   : t.style().align == engine::TextAlign::Right ? r::TextAlign::Right
                                                                 : r::TextAlign::Left;
      r::TextStyle st{t.style().font, t.style().size, t.style().wrap_width, align};
      auto ti = rr.text(t.text(), st);
      if (!ti || !same_page(ti->texture)) return nullptr;
      std::vector<r::Pt> uv = {{ti->u0, ti->v0}, {ti->u1, ti->v0}, {ti->u1, ti->v1}, {ti->u0, ti->v1}};
      add_item(t.x(), t.y(), box(t.local_bounds()), uv, t.fill().color, false);
      continue;
    }
    // A shape has no texture of its own and borrows a point of the page, so an image or text must
    // have come before it.
    if (!page) return nullptr;
    bool round = obj->kind() == engine::DisplayKind::Circle;
    auto pts = round ? circle(float(static_cast<const engine::Circle&>(*obj).radius()), float(scale))
                     : box(obj->local_bounds());
    // Every vertex samples the same point, which lets shapes share the texture and the draw call
    // with the texts.
    std::vector<r::Pt> uv(pts.size(), r::Pt{page->white_u, page->white_v});
    add_item(obj->x(), obj->y(), pts, uv, obj->fill().color, round);
  }
  close_group();
  // Indices are 16 bits wide, so a larger vertex count would have wrapped in add_item; the result
  // is discarded here before any use.
  if (!page || f->local_.size() > 65535) return nullptr;

  // The atlas: the page's texels, read back once.
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page->id, 0);
  std::vector<uint8_t> texels(static_cast<size_t>(page->width) * page->height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, page->width, page->height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  // The floor owns this copy, so its lifetime doesn't depend on the renderer's page.
  glGenTextures(1, &f->atlas_);
  glBindTexture(GL_TEXTURE_2D, f->atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, page->width, page->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
  // The default minifying filter expects mipmaps, and without them the texture would be incomplete
  // and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) return nullptr;
  f->program_ = glCreateProgram();
  glAttachShader(f->program_, vs);
  glAttachShader(f->program_, fs);
  // Locations take effect at link time, so they are bound before glLinkProgram; 0, 1 and 2 match
  // the attribute pointers in draw_frame.
  glBindAttribLocation(f->program_, 0, "a_pos");
  glBindAttribLocation(f->program_, 1, "a_uv");
  glBindAttribLocation(f->program_, 2, "a_color");
  glLinkProgram(f->program_);
  // The attached shaders are merely marked for deletion and live as long as the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(f->program_, GL_LINK_STATUS, &ok);
  if (!ok) return nullptr;
  f->proj_ = glGetUniformLocation(f->program_, "u_proj");
  glUseProgram(f->program_);
  // Sets the sampler to unit 0, the unit draw_frame binds the atlas to; the program must be in use
  // for this call.
  glUniform1i(glGetUniformLocation(f->program_, "u_texture"), 0);

  // The indices never change: one buffer for the life of the floor.
  glGenBuffers(1, &f->vbo_);
  glGenBuffers(1, &f->ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, f->ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  f->frame_.resize(f->local_.size());
  return f;
}

// A name of 0 means bake never got that far. The GL context must still be current here.
RenderFloor::~RenderFloor() {
  if (program_) glDeleteProgram(program_);
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

// Sets all the GL state it relies on each time, because the stage renderer may draw in the same
// context between two calls.
void RenderFloor::draw_frame() {
  // Every object's vertices at its place, into one stream.
  for (const Item& it : items_) {
    const Vertex* src = &local_[it.first];
    Vertex* dst = &frame_[it.first];
    // Rewrites every vertex each frame although nothing moves, so the floor pays for placing and
    // uploading the objects too.
    for (size_t i = 0; i < it.count; ++i) {
      dst[i] = src[i];
      dst[i].x = static_cast<float>(src[i].x + it.x);
      dst[i].y = static_cast<float>(src[i].y + it.y);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, vp_.pixel_width, vp_.pixel_height);
  // Must come before glClear, which the scissor test would otherwise confine to the last box used.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  double s = vp_.scale, w = vp_.pixel_width, h = vp_.pixel_height;
  // Maps content units to clip space, with y negated because content y runs downwards. With scale
  // 2, offset 0 and a width of 960, x = 480 gives 480 * 4 / 960 - 1 = 1, the right edge.
  glUniform4f(proj_, static_cast<float>(2 * s / w), static_cast<float>(-2 * s / h),
              static_cast<float>(2 * vp_.offset_x / w - 1), static_cast<float>(1 - 2 * vp_.offset_y / h));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame_.size() * sizeof(Vertex)),
               frame_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  // The offsets follow the layout of Vertex: two floats of position, two of uv, four of colour.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(4 * sizeof(float)));
  for (const Group& g : groups_) {
    // A negative width marks an unclipped group; a width of 0 is a real box that hides everything.
    if (g.scissor[2] >= 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(g.scissor[0], g.scissor[1], g.scissor[2], g.scissor[3]);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The last argument is a byte offset into the bound index buffer, hence the multiplication by
    // the index size.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.indices), GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(g.first_index * sizeof(uint16_t)));
  }
}

}  // namespace renderfloor
