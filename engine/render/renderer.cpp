/*
 * Turns quads, meshes, texts and gradients into batches of premultiplied vertices and sends them
 * to OpenGL ES. An ordinary draw finds or opens a batch through batch_for and adds to it; flush
 * uploads the pending batches and draws them in order. Projection, clips and targets take effect
 * at flush time, so whatever changes them flushes first, while a mask travels with its batch.
 * begin_frame resets the state and drops old cache entries, end_frame sends what is left, and
 * push_target and pop_target swap the whole level state in cur_.
 */
#include "engine/render/renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine::render {

namespace {

// Counting starts at 1 because 0 stands for no context, both in RenderTarget's destructor and when
// ~Renderer resets the current one.
std::atomic<uint64_t> g_next_context{1};

// The mask's coordinates are a varying of masked programs only: every varying costs the
// software rasteriser work per triangle.
constexpr const char* kVertex = R"(#version 100
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
#ifdef MASKED
attribute vec2 a_mask;
varying vec2 v_mask;
#endif
void main() {
  v_uv = a_uv;
  v_color = a_color;
#ifdef MASKED
  v_mask = a_mask;
#endif
  gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

// sample() undoes the premultiplication of the stored texels, so that a kernel works on straight
// colours; a texel of zero alpha gives transparent black rather than a division by zero.
constexpr const char* kFragmentHead = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform vec2 u_texel;
varying vec2 v_uv;
varying vec4 v_color;
#ifdef MASKED
uniform sampler2D u_mask_tex;
varying vec2 v_mask;
float mask_value() {
  if (v_mask.x < 0.0 || v_mask.y < 0.0 || v_mask.x > 1.0 || v_mask.y > 1.0) return 0.0;
  // Premultiplied, the grey of a mask is its luminance times its alpha: grey masks and shapes
  // on a transparent ground both work.
  return dot(texture2D(u_mask_tex, v_mask).rgb, vec3(0.299, 0.587, 0.114));
}
#endif
vec4 sample(vec2 uv) {
  vec4 c = texture2D(u_texture, uv);
  return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
)";

const char* glsl_type(size_t n) {
  switch (n) {
    case 1: return "float";
    case 2: return "vec2";
    case 3: return "vec3";
    default: return "vec4";
  }
}

GLuint compile(GLenum kind, const std::string& src, std::string& log) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {0};
    glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
    log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The parameters a pass sees: its own scoped ones by their short name, and every unscoped one.
std::vector<std::pair<std::string, const EffectParam*>> pass_params(const EffectDef& def,
                                                                    const EffectPass& pass) {
  // With the prefix "blur", a parameter "blur.radius" comes out as "radius", while "glow.radius"
  // is left out. The pointers lead into def.params, so the result must not outlive the effect.
  std::vector<std::pair<std::string, const EffectParam*>> out;
  for (const auto& p : def.params) {
    auto dot = p.name.find('.');
    if (dot == std::string::npos)
      out.emplace_back(p.name, &p);
    else if (p.name.compare(0, dot, pass.prefix) == 0 && dot == pass.prefix.size())
      out.emplace_back(p.name.substr(dot + 1), &p);
  }
  return out;
}

// Decides whether push_clip can use the scissor: each side must be horizontal or vertical within
// 0.01 units, so a box turned by 90 degrees still passes.
bool axis_aligned(const Pt q[4]) {
  auto flat = [](Pt a, Pt b) { return std::fabs(a.x - b.x) < 0.01f || std::fabs(a.y - b.y) < 0.01f; };
  return flat(q[0], q[1]) && flat(q[1], q[2]) && flat(q[2], q[3]) && flat(q[3], q[0]);
}

void write_color(Vertex& v, Color c) {
  v.r = c.r * c.a;
  v.g = c.g * c.a;
  v.b = c.b * c.a;
  v.a = c.a;
}

}  // namespace

// Owns the GL program, so it has to be destroyed while its context is current. ok stays false when
// the build failed; a location of -1 marks a uniform the shader does not use.
struct Renderer::Program {
  GLuint id = 0;
  bool ok = false;
  GLint proj = -1, tex = -1, mask_tex = -1, texel = -1;
  std::vector<std::tuple<std::string, GLint, size_t>> params;  // full name, location, components
  ~Program() {
    if (id) glDeleteProgram(id);
  }
};

// The right-hand transform applies first: A * B takes a point through B and then through A.
Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b,           b * o.a + d * o.b,          a * o.c + c * o.d,
          b * o.c + d * o.d,           a * o.tx + c * o.ty + tx,   b * o.tx + d * o.ty + ty};
}

