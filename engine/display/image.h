#pragma once
// Images, image sheets and sprites.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/display/display_object.h"

namespace engine {

struct Size {
  double w = 0, h = 0;
};

// Tells the natural size of an image file (the renderer installs one that reads the files).
class ImageSizeProvider {
 public:
  virtual ~ImageSizeProvider() = default;
  // The image's size in content units, or nothing when the file is missing or unreadable.
  virtual std::optional<Size> natural_size(const std::string& file) = 0;
};
// Installs the provider for the running engine; nullptr: every image's size is unknown.
void set_image_size_provider(std::shared_ptr<ImageSizeProvider> p);
ImageSizeProvider* image_size_provider();
// The natural size through the installed provider (nothing without one).
std::optional<Size> image_natural_size(const std::string& file);

// An image file drawn at its natural size or at a size given.
class Image : public DisplayObject {
 public:
  // A size of 0 x 0 means the natural size; a missing file then measures 0 x 0 (the renderer
  // draws a placeholder of the object's size).
  Image(std::string file, double w = 0, double h = 0);
  const std::string& file() const { return file_; }
  // False when the size provider did not know the file.
  bool found() const { return found_; }

 private:
  std::string file_;
  bool found_ = false;
};

// One image cut into frames.
struct SheetFrame {
  double x = 0, y = 0, w = 0, h = 0;
};
class ImageSheet {
 public:
  // A grid of frames of one size, read left to right, top to bottom.
  static std::shared_ptr<ImageSheet> grid(std::string file, double frame_w, double frame_h,
                                          int count, double sheet_w = 0);
  // Frames given by rectangle.
  static std::shared_ptr<ImageSheet> frames(std::string file, std::vector<SheetFrame> frames,
                                            double sheet_w = 0, double sheet_h = 0);
  const std::string& file() const { return file_; }
  const std::vector<SheetFrame>& frame_list() const { return frames_; }
  int count() const { return static_cast<int>(frames_.size()); }
  // The sheet's full size (the given one, else the extent of its frames).
  double sheet_width() const { return sheet_w_; }
  double sheet_height() const { return sheet_h_; }

 private:
  std::string file_;
  std::vector<SheetFrame> frames_;
  double sheet_w_ = 0, sheet_h_ = 0;
};

// A named animation of a sprite: frames start..start+count-1 of the sheet, or a frame list
// (sheet frames are 1-based, as sequences are written in data).
struct SpriteSequence {
  std::string name;
  int start = 1;
  int count = 1;
  std::vector<int> frames;  // when not empty, used instead of start and count
  double time = 0;          // ms for the whole sequence (0: one frame per engine frame)
  int loop_count = 0;       // 0: for ever
  bool bounce = false;      // forward then backward
};

// An image that shows one frame of its sheet at a time and plays sequences on the frame clock.
class Sprite : public DisplayObject {
 public:
  Sprite(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences);
  ~Sprite() override;
  const ImageSheet& sheet() const { return *sheet_; }
  const std::shared_ptr<ImageSheet>& sheet_ptr() const { return sheet_; }
  const std::vector<SpriteSequence>& sequences() const { return sequences_; }
  void play();
  void pause();
  bool is_playing() const { return playing_; }
  // Switches to a named sequence at its first frame (paused until play); false when unknown.
  bool set_sequence(const std::string& name);
  const std::string& sequence() const;
  // Shows frame n (1-based) of the current sequence.
  void set_frame(int n);
  // The current frame within the sequence (1-based) and the sheet frame it shows (1-based).
  int frame() const { return frame_; }
  int sheet_frame() const;
  int num_frames() const;
  // Hears "began", "next", "loop", "ended" as the sequence plays.
  std::function<void(const std::string& phase)> on_sprite;
  // The frame clock moves playing sprites; now_ms is the frame's time.
  void step(double now_ms);

 private:
  std::shared_ptr<ImageSheet> sheet_;
  std::vector<SpriteSequence> sequences_;
  size_t seq_ = 0;
  int frame_ = 1;
  bool playing_ = false;
  double started_ms_ = 0;  // time the current run of the sequence started
  int loops_done_ = 0;
  int run_loops_ = 0;  // loops done before the current run started
  void apply_frame_size();
  const SpriteSequence& current() const { return sequences_[seq_]; }
};

}  // namespace engine
