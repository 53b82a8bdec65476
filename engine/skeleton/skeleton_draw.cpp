// Drawing of a skeleton: one image per visible region attachment, in slot order.
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/display/display_object.h"
#include "engine/display/image.h"
#include "engine/skeleton/skeleton.h"

namespace engine::skeleton {

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kRad = std::numbers::pi / 180.0;

std::shared_ptr<DisplayObject> default_image(const std::string& name, double w, double h) {
  return std::make_shared<Image>(name, w, h);
}

// Translation, rotation and x/y scale of a region: the bone's world transform times the
// attachment's own. Display objects have no shear, so a sheared result keeps the rotation of
// its x axis and the scales that preserve its area.
struct Placement {
  double x, y, rotation, scale_x, scale_y;
};
Placement place(const Bone& bone, const Attachment& att) {
  double r = att.rotation * kRad;
  double cs = std::cos(r), sn = std::sin(r);
  double la = cs * att.scale_x, lb = -sn * att.scale_y, lc = sn * att.scale_x,
         ld = cs * att.scale_y;
  double a = bone.a * la + bone.b * lc;
  double b = bone.a * lb + bone.b * ld;
  double c = bone.c * la + bone.d * lc;
  double d = bone.c * lb + bone.d * ld;
  Placement p;
  p.x = bone.a * att.x + bone.b * att.y + bone.world_x;
  p.y = bone.c * att.x + bone.d * att.y + bone.world_y;
  p.scale_x = std::hypot(a, c);
  if (p.scale_x > 1e-9) {
    p.rotation = std::atan2(c, a) * kDeg;
    p.scale_y = (a * d - b * c) / p.scale_x;
  } else {
    p.scale_x = 0;
    p.rotation = std::atan2(-b, d) * kDeg;
    p.scale_y = std::hypot(b, d);
  }
  return p;
}

}  // namespace

void Skeleton::make_group() {
  group_ = std::make_shared<Group>();
  image_fn_ = default_image;
}

void Skeleton::drop_group() {
  if (group_) group_->remove_self();
}

void Skeleton::set_image_callback(ImageFn fn) {
  image_fn_ = fn ? std::move(fn) : ImageFn(default_image);
  // Images made by the old callback give way to the new one at the next redraw.
  for (auto& s : slots_) {
    if (auto img = s.image.lock()) img->remove_self();
    s.image.reset();
    s.drawn_for = nullptr;
    s.image_made = false;
  }
}

void Skeleton::redraw() {
  if (!group_ || group_->is_removed()) return;
  bool reorder = false;
  for (auto& s : slots_) {
    const Attachment* att = s.attachment.get();
    auto img = s.image.lock();
    if (img && img->is_removed()) img = nullptr;
    // The same attachment keeps its image; a callback that gave none is not asked again.
    if (att != s.drawn_for.get() || (!img && !s.image_made)) {
      if (img) img->remove_self();
      img = nullptr;
      s.image.reset();
      s.drawn_for = s.attachment;
      s.image_made = false;
      s.tint = {1, 1, 1, 1};
      if (att) {
        s.image_made = true;
        guarded("skeleton image callback",
                [&] { img = image_fn_(att->image, att->width, att->height); });
        if (img && !img->is_removed()) {
          group_->insert(img);
          s.image = img;
          reorder = true;
        } else {
          img = nullptr;
        }
      }
    }
    if (!img) continue;
    double alpha = static_cast<double>(s.color.a) * att->color.a;
    if (alpha <= 0) {
      img->set_visible(false);
      continue;
    }
    img->set_visible(true);
    Placement p = place(bones_[s.bone], *att);
    img->set_position(p.x, p.y);
    img->set_rotation(p.rotation);
    img->set_scale(p.scale_x, p.scale_y);
    img->set_alpha(alpha);
    Rgba tint{s.color.r * att->color.r, s.color.g * att->color.g, s.color.b * att->color.b, 1};
    if (!(tint == s.tint)) {
      img->set_fill_color(tint.r, tint.g, tint.b, 1);
      s.tint = tint;
    }
  }
  if (!reorder) return;
  // A new image goes on top; put every image back in slot order.
  for (auto& s : slots_)
    if (auto img = s.image.lock()) img->to_front();
}

}  // namespace engine::skeleton