// A transform that flattens space has no inverse; the all-zero result sends every point to the
// origin instead of producing infinities.
Affine Affine::inverse() const {
  double det = a * d - b * c;
  if (std::fabs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Affine::rotate_deg(double deg) {
  double r = deg * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

// The smaller ratio wins, so the whole canvas fits and the bars are split evenly. A 1024 x 768
// canvas in 1920 x 1080 pixels gets min(1.875, 1.40625) = 1.40625, is 1440 pixels wide and starts
// at x = 240. cw and ch must be above zero; a window of size 0 counts as one pixel.
Viewport letterbox(int pw, int ph, double cw, double ch) {
  Viewport v;
  v.pixel_width = std::max(1, pw);
  v.pixel_height = std::max(1, ph);
  v.scale = std::min(v.pixel_width / cw, v.pixel_height / ch);
  v.offset_x = (v.pixel_width - cw * v.scale) / 2;
  v.offset_y = (v.pixel_height - ch * v.scale) / 2;
  return v;
}

RenderTarget::~RenderTarget() {
  // GL names mean something only in the context that made them. In another one the same numbers
  // could belong to other objects, so nothing is deleted unless that context is current.
  if (context == 0 || context != current_context()) return;
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (stencil) glDeleteRenderbuffers(1, &stencil);
}

Renderer::Renderer(int gl_major) : gl_major_(gl_major) {
  context_ = g_next_context++;
  set_current_context(context_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = make_texture(1, 1, white, true, "white");
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  // The plain programs are built now rather than in the first frame that draws.
  program(nullptr, 0, false);
  program(nullptr, 0, true);
  // The driver's code for a draw depends on the blend mode and on whether each side of the
  // textures sampled is a power of two: 0 is the first atlas page (both sides), 1 neither,
  // 2 only the width, 3 only the height.
  warm_ups_ = {{BlendMode::Normal, 0, -1},   {BlendMode::Normal, 1, -1},
               {BlendMode::Normal, 2, -1},   {BlendMode::Normal, 3, -1},
               {BlendMode::Multiply, 0, -1}, {BlendMode::Add, 0, -1},
               {BlendMode::Add, 1, -1},      {BlendMode::Normal, 0, 1},
               {BlendMode::Normal, 0, 3}};
}

// Takes one entry of warm_ups_ per frame through the normal batch path, so that the driver meets
// these combinations before real content needs them. Afterwards blend mode, statistics and flush
// count are put back.
void Renderer::warm_up_next() {
  if (warm_ups_.empty()) return;
  const WarmUp w = warm_ups_.front();
  warm_ups_.erase(warm_ups_.begin());
  if (warm_textures_.empty()) {
    const uint8_t clear[4 * 4 * 4] = {};
    // The order matches the texture numbers in warm_ups_: 4 x 4 has two power-of-two sides, 3 x 3
    // none, 4 x 3 only the width, 3 x 4 only the height.
    const int sizes[4][2] = {{4, 4}, {3, 3}, {4, 3}, {3, 4}};
    for (const auto& [tw, th] : sizes)
      warm_textures_.push_back(make_texture(tw, th, clear, true, "warm-up"));
  }
  const Texture* tex = w.texture == 0 ? textures_.first_page() : nullptr;
  if (!tex) tex = warm_textures_[w.texture].get();
  if (!tex) return;
  if (w.mask >= 0) push_mask(warm_textures_[w.mask], Affine{});
  // One pixel at the top-left of the screen in a clear colour, which every blend mode leaves
  // as it was.
  const float x = static_cast<float>(vp_.origin_x()), y = static_cast<float>(vp_.origin_y());
  const float d = static_cast<float>(1 / vp_.scale);
  const Pt corners[4] = {{x, y}, {x + d, y}, {x + d, y + d}, {x, y + d}};
  const Pt uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  draw_quad(tex, w.blend, corners, uv, Color{0, 0, 0, 0});
  flush();
  if (w.mask >= 0) pop_mask();
  if (warm_ups_.empty()) warm_textures_.clear();
  // The frame itself starts as it would have.
  apply_blend(BlendMode::Normal);
  stats_ = {};
  flushes_ = 0;
}

Renderer::~Renderer() {
  // Everything made in this context goes before the context does.
  texts_.clear();
  gradients_.clear();
  pass_targets_.clear();
  kept_passes_.clear();
  programs_.clear();
  plain_programs_[0] = plain_programs_[1] = nullptr;
  warm_textures_.clear();
  textures_ = TextureCache();
  white_.reset();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  for (const Streams& st : streams_) {
    const GLuint ids[3] = {st.vbo, st.ibo, st.mask};
    glDeleteBuffers(3, ids);
  }
  // Comes last: RenderTarget's destructor, run by the clearing above, deletes its GL objects only
  // while this context is the current one.
  if (current_context() == context_) set_current_context(0);
}

// Builds a program on first use and caches it under a key like "filter.custom.glow#1@7+mask":
// effect, pass, registry version, mask. Redefining an effect raises the version, so the old entry
// is no longer found. A failed build is cached too, with ok false: it is logged once per key, and
// flush falls back to the plain program.
Renderer::Program* Renderer::program(const EffectDef* effect, size_t pass, bool masked) {
  if (!effect && plain_programs_[masked]) return plain_programs_[masked];
  std::string key = (effect ? effect->full_name() + "#" + std::to_string(pass) + "@" +
                                  std::to_string(effects().version())
                            : std::string("plain")) +
                    (masked ? "+mask" : "");
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  auto prog = std::make_unique<Program>();
  // "#version" must stay the first line: the switch goes right after it.
  auto with_mask = [masked](std::string src) {
    if (masked) src.insert(src.find('\n') + 1, "#define MASKED 1\n");
    return src;
  };
  std::string fs = kFragmentHead;
  std::vector<std::pair<std::string, const EffectParam*>> params;
  if (effect) {
    const EffectPass& ps = effect->passes[std::min(pass, effect->passes.size() - 1)];
    params = pass_params(*effect, ps);
    for (auto& [short_name, p] : params)
      fs += std::string("uniform ") + glsl_type(p->value.size()) + " " + short_name + ";\n";
    fs += ps.body + "\n";
    // The kernel's straight colour is clamped, premultiplied and then tinted by v_color, which is
    // premultiplied already. The plain path below skips the first two steps because its texels are
    // stored premultiplied.
    fs += "void main() {\n  vec4 k = clamp(kernel(v_uv), 0.0, 1.0);\n"
          "  vec4 c = vec4(k.rgb * k.a, k.a) * v_color;\n";
  } else {
    fs += "void main() {\n  vec4 c = texture2D(u_texture, v_uv) * v_color;\n";
  }
  fs += masked ? "  c *= mask_value();\n" : "";
  fs += "  gl_FragColor = c;\n}\n";
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, with_mask(kVertex), log);
  GLuint f = vs ? compile(GL_FRAGMENT_SHADER, with_mask(fs), log) : 0;
  if (vs && f) {
    prog->id = glCreateProgram();
    glAttachShader(prog->id, vs);
    glAttachShader(prog->id, f);
    // Attribute locations take effect at link time, so they are bound before it. Fixed numbers let
    // flush use one vertex layout for whichever program is in use.
    glBindAttribLocation(prog->id, 0, "a_pos");
    glBindAttribLocation(prog->id, 1, "a_uv");
    glBindAttribLocation(prog->id, 2, "a_color");
    glBindAttribLocation(prog->id, 3, "a_mask");
    glLinkProgram(prog->id);
    GLint ok = 0;
    glGetProgramiv(prog->id, GL_LINK_STATUS, &ok);
    if (ok) {
      prog->ok = true;
    } else {
      char buf[2048] = {0};
      glGetProgramInfoLog(prog->id, sizeof buf - 1, nullptr, buf);
      log = buf;
    }
  }
  if (vs) glDeleteShader(vs);
  if (f) glDeleteShader(f);
  if (!prog->ok) {
    log_line("RENDER: effect \"" + (effect ? effect->full_name() : std::string("plain")) +
             "\" does not build; drawing without it: " + log);
  } else {
    GLuint id = prog->id;
    prog->proj = glGetUniformLocation(id, "u_proj");
    prog->tex = glGetUniformLocation(id, "u_texture");
    prog->mask_tex = glGetUniformLocation(id, "u_mask_tex");
    prog->texel = glGetUniformLocation(id, "u_texel");
    for (auto& [short_name, p] : params)
      prog->params.emplace_back(p->name, glGetUniformLocation(id, short_name.c_str()),
                                p->value.size());
    // Sampler units are program state, so setting them once at build time is enough: unit 0 for
    // the fill, unit 1 for the mask.
    glUseProgram(id);
    glUniform1i(prog->tex, 0);
    glUniform1i(prog->mask_tex, 1);
    bound_ = prog.get();
  }
  Program* out = prog.get();
  programs_[key] = std::move(prog);
  if (!effect) plain_programs_[masked] = out;
  return out;
}

// Batches and targets left from an unfinished frame are dropped, not drawn. The GL switches are
// set before glClear because scissor, colour mask and stencil mask would otherwise limit what it
// clears. The frame's last batches reach the screen only through end_frame or another flush.
void Renderer::begin_frame(const Viewport& vp, Color clear) {
  vp_ = vp;
  set_current_context(context_);
  ++frame_;
  stats_ = {};
  cur_ = {};
  target_stack_.clear();
  target_scale_ = vp.scale;
  pending_count_ = 0;
  flushes_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, vp.pixel_width, vp.pixel_height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_BLEND);
  apply_blend(BlendMode::Normal);
  warm_up_next();
  // Text not drawn for a few seconds gives its texture back.
  if (frame_ % 30 == 0)
    std::erase_if(texts_, [this](auto& kv) { return frame_ - kv.second.last_frame > 240; });
  // Entries are dropped here, when no batch is pending, since a batch holds a bare pointer to its
  // fill texture. At 60 frames per second, 240 frames are four seconds.
  std::erase_if(gradients_, [this](auto& kv) { return frame_ - kv.second.last_frame > 240; });
  // An entry used in the previous frame has a difference of 1 and stays; a whole frame without use
  // removes it and its target.
  std::erase_if(kept_passes_, [this](const KeptPasses& k) { return frame_ - k.last_frame > 1; });
  if (frame_ % 30 == 0) textures_.prune();
}

void Renderer::end_frame() {
  flush();
  last_stats_ = stats_;
}

void Renderer::apply_blend(BlendMode m) {
  // Colours are premultiplied; alpha always composes "over" so targets keep a usable coverage.
  switch (m) {
    case BlendMode::Add:
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Multiply:
      // Gives s * d + d * (1 - sa): an opaque 0.5 over 0.8 yields 0.4, and a transparent source
      // leaves the 0.8 alone.
      glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Screen:
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    default:
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

// Sets u_proj so that position * xy + zw lands in clip space. It reads cur_ and target_scale_ as
// they are during flush, not as they were when the shape was drawn, which is why push_target and
// pop_target flush before changing them.
void Renderer::apply_projection(Program& p) {
  double s = target_scale_;
  if (cur_.target) {
    // For a target 200 pixels wide that starts at x = 10 with scale 2, x = 10 maps to 0.2 - 0.2 -
    // 1 = -1 and x = 110 to 2.2 - 0.2 - 1 = 1.
    double w = cur_.target->width, h = cur_.target->height;
    // Content top lands on the target's first row, so its texture reads like an image file.
    glUniform4f(p.proj, static_cast<float>(2 * s / w), static_cast<float>(2 * s / h),
                static_cast<float>(-2 * cur_.x * s / w - 1), static_cast<float>(-2 * cur_.y * s / h - 1));
  } else {
    double w = vp_.pixel_width, h = vp_.pixel_height;
    glUniform4f(p.proj, static_cast<float>(2 * s / w), static_cast<float>(-2 * s / h),
                static_cast<float>(2 * vp_.offset_x / w - 1),
                static_cast<float>(1 - 2 * vp_.offset_y / h));
  }
}

// Slots beyond pending_count_ keep their buffers for reuse, so old contents are cleared here. The
// box starts inside out, so that the first min and max in batch_for replace it.
Renderer::Pending& Renderer::open_pending(Batch b) {
  if (pending_count_ == pending_.size()) pending_.emplace_back();
  Pending& p = pending_[pending_count_++];
  p.batch = std::move(b);
  p.verts.clear();
  p.idx.clear();
  p.mask_uv.clear();
  p.x0 = p.y0 = 1e30f;
  p.x1 = p.y1 = -1e30f;
  return p;
}

// The pending batches go to GL together: one vertex stream and one index stream for all of
// them, uploaded after every texture upload their objects asked for.
void Renderer::flush() {
  size_t n = pending_count_;
  pending_count_ = 0;
  if (n == 0) return;
  // A single batch (the usual case between clips) is its own stream: nothing is copied.
  const PodBuffer<Vertex>* verts = &pending_[0].verts;
  const PodBuffer<uint16_t>* idx = &pending_[0].idx;
  const PodBuffer<Pt>* mask_uv = &pending_[0].mask_uv;
  if (n > 1) {
    stream_.clear();
    stream_idx_.clear();
    stream_mask_.clear();
    for (size_t i = 0; i < n; ++i) {
      const Pending& d = pending_[i];
      stream_.append(d.verts.data(), d.verts.size());
      stream_idx_.append(d.idx.data(), d.idx.size());
      stream_mask_.append(d.mask_uv.data(), d.mask_uv.size());
    }
    verts = &stream_, idx = &stream_idx_, mask_uv = &stream_mask_;
  }
  // A frame with more flushes than this shares the last buffers among the rest.
  constexpr size_t kMaxStreams = 64;
  // Up to the limit, each flush of a frame writes buffers of its own and does not replace data an
  // earlier draw may still be reading. With 64 streams, the 70th flush uses index min(69, 63) =
  // 63.
  if (flushes_ == streams_.size() && streams_.size() < kMaxStreams) {
    Streams st;
    glGenBuffers(1, &st.vbo);
    glGenBuffers(1, &st.ibo);
    glGenBuffers(1, &st.mask);
    streams_.push_back(st);
  }
  const Streams& st = streams_[std::min(flushes_++, streams_.size() - 1)];
  glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts->size() * sizeof(Vertex)),
               verts->data(), GL_STREAM_DRAW);
  if (!mask_uv->empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, st.mask);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mask_uv->size() * sizeof(Pt)),
                 mask_uv->data(), GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx->size() * sizeof(uint16_t)),
               idx->data(), GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  size_t vfirst = 0, ifirst = 0, mfirst = 0;
  for (size_t i = 0; i < n; ++i) {
    const Pending& d = pending_[i];
    const Batch& b = d.batch;
    size_t at = vfirst * sizeof(Vertex), mat = mfirst * sizeof(Pt), ind = ifirst * sizeof(uint16_t);
    // Advanced before the checks that can skip a batch, or later batches would read from wrong
    // offsets. mask_uv is empty for unmasked batches, so they leave mfirst as it is.
    vfirst += d.verts.size();
    ifirst += d.idx.size();
    mfirst += d.mask_uv.size();
    bool masked = b.mask != nullptr;
    Program* p = program(b.effect, b.pass, masked);
    if (!p->ok) p = program(nullptr, 0, masked);
    if (!p->ok || d.idx.empty()) continue;
    glUseProgram(p->id);
    bound_ = p;
    apply_projection(*p);
    for (auto& [name, loc, cnt] : p->params) {
      auto it = b.values.find(name);
      if (it == b.values.end() || loc < 0) continue;
      const float* v = it->second.data();
      switch (cnt) {
        case 1: glUniform1fv(loc, 1, v); break;
        case 2: glUniform2fv(loc, 1, v); break;
        case 3: glUniform3fv(loc, 1, v); break;
        default: glUniform4fv(loc, 1, v); break;
      }
    }
    const Texture* t = b.texture ? b.texture : white_.get();
    if (p->texel >= 0)
      glUniform2f(p->texel, 1.0f / std::max(1, t->gl_width()), 1.0f / std::max(1, t->gl_height()));
    if (masked) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, b.mask->id);
      // Mask coordinates live in a separate buffer. glVertexAttribPointer records the buffer bound
      // at that moment, so st.mask is bound for attribute 3 and st.vbo again for the others.
      glEnableVertexAttribArray(3);
      glBindBuffer(GL_ARRAY_BUFFER, st.mask);
      glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Pt), reinterpret_cast<void*>(mat));
      glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
    } else {
      // Left on, attribute 3 would still be fetched from an earlier batch's mask data.
      glDisableVertexAttribArray(3);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t->id);
    // Wrap is state of the GL texture, not of the draw. The Texture remembers the last mode set to
    // save calls, so code that changes the mode elsewhere must update that field too.
    if (t->wrap != b.wrap) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(b.wrap));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(b.wrap));
      const_cast<Texture*>(t)->wrap = b.wrap;
    }
    apply_blend(b.blend);
    // Indices count from the batch's first vertex.
    glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
    // Moving the attribute pointers to the batch's first vertex stands in for a base vertex, which
    // ES 2.0 lacks. Each batch can then use 16-bit indices from 0 even when the joined stream is
    // longer than 65535 vertices.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(at));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(at + 2 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(at + 4 * sizeof(float)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.idx.size()), GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(ind));
    ++stats_.draw_calls;
    stats_.vertices += static_cast<int>(d.verts.size());
  }
  glDisableVertexAttribArray(3);
}

