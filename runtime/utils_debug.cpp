// The developers' tools that draw over the game: placeholder banner, grid and frame, memory
// meters, screenshot strip, coordinate read-out, polygon recorder, text trimming, timer dumps.
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "runtime/fps.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::utils {
namespace {

using engine::display::new_line;
using engine::display::new_rect;
using engine::display::new_text;

// Draws developer aids over the stage and writes figures to the log. What has to outlive a single
// call sits in one DebugTools record held by the engine: handles of shown objects, ids of frame
// listeners, memory peaks and the screenshot count. Showing the banner or the memory bar again
// first takes the earlier one down through that record. The memory line and the memory bar both
// read through measure(), so they share their peaks. The coordinate read-out and the polygon
// recorder instead keep their progress in shared records captured by their touch listeners.
constexpr double kW = 480, kH = 320;

// Shown objects are kept as handles, so code here asks a handle for its object and tests the
// answer before using it; the object may have left the stage since.
struct DebugTools {
  engine::Handle<engine::DisplayObject> ad;
  engine::TouchFn ad_touch_listener;
  engine::Handle<engine::Text> coord_name, coord_x, coord_y;
  // The highs start at 0 so that the first reading replaces them. Nothing resets them, so hiding
  // and showing the meters again keeps the earlier peak.
  double mem_high = 0, mem_low = 100, tex_high = 0, tex_low = 100;
  engine::ListenerId monitor;
  engine::Handle<engine::Group> mem_bar;
  engine::ListenerId mem_update;
  bool mem_running = false;
  int screenshot_counter = 1;
};
DebugTools& tools() { return engine::engine().service<DebugTools>(); }

engine::TextStyle bold(double size) {
  engine::TextStyle st;
  st.font = "native.systemFontBold";
  st.size = size;
  return st;
}

// ax and ay choose which point of the text lies at x, y: 0, 0 is its top left corner and 1, 0 its
// top right. The position is set once more after the anchor so that it refers to the chosen point.
std::shared_ptr<engine::Text> label(engine::Group* parent, const std::string& text, double x,
                                    double y, double ax, double ay, double size,
                                    std::array<double, 3> rgb) {
  auto t = new_text(parent, text, x, y, bold(size));
  t->set_anchor(ax, ay);
  t->set_position(x, y);
  t->set_fill_color(rgb[0], rgb[1], rgb[2]);
  return t;
}

// Keeps trailing zeros, unlike text_form: 1.5 with 2 decimals gives "1.50", so a figure renewed
// every frame keeps its number of decimals.
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

struct MemFigures {
  double mem = 0, tex = 0;
};
// Takes one reading in decimal megabytes and moves the shared peaks along with it. Process memory
// counts 1000 bytes to the kilobyte and textures 1024: 52300 kB of process memory gives 52.3,
// 10000 kB of textures gives 10.24.
MemFigures measure() {
  auto m = engine::device::memory();
  MemFigures f{m.process_kb / 1000.0, m.texture_kb * 1024.0 / 1000000.0};
  auto& t = tools();
  t.mem_high = std::max(t.mem_high, f.mem);
  t.mem_low = std::min(t.mem_low, f.mem);
  t.tex_high = std::max(t.tex_high, f.tex);
  t.tex_low = std::min(t.tex_low, f.tex);
  return f;
}

}  // namespace

// ---- placeholder banner ----------------------------------------------------------------------

void removeSimulateAds() {
  auto& t = tools();
  if (auto ad = t.ad.get()) ad->remove_self();
  t.ad.reset();
  t.ad_touch_listener = nullptr;
}

void simulateAds(engine::TouchFn touch_listener, bool plain) {
  // Runs before the settings are tested, so a call made after one of them was switched off still
  // clears the old banner, and repeated calls cannot stack two.
  removeSimulateAds();
  if (!setting_true("simulateAds") || !setting_true("showAds")) return;
  const double top = globals().screenOriginY;
  std::shared_ptr<engine::DisplayObject> ad;
  if (plain) {
    // A rectangle is placed by its centre, so top + 25 with a height of 50 starts exactly at the
    // screen's top edge: with an origin of -20 it covers -20 to 30.
    auto r = new_rect(nullptr, kW / 2, top + 25, state().actual_width, 50);
    r->set_fill_color(0, 0, 0);
    ad = r;
  } else {
    ad = engine::display::new_image(nullptr, "mivoka_banner-vertical.png", 360, 50);
    ad->set_position(kW / 2, top + 25);
  }
  ad->name = "simulated_ad";
  if (touch_listener) {
    // The banner gets its copy before the listener is moved into the record; in the other order it
    // would be handed an emptied function.
    ad->add_touch_listener(touch_listener);
    tools().ad_touch_listener = std::move(touch_listener);
  }
  tools().ad = ad;
}

