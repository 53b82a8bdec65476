#pragma once
// Text with SDL2_ttf: the app's font names mapped to installed faces in one table, measuring in
// content units, and rasterising at any content scale.
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::render {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string font;         // the app's font name ("FredokaOne-Regular", "native.systemFont", ...)
  double size = 14;         // content units
  double wrap_width = 0;    // content units; 0 breaks only at newlines
  TextAlign align = TextAlign::Left;
};

// The font file a name maps to, given with or without its ".ttf"/".otf" suffix. Unknown names
// fall back to the system font (one debug line each).
std::filesystem::path font_file(std::string_view name);

// An open face at a pixel size, shared until close_fonts; nullptr when it cannot open. The glyph
// preparer (prepare_text) uses the same faces: use one only while nothing is being prepared.
TTF_Font* open_font(std::string_view name, int pixel_size);
// Closes every open face (at shutdown; the next open_font opens its face again). Waits for the
// glyph preparation below and drops what is still queued.
void close_fonts();

struct TextSize {
  double width = 0, height = 0;  // content units
};
// The size of a text as it is drawn: the rendered block at a scale of 1.
TextSize measure_text(std::string_view text, const TextStyle& style);

// Renders white glyphs with their coverage as alpha, at pixel scale (pixels per content unit).
// Nullptr for an empty text or an unusable font. The caller frees the surface.
SDL_Surface* render_text_surface(std::string_view text, const TextStyle& style, double scale);

// Loads the glyphs a text will be drawn with at this pixel scale on a background thread, so
// that drawing it later finds them ready. Nothing it does changes a measure or a pixel; a full
// queue drops the request.
void prepare_text(std::string_view text, const TextStyle& style, double scale);

}  // namespace engine::render