// The general path, for effects, repeating fills and arbitrary meshes. One-pass work is just
// batched; a chain of passes over a texture is drawn at once, because its result sits in a scratch
// target that a later draw may overwrite.
void Renderer::draw(const Paint& paint, const Vertex* v, size_t nv, const uint32_t* idx,
                    size_t ni) {
  if (nv == 0 || ni == 0) return;
  const EffectDef* def = paint.effect.empty() ? nullptr : effects().find(paint.effect);
  if (!paint.effect.empty() && !def) {
    static std::unordered_map<std::string, bool> told;
    if (told.emplace(paint.effect, true).second)
      log_line("RENDER: no effect named \"" + paint.effect + "\"; drawing without it");
  }
  // The flush comes first because the pending batches belong to the framebuffer bound now, and the
  // passes bind others.
  if (def && def->passes.size() > 1 && paint.texture) {
    // Every pass but the last draws the whole texture into a scratch target; the last one draws
    // the object from there. Of a fixed texture with unchanged parameters, the result of the
    // earlier passes is the one kept from the last frame.
    flush();
    auto values = effects().values(*def, paint.params);
    const Texture* src = paint.texture;
    RenderTarget* last = nullptr;
    KeptPasses* kept = src->fixed ? &kept_passes(*src, def, values) : nullptr;
    const bool reuse = kept && kept->ready && kept->target;
    if (reuse) last = kept->target.get();
    for (size_t pass = 0; !reuse && pass + 1 < def->passes.size(); ++pass) {
      // The last scratch pass goes to the kept target when there is one, the others to two shared
      // targets in turn, so that no pass reads the texture it writes. With three passes, pass 0
      // uses slot 0 and pass 1 the kept target.
      const bool keep = kept && pass + 2 == def->passes.size();
      if (keep && (!kept->target || kept->target->width != src->width ||
                   kept->target->height != src->height))
        kept->target = make_target(src->width, src->height);
      RenderTarget* rt = keep ? kept->target.get() : pass_target(src->width, src->height, pass % 2);
      if (!rt) break;
      Program* p = program(def, pass, false);
      if (!p->ok) break;
      // Bound only now, because make_target above leaves the current level's framebuffer bound.
      glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
      glViewport(0, 0, rt->width, rt->height);
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_STENCIL_TEST);
      // With blending off, the quad replaces every pixel of the target, so no clear is needed
      // before it.
      glDisable(GL_BLEND);
      glUseProgram(p->id);
      // Maps the unit square to clip space: 0 goes to -1 and 1 to 1. y is not flipped, so rows
      // keep their order from pass to pass.
      glUniform4f(p->proj, 2, 2, -1, -1);
      for (auto& [name, loc, n] : p->params) {
        auto it = values.find(name);
        if (it == values.end() || loc < 0) continue;
        const float* fv = it->second.data();
        if (n == 1) glUniform1fv(loc, 1, fv);
        else if (n == 2) glUniform2fv(loc, 1, fv);
        else if (n == 3) glUniform3fv(loc, 1, fv);
        else glUniform4fv(loc, 1, fv);
      }
      if (p->texel >= 0) glUniform2f(p->texel, 1.0f / src->width, 1.0f / src->height);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, src->id);
      Vertex q[4] = {{0, 0, 0, 0, 1, 1, 1, 1}, {1, 0, 1, 0, 1, 1, 1, 1},
                     {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 0, 1, 1, 1, 1, 1}};
      const uint16_t qi[6] = {0, 1, 2, 0, 2, 3};
      glBindBuffer(GL_ARRAY_BUFFER, vbo_);
      glBufferData(GL_ARRAY_BUFFER, sizeof q, q, GL_STREAM_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof qi, qi, GL_STREAM_DRAW);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(2 * sizeof(float)));
      glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(4 * sizeof(float)));
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
      ++stats_.draw_calls;
      src = rt->texture.get();
      last = rt;
      if (keep) kept->ready = true;
    }
    bind_framebuffer();
    glEnable(GL_BLEND);
    if (last) {
      Paint fin = paint;
      fin.texture = last->texture.get();
      fin.repeat = false;
      // Built by hand rather than through batch_for, which joins only batches of pass 0.
      Batch fb;
      fb.texture = fin.texture;
      fb.blend = paint.blend;
      fb.effect = def;
      fb.pass = def->passes.size() - 1;
      fb.values = values;
      if (!cur_.masks.empty()) {
        fb.mask_hold = cur_.masks.back().texture;
        fb.mask = fb.mask_hold.get();
      }
      append(open_pending(std::move(fb)), v, nv, idx, ni);
      flush();
      return;
    }
  }
  std::map<std::string, std::vector<float>> values;
  if (def) values = effects().values(*def, paint.params);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = 0; i < nv; ++i) {
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  GLenum wrap = paint.repeat ? static_cast<GLenum>(GL_REPEAT) : static_cast<GLenum>(GL_CLAMP_TO_EDGE);
  // batch_for may move values into a new batch, so the map is not to be read after this call.
  Pending& to = batch_for(paint.texture, wrap, paint.blend, def, def ? &values : nullptr, x0, y0,
                          x1, y1, nv);
  // Marks where this shape starts: finish_append must touch only the new vertices of a shared
  // batch.
  size_t first = to.verts.size();
  append(to, v, nv, idx, ni);
  finish_append(to, first, !paint.texture && !def);
}

