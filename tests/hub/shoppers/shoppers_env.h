#pragma once
// A small boy rig for the character view in a temporary resource folder: bones root, body and
// head; slots trolley, body, head and goods (no setup attachment); skins "c_01" (body, head)
// and "top_01" (body); and four front animations in files of their own: "idle_01" (loops,
// 1 s), "yes_01" (once, 0.5 s, voice event "b_yes_01"), "hello_01" (once, 0.5 s, voice event
// "b_hello_01" on a free channel) and "no" (once, 1 s, the head turns to 30 degrees).
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/files/files.h"
#include "runtime/objects/objects_env.h"

namespace shoppers_fixture {

using nlohmann::json;

inline void write(const std::filesystem::path& res, const std::string& rel, const json& doc) {
  auto p = res / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << doc.dump();
}

inline json rig() {
  auto region = [](double x, double y, double w, double h, const char* image = nullptr) {
    json r = {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    if (image) r["name"] = image;
    return r;
  };
  // File units are four content units (the view reads at 0.25).
  return {
      {"bones",
       {{{"name", "root"}},
        {{"name", "body"}, {"parent", "root"}, {"y", -260}},
        {{"name", "head"}, {"parent", "body"}, {"y", -300}}}},
      {"slots",
       {{{"name", "trolley"}, {"bone", "root"}, {"attachment", "trolley"}},
        {{"name", "body"}, {"bone", "body"}, {"attachment", "body"}},
        {{"name", "head"}, {"bone", "head"}, {"attachment", "head"}},
        {{"name", "goods"}, {"bone", "body"}}}},
      {"skins",
       {{"default",
         {{"trolley", {{"trolley", region(436, -220, 400, 440, "trolley_front_a")}}},
          {"goods", {{"goods_01", region(0, 40, 176, 112)}}}}},
        {"c_01",
         {{"body", {{"body", region(0, 0, 240, 520, "boy_front_c_01_body")}}},
          {"head", {{"head", region(0, 0, 320, 320, "boy_front_c_01_head")}}}}},
        {"top_01", {{"body", {{"body", region(0, 0, 240, 520, "front_top_01_torso")}}}}}}},
      {"events", {{"b_yes_01", json::object()}, {"b_hello_01", json::object()}}},
      {"animations", json::object()},
  };
}

inline json turn(double length, double angle) {
  return {{"bones",
           {{"head",
             {{"rotate", {{{"time", 0}, {"angle", 0}}, {{"time", length}, {"angle", angle}}}}}}}}};
}

inline json with_event(json anim, const char* name, const char* string) {
  json e = {{"time", 0.1}, {"name", name}};
  if (string) e["string"] = string;
  anim["events"] = json::array({e});
  return anim;
}

inline void write_rig(const std::filesystem::path& res) {
  write(res, "images/characters/boy_front.json", rig());
  const std::string a = "images/characters/animations/anim_boy_front_";
  json idle = turn(1, 0);
  idle["bones"]["body"]["rotate"] = {
      {{"time", 0}, {"angle", 0}}, {{"time", 0.5}, {"angle", 4}}, {{"time", 1}, {"angle", 0}}};
  write(res, a + "idle_01.json", idle);
  write(res, a + "yes_01.json", with_event(turn(0.5, 10), "b_yes_01", nullptr));
  write(res, a + "hello_01.json", with_event(turn(0.5, -10), "b_hello_01", "free_channel"));
  write(res, a + "no.json", turn(1, 30));
}

}  // namespace shoppers_fixture

// ObjectsEnv with the fixture rig in a resource folder of its own.
struct ShoppersEnv : ObjectsEnv {
  std::filesystem::path res;
  explicit ShoppersEnv(bool debug = false) : ObjectsEnv(100, debug) {
    res = docs.parent_path() / "res";
    engine::files::set_resource_dir(res);
    shoppers_fixture::write_rig(res);
  }
  ~ShoppersEnv() { engine::files::set_resource_dir({}); }
};