engine::Handle<engine::DisplayObject> simulated_ad() { return tools().ad; }

// ---- grid and frame --------------------------------------------------------------------------

void grid(double x_step, double y_step) {
  // A zero step would pile the lines on one spot and a negative one would walk away from the far
  // edge, in both cases until the cap of 100 ends the loop.
  if (x_step <= 0) x_step = 20;
  if (y_step <= 0) y_step = 20;
  const double ox = globals().screenOriginX, oy = globals().screenOriginY;
  // The margins count as equal on both sides: an origin of -40 puts the right edge at 520.
  const double right = kW - ox, bottom = kH - oy;
  auto colour = [](engine::DisplayObject& l, bool axis) {
    if (axis)
      l.set_stroke_color(1, 0, 0, 1);
    else
      l.set_stroke_color(1, 1, 1, 0.5);
    l.set_stroke_width(1);
  };
  int n = 0;
  // The cap of 100 lines a direction bounds the number of display objects when the step is tiny.
  for (double x = ox; x <= right && n < 100; x += x_step, ++n) {
    auto l = new_line(nullptr, {{x, oy}, {x, bottom}});
    // Only lines that land exactly on an edge or the middle of the design area turn red. From an
    // origin of -40 in steps of 20 those are 0, 240 and 480; from -44 the lines fall on -4, 16 and
    // so on, and none is red.
    colour(*l, x == 0 || x == kW || x == kW / 2);
    label(nullptr, text_form(x), x + 1, oy, 0, 0, 6, {1, 0, 0});
  }
  n = 0;
  for (double y = oy; y <= bottom && n < 100; y += y_step, ++n) {
    auto l = new_line(nullptr, {{ox + 1, y}, {right, y}});
    colour(*l, y == 0 || y == kH || y == kH / 2);
    // The vertical anchor of 1 sets the number on top of its line instead of across it.
    label(nullptr, text_form(y), ox, y, 0, 1, 6, {1, 0, 0});
  }
}

void safe_frame() {
  auto r = new_rect(nullptr, kW / 2, kH / 2, kW, kH);
  // Without a fill the game stays visible inside the frame.
  r->set_fill(engine::Paint::none());
  r->set_stroke_color(0, 0, 1);
  r->set_stroke_width(1);
  r->name = "safe_frame";
}

// ---- memory meters ---------------------------------------------------------------------------

std::string memUsage(const std::string& prefix) {
  // Must come before the peaks are read, so that "high" already includes this reading and is never
  // below the current figure.
  auto f = measure();
  auto& t = tools();
  std::string line = "| MEM: " + fixed(f.mem, 8) + " - high: " + fixed(t.mem_high, 8) +
                     " | TEX: " + fixed(f.tex, 6) + " - high: " + fixed(t.tex_high, 6) + " |";
  line = prefix + line;
  engine::log_line(line);
  return line;
}

void monitorMem(bool stop) {
  auto& t = tools();
  // Dropping the earlier listener first keeps it to one memory line a frame, however often this is
  // called.
  engine::engine().frames().remove(t.monitor);
  t.monitor = {};
  if (stop) return;
  t.monitor = engine::engine().frames().add([](const engine::FrameEvent&) { memUsage(""); },
                                            nullptr, "monitorMem");
}