// Returns the batch to append to, its box already widened by the new shape, so the caller must
// append at once. An effect needs its values passed too. The batch keeps a bare pointer to the
// fill texture, which has to live until the next flush. Of nested masks only the innermost counts.
Renderer::Pending& Renderer::batch_for(const Texture* tex, GLenum wrap, BlendMode blend,
                                       const EffectDef* def,
                                       std::map<std::string, std::vector<float>>* values,
                                       float x0, float y0, float x1, float y1, size_t nv) {
  // Images packed in one atlas page are one texture to GL; a plain colour is the white texel of
  // the page being drawn (or of the first page), so shapes batch with images and texts.
  if (!tex && !def) {
    const Texture* last = pending_count_ ? pending_[pending_count_ - 1].batch.texture : nullptr;
    tex = last && last->white_u >= 0 ? last : textures_.first_page();
  }
  if (!tex) tex = white_.get();
  if (tex->page) tex = tex->page.get();
  const Mask* mask = cur_.masks.empty() ? nullptr : &cur_.masks.back();
  const Texture* mask_tex = mask ? mask->texture.get() : nullptr;
  // The oldest batch of the same state that nothing drawn since overlaps (a few back at most):
  // the oldest, so that what comes next of other states still finds its own batch before it.
  Pending* to = nullptr;
  // Walks back from the newest batch. A match is recorded before the overlap test, because a shape
  // may join a batch it overlaps: it lands after that batch's contents. Batches older than an
  // overlapping one are out of reach, as joining them would draw the shape beneath something it
  // should cover. With an image batch A and a newer effect batch B, an image joins A only if its
  // box misses B's.
  for (size_t k = 0; k < pending_count_ && k < 8; ++k) {
    Pending& p = pending_[pending_count_ - 1 - k];
    const Batch& b = p.batch;
    if (tex == b.texture && wrap == b.wrap && blend == b.blend && def == b.effect && b.pass == 0 &&
        b.mask == mask_tex && (!def || *values == b.values) && p.verts.size() + nv <= 65535)
      to = &p;
    if (p.x0 < x1 && x0 < p.x1 && p.y0 < y1 && y0 < p.y1) break;
  }
  if (!to) {
    Batch b;
    b.texture = tex;
    b.wrap = wrap;
    b.blend = blend;
    b.effect = def;
    if (values) b.values = std::move(*values);
    // The batch shares ownership of the mask, which may be popped and released before the flush.
    if (mask) {
      b.mask_hold = mask->texture;
      b.mask = mask_tex;
    }
    to = &open_pending(std::move(b));
  }
  to->x0 = std::min(to->x0, x0), to->x1 = std::max(to->x1, x1);
  to->y0 = std::min(to->y0, y0), to->y1 = std::max(to->y1, y1);
  return *to;
}

