/*
 * Runs each notice through a chain of timers and tweens: wait, grow, hold, fade, remove. show puts
 * one timer per copy into pending; when it fires, the copy leaves pending and make_notice adds a
 * Notice to live. Callbacks hold only weak pointers, so the live list is what keeps a Notice
 * alive, and destroy can end the chain at any stage. All of this state is one engine service.
 */
#include "runtime/osd.h"

#include <algorithm>
#include <list>
#include <map>

#include "engine/core/engine.h"

namespace runtime::osd {

namespace {

// One notice: its display object and the timer and tweens that drive it.
struct Notice {
  // Weak, because the object may vanish with its parent group; each step locks it again before
  // use.
  std::weak_ptr<engine::DisplayObject> obj;
  engine::Timer timer;
  engine::Tween rise, current;
};

struct State {
  bool made = false;
  std::list<std::shared_ptr<Notice>> live;
  std::map<uint64_t, engine::Timer> pending;
  uint64_t next = 0;
};

State& state() { return engine::engine().service<State>(); }

// Cancels the timer and both tweens before removing the object, so no later step of the chain runs
// on it.
void remove_notice(const std::shared_ptr<Notice>& n) {
  auto& e = engine::engine();
  e.timers().cancel(n->timer);
  e.tweens().cancel(n->rise);
  e.tweens().cancel(n->current);
  if (auto o = n->obj.lock()) o->remove_self();
  state().live.remove(n);
}

void make_notice(const Params& p) {
  engine::Group* parent = nullptr;
  std::shared_ptr<engine::Group> keep;
  if (p.group) {
    keep = p.group->lock();
    if (!keep || keep->is_removed()) return;
    parent = keep.get();
  }
  std::shared_ptr<engine::DisplayObject> obj;
  if (p.image) {
    obj = engine::display::new_image(parent, *p.image, p.width, p.height);
  } else {
    engine::TextStyle st;
    st.font = p.font.empty() ? kBoldFont : p.font;
    st.size = p.size;
    auto t = engine::display::new_text(parent, p.text, 0, 0, st);
    t->set_text_color(p.color[0], p.color[1], p.color[2], p.color[3]);
    obj = t;
  }
  obj->set_position(p.x, p.y);
  obj->set_scale(0.01, 0.01);
  // Hidden until the delay is over, yet already in the live list, so live_count includes it.
  obj->set_visible(false);
  auto n = std::make_shared<Notice>();
  n->obj = obj;
  state().live.push_back(n);
  std::weak_ptr<Notice> wn = n;
  n->timer = engine::engine().timers().after(p.delay, [wn, p] {
    auto n = wn.lock();
    auto o = n ? n->obj.lock() : nullptr;
    if (!o) return;
    auto& tw = engine::engine().tweens();
    o->set_visible(true);
    if (!p.fixed) {
      engine::TweenParams rise;
      rise.props = {{"y", p.y - p.distance}};
      // The rise lasts as long as growing, holding and fading together. With the defaults that is
      // 250 + 100 + 250 = 600, during which y goes from 100 to 50 if the notice starts at 100.
      rise.time = p.scalein_time + p.fadeout_delay + p.fadeout_time;
      n->rise = tw.to(o, rise);
    }
    engine::TweenParams grow;
    grow.props = {{"xScale", 1}, {"yScale", 1}};
    grow.time = p.scalein_time;
    grow.on_complete = [wn, p] {
      auto n = wn.lock();
      if (!n) return;
      // The delay timer has fired by now, so its handle is reused for the hold; likewise current
      // passes from the grow tween to the fade.
      n->timer = engine::engine().timers().after(p.fadeout_delay, [wn, p] {
        auto n = wn.lock();
        auto o = n ? n->obj.lock() : nullptr;
        if (!o) return;
        engine::TweenParams fade;
        fade.props = {{"alpha", 0}};
        fade.time = p.fadeout_time;
        fade.on_complete = [wn] {
          if (auto n = wn.lock()) remove_notice(n);
        };
        n->current = engine::engine().tweens().to(o, fade);
      });
    };
    n->current = tw.to(o, grow);
  });
}

}  // namespace

void init() { state().made = true; }

void show(const Params& params) {
  init();
  // A count of zero or less still shows one copy.
  int cnt = std::max(1, params.cnt);
  for (int i = 1; i <= cnt; ++i) {
    uint64_t id = ++state().next;
    // Three copies with a cnt_delay of 200 start at 0, 200 and 400. The callback has to run after
    // this assignment, or its erase would find no entry and the timer would stay in pending.
    state().pending[id] = engine::engine().timers().after((i - 1) * params.cnt_delay, [params, id] {
      state().pending.erase(id);
      make_notice(params);
    });
  }
}

void destroy() {
  auto& s = state();
  for (auto& [id, t] : s.pending) engine::engine().timers().cancel(t);
  s.pending.clear();
  // Iterates over a copy, since remove_notice takes entries out of the live list.
  auto live = s.live;
  for (auto& n : live) remove_notice(n);
  s.live.clear();
  s.made = false;
}

size_t live_count() { return state().live.size(); }
size_t pending_count() { return state().pending.size(); }

std::vector<std::shared_ptr<engine::DisplayObject>> live_notices() {
  std::vector<std::shared_ptr<engine::DisplayObject>> out;
  for (auto& n : state().live)
    if (auto o = n->obj.lock()) out.push_back(o);
  return out;
}

}  // namespace runtime::osd