void displayMemUsage(bool hide) {
  auto& t = tools();
  // Everything from an earlier call goes first, for showing as well as hiding; otherwise a second
  // call would leave the old bar on screen and its listener running.
  if (auto bar = t.mem_bar.get()) bar->remove_self();
  t.mem_bar.reset();
  engine::engine().frames().remove(t.mem_update);
  t.mem_update = {};
  t.mem_running = false;
  if (hide) return;
  const double ox = globals().screenOriginX, oy = globals().screenOriginY;
  auto bar = engine::display::new_group(nullptr);
  bar->name = "mem_bar";
  auto box = new_rect(bar.get(), ox + state().actual_width / 2, oy + 13, state().actual_width, 26);
  box->set_fill_color(0, 0, 0, 0.5);
  const std::array<double, 3> green{0, 1, 0};
  label(bar.get(), "MEM: ", ox + 3, oy + 2, 0, 0, 8, green);
  label(bar.get(), "TEX: ", ox + 4, oy + 12, 0, 0, 8, green);
  label(bar.get(), "high: ", ox + 100, oy + 2, 0, 0, 8, green);
  label(bar.get(), "high: ", ox + 100, oy + 12, 0, 0, 8, green);
  // The four figures are anchored at their right edge, so a longer number grows to the left,
  // towards its caption, and the columns to the right stay put.
  auto mem = label(bar.get(), "", ox + 90, oy + 2, 1, 0, 8, green);
  auto tex = label(bar.get(), "", ox + 90, oy + 12, 1, 0, 8, green);
  auto mem_high = label(bar.get(), "", ox + 190, oy + 2, 1, 0, 8, green);
  auto tex_high = label(bar.get(), "", ox + 190, oy + 12, 1, 0, 8, green);
  auto& meter = fps::PerformanceOutput::new_();
  // Once inserted, the frame meter is placed relative to the bar and leaves the screen together
  // with it.
  if (auto g = meter.group().get()) {
    bar->insert(g);
    g->set_position(ox + 230, oy + 2);
  }
  // The listener captures handles rather than the texts themselves, so it does not keep them
  // alive, and it skips a text that is gone.
  engine::Handle<engine::Text> hm = mem, ht = tex, hmh = mem_high, hth = tex_high;
  t.mem_update = engine::engine().frames().add(
      [hm, ht, hmh, hth](const engine::FrameEvent&) {
        auto f = measure();
        auto& tl = tools();
        if (auto x = hm.get()) x->set_text(fixed(f.mem, 8));
        if (auto x = ht.get()) x->set_text(fixed(f.tex, 8));
        if (auto x = hmh.get()) x->set_text(fixed(tl.mem_high, 8));
        if (auto x = hth.get()) x->set_text(fixed(tl.tex_high, 8));
      },
      nullptr, "displayMemUsage");
  t.mem_bar = bar;
  t.mem_running = true;
}

bool mem_running() { return tools().mem_running; }

// ---- screenshot strip ------------------------------------------------------------------------

void screenshotButton(int mode) {
  if (mode < 1 || mode > 3) mode = 1;
  const double oy = globals().screenOriginY;
  auto strip = new_rect(nullptr, kW / 2, oy + 25, state().actual_width, 50);
  // Barely above zero: the strip cannot be seen but is still drawn, unlike the polygon recorder's
  // catcher, which has alpha 0 and must ask for touches explicitly.
  strip->set_alpha(0.01);
  strip->name = "screenshot_strip";
  strip->add_touch_listener([mode](const engine::TouchEvent& e) {
    // One picture per touch; the later phases are consumed so that they do not reach what lies
    // below the strip.
    if (e.phase != engine::TouchPhase::Began) return true;
    auto& t = tools();
    const std::string name = "shots_android_" + std::to_string(t.screenshot_counter) + ".jpg";
    engine::log_line("taking screenshot: " + name);
    // Either capture call yields the path of a finished picture or nothing. A picture is then
    // moved under its numbered name in the documents folder; without one the move is skipped.
    std::optional<std::filesystem::path> shot;
    if (mode == 1) {
      shot = engine::device::capture_screen();
    } else {
      // The current scene's view lies in the scenes' layer; the whole stage is its root.
      std::shared_ptr<engine::DisplayObject> what =
          mode == 2 ? engine::stage().scenes_layer_ptr() : engine::stage().root_ptr();
      shot = engine::device::save_object(std::any(what), name);
    }
    if (shot) {
      auto dest = engine::files::path_in(Base::Documents, name);
      if (dest) engine::files::rename_file(*shot, *dest);
    }
    // Counts attempts, not pictures: a failed capture uses up its number too.
    ++t.screenshot_counter;
    return true;
  });
}

// ---- coordinate read-out ---------------------------------------------------------------------