// Completes the vertices from index first on: a plain shape gets the uv of the page's white texel,
// and in a masked batch each new vertex gets one mask coordinate. Running it twice for the same
// vertices would put mask_uv out of step with verts.
void Renderer::finish_append(Pending& to, size_t first, bool plain) {
  const Texture* tex = to.batch.texture;
  if (plain && tex->white_u >= 0)
    for (size_t i = first; i < to.verts.size(); ++i)
      to.verts[i].u = tex->white_u, to.verts[i].v = tex->white_v;
  if (to.batch.mask) {
    const Affine& m = cur_.masks.back().to_uv;
    for (size_t i = first; i < to.verts.size(); ++i) {
      const Vertex& q = to.verts[i];
      to.mask_uv.push_back(m.apply(q.x, q.y));
    }
  }
}

// Copies a mesh into the batch, shifting its indices by the vertices already there: with 100
// present, index 2 becomes 102. Indices outside the mesh are left out.
void Renderer::append(Pending& to, const Vertex* v, size_t nv, const uint32_t* idx, size_t ni) {
  if (nv > 65535) return;  // one shape never needs this many; refuse rather than wrap indices
  size_t base = to.verts.size();
  to.verts.append(v, nv);
  for (size_t i = 0; i < ni; ++i) {
    if (idx[i] >= nv) continue;
    to.idx.push_back(static_cast<uint16_t>(base + idx[i]));
  }
  // A stray index drops its triangle's tail: keep whole triangles only.
  to.idx.truncate(to.idx.size() - (to.idx.size() % 3));
}

void Renderer::draw_quad(const Paint& p, const Pt c[4], const Pt uv[4], Color col) {
  if (p.effect.empty() && !p.repeat) return draw_quad(p.texture, p.blend, c, uv, col);
  Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].x = c[i].x;
    v[i].y = c[i].y;
    v[i].u = uv[i].x;
    v[i].v = uv[i].y;
    write_color(v[i], col);
  }
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  draw(p, v, 4, idx, 6);
}

// Kept apart from drawing so that a caller can store the vertices and box and draw them again. box
// is min x, min y, max x, max y, the order batch_for expects.
void Renderer::make_quad(const Pt c[4], const Pt uv[4], Color col, Vertex v[4], float box[4]) {
  box[0] = std::min(std::min(c[0].x, c[1].x), std::min(c[2].x, c[3].x));
  box[1] = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
  box[2] = std::max(std::max(c[0].x, c[1].x), std::max(c[2].x, c[3].x));
  box[3] = std::max(std::max(c[0].y, c[1].y), std::max(c[2].y, c[3].y));
  float pr = col.r * col.a, pg = col.g * col.a, pb = col.b * col.a;
  for (int i = 0; i < 4; ++i) v[i] = {c[i].x, c[i].y, uv[i].x, uv[i].y, pr, pg, pb, col.a};
}

void Renderer::draw_quad(const Texture* texture, BlendMode blend, const Pt c[4], const Pt uv[4],
                         Color col) {
  Vertex v[4];
  float box[4];
  make_quad(c, uv, col, v, box);
  draw_quad(texture, blend, v, box);
}

