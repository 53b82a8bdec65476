#pragma once
// Silent sound files for tests that need something to play.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/files/files.h"

namespace testenv {

// Writes a silent mono 16-bit WAV file of ms milliseconds.
inline void write_wav(const std::filesystem::path& p, int ms, int rate = 22050) {
  uint32_t samples = static_cast<uint32_t>(rate * ms / 1000);
  uint32_t data = samples * 2;
  std::string f = "RIFF";
  auto u32 = [&](uint32_t v) { f.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + data);
  f += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  f += "data";
  u32(data);
  f.append(data, '\0');
  engine::files::write_file(p, f);
}

}  // namespace testenv