bool show_coords(const std::shared_ptr<engine::DisplayObject>& object, double x_offset,
                 double y_offset) {
  if (!setting_true("debug") || !object) return false;
  // The offsets live on the object and are read again at each touch, so changing them later takes
  // effect without a new listener. They shift only the figures shown, not the object.
  object->data["debug_move_x_offset"] = x_offset;
  object->data["debug_move_y_offset"] = y_offset;
  // The object owns the listener, so a shared pointer captured in it would form a cycle and the
  // object would never be freed.
  engine::Handle<engine::DisplayObject> handle = object;
  struct Drag {
    bool focused = false;
    int64_t id = 0;
    double grab_x = 0, grab_y = 0;
  };
  auto drag = std::make_shared<Drag>();
  object->add_touch_listener([handle, drag](const engine::TouchEvent& e) {
    auto obj = handle.get();
    if (!obj) return false;
    auto& t = tools();
    const double dx = obj->data.value("debug_move_x_offset", 0.0);
    const double dy = obj->data.value("debug_move_y_offset", 0.0);
    auto renew = [&] {
      if (auto x = t.coord_x.get()) x->set_text("x: " + text_form(obj->x() + dx));
      if (auto y = t.coord_y.get()) y->set_text("y: " + text_form(obj->y() + dy));
    };
    if (e.phase == engine::TouchPhase::Began) {
      drag->focused = true;
      drag->id = e.id;
      // Remembers where inside the object the finger landed, so it does not jump to the finger.
      // Grabbed at 110 while its x is 100, the difference is 10, and a move to 150 puts it at 140.
      drag->grab_x = e.x - obj->x();
      drag->grab_y = e.y - obj->y();
      // The three read-out texts are shared by all draggable objects; a new touch replaces those
      // of the object touched before.
      for (auto* h : {&t.coord_name, &t.coord_x, &t.coord_y})
        if (auto o = h->get()) o->remove_self();
      t.coord_name = label(nullptr, "id: " + obj->id, 300, 50, 0.5, 0.5, 8, {1, 0, 0});
      t.coord_x = label(nullptr, "", 300, 60, 0.5, 0.5, 8, {1, 0, 0});
      t.coord_y = label(nullptr, "", 300, 70, 0.5, 0.5, 8, {1, 0, 0});
      renew();
      return true;
    }
    // Follows only the finger that began the drag; other fingers and touches that began elsewhere
    // are passed on.
    if (!drag->focused || e.id != drag->id) return false;
    if (e.phase == engine::TouchPhase::Moved) {
      obj->set_position(e.x - drag->grab_x, e.y - drag->grab_y);
      renew();
      return false;
    }
    // Any phase other than Began and Moved ends the drag, so a cancelled touch cannot leave the
    // object focused.
    drag->focused = false;
    engine::log_line("coords: x = " + text_form(obj->x()) + ", y = " + text_form(obj->y()));
    renew();
    return true;
  });
  return true;
}

// ---- outlines and the polygon recorder -------------------------------------------------------

std::shared_ptr<engine::Line> draw_outline(const json& flat) {
  std::vector<engine::Vec2> points;
  if (flat.is_array())
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
      if (flat[i].is_number() && flat[i + 1].is_number())
        points.push_back({flat[i].get<double>(), flat[i + 1].get<double>()});
  if (points.empty()) return nullptr;
  auto l = new_line(nullptr, points);
  l->set_stroke_color(1, 1, 1);
  l->set_stroke_width(1);
  return l;
}