// Takes vertices whose colours are premultiplied already, and a box that must really enclose them,
// since batch_for decides drawing order by it.
void Renderer::draw_quad(const Texture* texture, BlendMode blend, const Vertex v[4],
                         const float box[4]) {
  Pending& to =
      batch_for(texture, GL_CLAMP_TO_EDGE, blend, nullptr, nullptr, box[0], box[1], box[2], box[3], 4);
  // The four vertices and two triangles go straight into the batch.
  size_t first = to.verts.size();
  std::memcpy(static_cast<void*>(to.verts.extend(4)), v, 4 * sizeof(Vertex));
  uint16_t* ix = to.idx.extend(6);
  auto base = static_cast<uint16_t>(first);
  ix[0] = base, ix[1] = uint16_t(base + 1), ix[2] = uint16_t(base + 2);
  ix[3] = base, ix[4] = uint16_t(base + 2), ix[5] = uint16_t(base + 3);
  if (!texture || to.batch.mask) finish_append(to, first, !texture);
}

// Adds a prepared run of triangles and takes its input as given: each index must be below nv, ni a
// multiple of 3, and box must enclose the vertices. Unlike append, it drops no stray indices. Runs
// above 16384 vertices are ignored.
void Renderer::draw_run(const Texture* texture, bool repeat, BlendMode blend, const float box[4],
                        const Vertex* v, size_t nv, const uint16_t* idx, size_t ni) {
  if (nv == 0 || ni == 0 || nv > 16384) return;
  GLenum wrap = repeat ? static_cast<GLenum>(GL_REPEAT) : static_cast<GLenum>(GL_CLAMP_TO_EDGE);
  Pending& to = batch_for(texture, wrap, blend, nullptr, nullptr, box[0], box[1], box[2], box[3], nv);
  size_t first = to.verts.size();
  to.verts.append(v, nv);
  uint16_t* ix = to.idx.extend(ni);
  auto base = static_cast<uint16_t>(first);
  for (size_t i = 0; i < ni; ++i) ix[i] = static_cast<uint16_t>(base + idx[i]);
  if (!texture || to.batch.mask) finish_append(to, first, !texture);
}

// Gives the framebuffer pixel of a point, for the scissor. The screen counts rows from the bottom:
// with 1080 rows, scale 1 and no offset, y = 100 becomes 980. A target holds its top row first, so
// y is not flipped.
void Renderer::fb_point(Pt c, float& fx, float& fy) const {
  double s = target_scale_;
  if (cur_.target) {
    fx = static_cast<float>((c.x - cur_.x) * s);
    fy = static_cast<float>((c.y - cur_.y) * s);
  } else {
    fx = static_cast<float>(c.x * s + vp_.offset_x);
    fy = static_cast<float>(vp_.pixel_height - (c.y * s + vp_.offset_y));
  }
}

// Writes the shape to the stencil only. Pushing raises pixels that equal the current level by one,
// so a clip inside another covers just their common area; popping lowers pixels at level + 1. The
// caller must have flushed, or older batches would be drawn with colour writes off and change the
// stencil.
void Renderer::draw_stencil_quad(const Pt q[4], bool increment) {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_EQUAL, increment ? cur_.stencil_level : cur_.stencil_level + 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, increment ? GL_INCR : GL_DECR);
  // The clip shape itself is drawn unmasked: a mask shapes what is drawn, not the clip.
  auto masks = std::move(cur_.masks);
  cur_.masks.clear();
  Paint plain;
  Pt uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  draw_quad(plain, q, uv, {1, 1, 1, 1});
  flush();
  cur_.masks = std::move(masks);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Clips nest: each narrows the one before, and they are popped in reverse order. Flushing first
// keeps earlier shapes free of the new clip. An axis-aligned quad becomes a scissor box, which
// needs no draw; other quads go to the stencil.
void Renderer::push_clip(const Pt quad[4]) {
  flush();
  Clip clip;
  std::copy(quad, quad + 4, clip.quad);
  clip.prev_scissor_on = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, clip.prev_scissor);
  if (axis_aligned(quad)) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
      float fx, fy;
      fb_point(quad[i], fx, fy);
      x0 = std::min(x0, fx), x1 = std::max(x1, fx), y0 = std::min(y0, fy), y1 = std::max(y1, fy);
    }
    GLint r[4] = {static_cast<GLint>(std::lround(x0)), static_cast<GLint>(std::lround(y0)),
                  static_cast<GLint>(std::lround(x1)), static_cast<GLint>(std::lround(y1))};
    // Intersects with the box in force, whose last two numbers are a size: {100, 0, 200, 100} and
    // a new span of 50 to 250 leave x from 100 to min(250, 300) = 250. Boxes that do not meet end
    // with a size of 0, which draws nothing.
    if (clip.prev_scissor_on) {
      r[0] = std::max(r[0], clip.prev_scissor[0]);
      r[1] = std::max(r[1], clip.prev_scissor[1]);
      r[2] = std::min(r[2], clip.prev_scissor[0] + clip.prev_scissor[2]);
      r[3] = std::min(r[3], clip.prev_scissor[1] + clip.prev_scissor[3]);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(r[0], r[1], std::max(0, r[2] - r[0]), std::max(0, r[3] - r[1]));
  } else {
    clip.stencil = true;
    glEnable(GL_STENCIL_TEST);
    draw_stencil_quad(quad, true);
    ++cur_.stencil_level;
    glStencilFunc(GL_EQUAL, cur_.stencil_level, 0xFF);
  }
  cur_.clips.push_back(clip);
}

