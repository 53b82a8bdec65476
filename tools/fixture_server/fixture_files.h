#pragma once
// Reading the fixture documents and filling in their placeholders, for every route file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture_server {

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// A document with {{HOST}} (127.0.0.1:PORT) filled in.
inline std::string with_host(std::string s, const std::string& host) {
  return replace_all(std::move(s), "{{HOST}}", host);
}

}  // namespace fixture_server