void create_polygon(const PolygonRecorder& opts) {
  struct Recording {
    json points = json::array();
    engine::Handle<engine::Line> line;
  };
  // Shared because the listener outlives this call; it is what carries the points from one tap to
  // the next.
  auto rec = std::make_shared<Recording>();
  const double ox = globals().screenOriginX, oy = globals().screenOriginY;
  auto catcher = new_rect(nullptr, ox + state().actual_width / 2, oy + state().actual_height / 2,
                          state().actual_width, state().actual_height);
  catcher->set_alpha(0);
  // A fully transparent object would otherwise receive no touches.
  catcher->set_hit_testable(true);
  catcher->name = "polygon_recorder";
  catcher->add_touch_listener([rec, opts](const engine::TouchEvent& e) {
    // A point is recorded when the finger lifts, so a drag across the screen adds just its end
    // point.
    if (e.phase != engine::TouchPhase::Ended) return true;
    double x = e.x, y = e.y;
    auto group = opts.group.get();
    if (group)
      if (auto local = group->content_to_local(e.x, e.y)) {
        // With a group the points are kept in its own coordinates, so the outline fits objects
        // inside it even if it is moved or scaled. Without one, or when the conversion gives
        // nothing, they stay in content coordinates.
        x = local->x;
        y = local->y;
      }
    rec->points.push_back({{"x", x}, {"y", y}});
    const size_t n = rec->points.size();
    // A line needs two points, so the first tap draws nothing, the second creates the line and
    // later ones extend it.
    if (n == 2) {
      std::vector<engine::Vec2> pts;
      for (auto& p : rec->points) pts.push_back({p["x"].get<double>(), p["y"].get<double>()});
      auto l = new_line(group.get(), pts);
      l->set_stroke_color(opts.color[0], opts.color[1], opts.color[2]);
      l->set_stroke_width(1);
      rec->line = l;
    } else if (n > 2) {
      if (auto l = rec->line.get()) l->append({{x, y}});
    }
    if (opts.terminal) print_r(rec->points);
    // The whole list is written again after each tap, so stopping at any moment leaves a complete
    // file: taps at 10, 20 and 30, 40 give [10, 20, 30, 40].
    if (!opts.filename.empty()) saveTable(polygon2outline(rec->points), opts.filename + ".json");
    return true;
  });
}

// ---- text trimming ---------------------------------------------------------------------------

void trim_new_text(engine::Text& text, double width, const std::string& suffix,
                   const std::string& align) {
  // The edges are taken before anything is cut; they are the fixed marks that each later placement
  // returns to.
  auto b = text.content_bounds();
  const double left = b.x_min, right = b.x_max, centre = (b.x_min + b.x_max) / 2;
  int dropped = 0;
  // Measures the text again and shifts it by the difference, so it works for any anchor. If the
  // centre was 100 and a cut left it at 95, x grows by 5. An unknown align counts as left.
  auto place = [&] {
    auto nb = text.content_bounds();
    double shift = 0;
    if (align == "center")
      shift = centre - (nb.x_min + nb.x_max) / 2;
    else if (align == "right")
      shift = right - nb.x_max;
    else
      shift = left - nb.x_min;
    text.set_x(text.x() + shift);
  };
  // Stops at the width, at an empty text or after 101 dropped characters, whichever comes first.
  while (text.content_width() > width && dropped < 101 && !text.text().empty()) {
    std::string s = text.text();
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a character goes as
    // a whole: for the two bytes C3 A9 the cut falls before C3.
    size_t end = s.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    text.set_text(s.substr(0, end));
    ++dropped;
    place();
  }
  if (dropped > 0) {
    text.set_text(text.text() + suffix);
    place();  // the suffix grows away from the kept edge
  }
}

// ---- timer dumps -----------------------------------------------------------------------------

void print_timers() {
  if (!setting_true("debug")) return;
  engine::log_line("-- TIMERS -----------------------------------");
  engine::log_line("timer count: " + std::to_string(engine::engine().timers().count()));
}

// Unlike print_timers, this prints whatever the `debug` setting says. The number in brackets is
// the place in the list, counted from 1; the one after # is the timer's own id.
void list_timers() {
  const std::string dashes(41, '-');
  engine::log_line(dashes);
  engine::log_line("-- TIMER LIST ---------------------------");
  engine::log_line(dashes);
  const auto timers = engine::engine().timers().list();
  for (size_t i = 0; i < timers.size(); ++i) {
    const auto& t = timers[i];
    engine::log_line("[" + std::to_string(i + 1) + "] timer #" + std::to_string(t.id));
    const std::pair<const char*, std::string> fields[] = {
        {"label", t.label},
        {"tag", t.tag},
        {"delay", text_form(t.delay_ms)},
        {"remaining", text_form(t.remaining_ms)},
        {"iterations", std::to_string(t.iterations)},
        {"count", std::to_string(t.fired)},
        {"paused", t.paused ? "true" : "false"},
    };
    for (const auto& [key, value] : fields) engine::log_line(std::string(key) + ": " + value);
    engine::log_line(dashes);
  }
  engine::log_line(dashes);
}

}  // namespace runtime::utils