void Renderer::pop_clip() {
  if (cur_.clips.empty()) return;
  flush();
  Clip clip = cur_.clips.back();
  cur_.clips.pop_back();
  if (clip.stencil) {
    // Lowered first, since draw_stencil_quad looks for pixels at level + 1 when it takes a clip
    // away.
    --cur_.stencil_level;
    draw_stencil_quad(clip.quad, false);
    glStencilFunc(GL_EQUAL, cur_.stencil_level, 0xFF);
    if (cur_.stencil_level == 0) glDisable(GL_STENCIL_TEST);
  }
  if (clip.prev_scissor_on) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(clip.prev_scissor[0], clip.prev_scissor[1], clip.prev_scissor[2],
              clip.prev_scissor[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

// A batch keeps the mask it was drawn under: masks change what later draws batch with, not what
// is batched already.
void Renderer::push_mask(TexturePtr mask, const Affine& to_uv) {
  // A null mask pushes nothing, so it must not be matched by a pop_mask, which would remove an
  // outer mask.
  if (!mask) return;
  cur_.masks.push_back({std::move(mask), to_uv});
}

void Renderer::pop_mask() {
  if (cur_.masks.empty()) return;
  cur_.masks.pop_back();
}

// Returns null for sizes outside 1 to 4096 or when the driver refuses the framebuffer. The current
// level's framebuffer is bound again before the outcome is judged.
std::unique_ptr<RenderTarget> Renderer::make_target(int w, int h) {
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
  auto t = std::make_unique<RenderTarget>();
  // Set before the GL objects are made, so that the destructor deletes them if the target is
  // refused.
  t->context = context_;
  t->width = w;
  t->height = h;
  // Every use clears it first (push_target) or covers it whole (effect passes).
  t->texture = make_blank_texture(w, h, "target");
  glGenFramebuffers(1, &t->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture->id, 0);
  glGenRenderbuffers(1, &t->stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, t->stencil);
  if (gl_major_ >= 3) {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              t->stencil);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->stencil);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  bind_framebuffer();
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log_line("RENDER: an off-screen target of " + std::to_string(w) + "x" + std::to_string(h) +
             " is refused by the driver");
    return nullptr;
  }
  return t;
}

// Finds or makes the entry for this source, wrap mode and effect. Other values or another registry
// version clear ready but leave the target, so the passes run again into the same texture. The
// source is matched by its serial, not its address. Use the reference before the next call.
Renderer::KeptPasses& Renderer::kept_passes(const Texture& src, const EffectDef* def,
                                            const std::map<std::string, std::vector<float>>& values) {
  unsigned version = effects().version();
  auto it = std::find_if(kept_passes_.begin(), kept_passes_.end(), [&](const KeptPasses& k) {
    return k.source == src.serial && k.effect == def && k.wrap == src.wrap;
  });
  if (it == kept_passes_.end()) {
    kept_passes_.push_back({src.serial, src.wrap, def});
    it = std::prev(kept_passes_.end());
  }
  if (it->version != version || it->values != values) {
    it->ready = false;
    it->version = version;
    it->values = values;
  }
  it->last_frame = frame_;
  return *it;
}

// One target per slot, replaced when the size changes; null when it can't be made, and draw then
// stops its chain of passes.
RenderTarget* Renderer::pass_target(int w, int h, size_t slot) {
  if (pass_targets_.size() <= slot) pass_targets_.resize(slot + 1);
  auto& t = pass_targets_[slot];
  if (!t || t->width != w || t->height != h) t = make_target(w, h);
  return t.get();
}

void Renderer::bind_framebuffer() {
  if (cur_.target) {
    glBindFramebuffer(GL_FRAMEBUFFER, cur_.target->fbo);
    glViewport(0, 0, cur_.target->width, cur_.target->height);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, vp_.pixel_width, vp_.pixel_height);
  }
  // Clips of this level stay as they were set; re-apply the innermost scissor and stencil.
  bool scissor = false;
  for (auto it = cur_.clips.rbegin(); it != cur_.clips.rend(); ++it) {
    if (!it->stencil) {
      scissor = true;
      break;
    }
  }
  // Only switches the scissor test on or off. The box itself is not set here, so code that changed
  // it must restore it, as pop_target does.
  if (scissor)
    glEnable(GL_SCISSOR_TEST);
  else
    glDisable(GL_SCISSOR_TEST);
  if (cur_.stencil_level > 0) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, cur_.stencil_level, 0xFF);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
}

// Starts a fresh level that draws into t, which must live until pop_target. The point (x, y) falls
// on the target's first pixel, and outer clips and masks do not reach inside. The flush has to
// come before cur_ and target_scale_ change, since the projection is read from them.
void Renderer::push_target(RenderTarget& t, double x, double y, double scale, Color clear) {
  flush();
  // Scissor state of the outer level is kept by value so that pop restores it.
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  Clip saved;
  saved.prev_scissor_on = glIsEnabled(GL_SCISSOR_TEST);
  std::copy(box, box + 4, saved.prev_scissor);
  cur_.clips.push_back(saved);  // a marker, popped by pop_target
  target_stack_.push_back(std::move(cur_));
  cur_ = {};
  cur_.target = &t;
  cur_.x = x;
  cur_.y = y;
  cur_.scale = scale;
  target_scale_ = scale;
  ++stats_.target_switches;
  bind_framebuffer();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
  glClearStencil(0);
  glStencilMask(0xFF);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::pop_target() {
  if (target_stack_.empty()) return;
  flush();
  cur_ = std::move(target_stack_.back());
  target_stack_.pop_back();
  // The marker push_target left as the outer level's last clip. It is taken off before
  // bind_framebuffer looks at the clips, which would count it as a scissor clip.
  Clip saved = cur_.clips.back();
  cur_.clips.pop_back();
  target_scale_ = cur_.target ? cur_.scale : vp_.scale;
  ++stats_.target_switches;
  bind_framebuffer();
  if (saved.prev_scissor_on) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(saved.prev_scissor[0], saved.prev_scissor[1], saved.prev_scissor[2],
              saved.prev_scissor[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

// Reads the current target or the screen, with rows top first and straight alpha. The rectangle is
// clamped to it, and nullopt comes back when nothing is left.
std::optional<Pixels> Renderer::read_pixels(int x, int y, int w, int h) {
  flush();
  int fw = cur_.target ? cur_.target->width : vp_.pixel_width;
  int fh = cur_.target ? cur_.target->height : vp_.pixel_height;
  x = std::clamp(x, 0, fw);
  y = std::clamp(y, 0, fh);
  w = std::clamp(w, 0, fw - x);
  h = std::clamp(h, 0, fh - y);
  if (w == 0 || h == 0) return std::nullopt;
  Pixels p;
  p.width = w;
  p.height = h;
  p.rgba.resize(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The screen's rows run bottom first; a target's rows already run top first.
  int gy = cur_.target ? y : fh - y - h;
  // On a screen 100 rows high, y = 10 and h = 20 read from row 70 up.
  glReadPixels(x, gy, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  if (!cur_.target) {
    size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int r = 0; r < h / 2; ++r) {
      std::memcpy(tmp.data(), &p.rgba[r * row], row);
      std::memcpy(&p.rgba[r * row], &p.rgba[(h - 1 - r) * row], row);
      std::memcpy(&p.rgba[(h - 1 - r) * row], tmp.data(), row);
    }
  }
  // Back to straight alpha.
  for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
    // Rounded division: a channel of 64 at alpha 128 gives (16320 + 64) / 128 = 128. The limit of
    // 255 catches channels above their alpha, which additive blending can leave behind.
    unsigned a = p.rgba[i + 3];
    if (a == 0 || a == 255) continue;
    for (int k = 0; k < 3; ++k)
      p.rgba[i + k] = static_cast<uint8_t>(std::min(255u, (p.rgba[i + k] * 255u + a / 2) / a));
  }
  return p;
}

// The scale is part of the key, so a text drawn at another scale gets a texture of its own. The
// floor of 0.25 has to match the one in text(), which renders at that scale.
std::string Renderer::text_key(const std::string& s, const TextStyle& style) const {
  double scale = std::max(0.25, target_scale_);
  char buf[160];
  std::snprintf(buf, sizeof buf, "|%s|%.3f|%.3f|%d|%.3f|", style.font.c_str(), style.size,
                style.wrap_width, static_cast<int>(style.align), scale);
  return buf + s;
}

std::optional<Renderer::TextImage> Renderer::text(const std::string& s, const TextStyle& style) {
  return text(text_key(s, style), s, style);
}

std::optional<Renderer::TextImage> Renderer::text(const std::string& key, const std::string& s,
                                                  const TextStyle& style, TexturePtr& hold) {
  // hold shares ownership, so the texture can outlive its cache entry while the caller keeps the
  // image.
  auto img = text(key, s, style);
  auto it = img ? texts_.find(key) : texts_.end();
  hold = it != texts_.end() ? it->second.texture : nullptr;
  if (!hold) return std::nullopt;
  return img;
}

// Renders a text once and then serves it from texts_. The key must come from text_key at the
// current target scale, since a hit returns without looking at s or style. A failed render is
// stored as well, as an entry without a texture, and is not tried again until the entry has gone
// unused and been dropped.
std::optional<Renderer::TextImage> Renderer::text(const std::string& key, const std::string& s,
                                                  const TextStyle& style) {
  double scale = std::max(0.25, target_scale_);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.last_frame = frame_;
    if (!it->second.image.texture) return std::nullopt;
    return it->second.image;
  }
  TextEntry e;
  e.last_frame = frame_;
  SDL_Surface* surf = render_text_surface(s, style, scale);
  if (surf) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    if (c) {
      std::vector<uint8_t> px(static_cast<size_t>(c->w) * c->h * 4);
      SDL_LockSurface(c);
      for (int y = 0; y < c->h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * c->w * 4,
                    static_cast<uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                    static_cast<size_t>(c->w) * 4);
      SDL_UnlockSurface(c);
      // Glyphs are white: premultiplied, their colour is their coverage.
      for (size_t i = 0; i + 3 < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = px[i + 3];
      // Back to canvas units: 300 pixels rendered at scale 2 count as 150.
      e.image.width = c->w / scale;
      e.image.height = c->h / scale;
      // Texts share the atlas pages of images, so that both batch together.
      e.texture = textures_.pack_pixels(c->w, c->h, px.data(), true, false, "text");
      if (e.texture) {
        e.image.u0 = e.texture->u0, e.image.v0 = e.texture->v0;
        e.image.u1 = e.texture->u1, e.image.v1 = e.texture->v1;
      } else {
        e.texture = make_texture(c->w, c->h, px.data(), true, "text");
      }
      e.image.texture = e.texture.get();
      SDL_FreeSurface(c);
    }
    SDL_FreeSurface(surf);
  }
  auto& slot = texts_[key];
  slot = std::move(e);
  if (!slot.image.texture) return std::nullopt;
  return slot.image;
}

// Holds the outer stops beyond their positions and blends straight-alpha colours linearly between:
// stops at 0.2 and 0.6 with t = 0.3 give f = 0.25. No stops give white. The stable sort keeps two
// stops at one position in their given order, which makes a hard edge: the first ends the blend
// below, the second starts the one above.
Color Renderer::gradient_color(const std::vector<GradientStop>& stops, double t) {
  if (stops.empty()) return {1, 1, 1, 1};
  std::vector<GradientStop> s = stops;
  std::stable_sort(s.begin(), s.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
  if (t <= s.front().position) return s.front().color;
  if (t >= s.back().position) return s.back().color;
  for (size_t i = 1; i < s.size(); ++i) {
    if (t <= s[i].position) {
      const auto& a = s[i - 1];
      const auto& b = s[i];
      double span = b.position - a.position;
      float f = span > 0 ? static_cast<float>((t - a.position) / span) : 1.0f;
      return {a.color.r + (b.color.r - a.color.r) * f, a.color.g + (b.color.g - a.color.g) * f,
              a.color.b + (b.color.b - a.color.b) * f, a.color.a + (b.color.a - a.color.a) * f};
    }
  }
  return s.back().color;
}

namespace {
// Values are rounded to four decimals, so nearly equal gradients share a texture. kind keeps
// linear and radial ones apart in the one map.
std::string stops_key(const char* kind, const std::vector<GradientStop>& stops) {
  std::string key = kind;
  char buf[96];
  for (const auto& s : stops) {
    std::snprintf(buf, sizeof buf, "|%.4f,%.4f,%.4f,%.4f@%.4f", s.color.r, s.color.g, s.color.b,
                  s.color.a, s.position);
    key += buf;
  }
  return key;
}
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
}  // namespace

TexturePtr Renderer::linear_gradient(const std::vector<GradientStop>& stops) {
  std::string key = stops_key("linear", stops);
  auto it = gradients_.find(key);
  if (it != gradients_.end()) {
    it->second.last_frame = frame_;
    return it->second.texture;
  }
  constexpr int n = 256;
  std::vector<uint8_t> px(n * 4);
  for (int i = 0; i < n; ++i) {
    Color c = gradient_color(stops, (i + 0.5) / n);
    px[i * 4] = to8(c.r), px[i * 4 + 1] = to8(c.g), px[i * 4 + 2] = to8(c.b), px[i * 4 + 3] = to8(c.a);
  }
  // The pixels have straight alpha, hence false here where premultiplied ones, as in text(), pass
  // true.
  auto t = make_texture(n, 1, px.data(), false, key);
  gradients_[key] = TextEntry{t, frame_, {}};
  return t;
}

TexturePtr Renderer::radial_gradient(const std::vector<GradientStop>& stops) {
  std::string key = stops_key("radial", stops);
  auto it = gradients_.find(key);
  if (it != gradients_.end()) {
    it->second.last_frame = frame_;
    return it->second.texture;
  }
  constexpr int n = 128;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // The distance from the centre is doubled below, so that it reaches 1 halfway along each
      // side. In the corners it passes 1, up to about 1.4, and gradient_color holds the last stop.
      double dx = (x + 0.5) / n - 0.5, dy = (y + 0.5) / n - 0.5;
      Color c = gradient_color(stops, std::sqrt(dx * dx + dy * dy) * 2);
      uint8_t* p = &px[(y * n + x) * 4];
      p[0] = to8(c.r), p[1] = to8(c.g), p[2] = to8(c.b), p[3] = to8(c.a);
    }
  }
  auto t = make_texture(n, n, px.data(), false, key);
  gradients_[key] = TextEntry{t, frame_, {}};
  return t;
}

}  // namespace engine::render
