#pragma once
// The key/value options store: the app-wide text splitter and the "key<=>value~" file format.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/files/files.h"

namespace runtime {

// Splits a text at every separator (a blank when none is given). A leading empty piece is
// dropped, inner empty pieces stay, and a trailing separator gives no empty last piece.
std::vector<std::string> split(std::string_view text, std::string_view separator = " ");

namespace load_save {

using json = nlohmann::json;

// Writes a table of one nesting level as "key<=>value~" records (a nested table as one
// "group:key<=>value~" record per field) to the name in the documents folder, replacing it.
void Save(const json& table, std::string_view filename = "data.txt");
// Reads such a file back; "true"/"false" and numbers come back typed. Nothing (and the line
// "No data to load yet.") when the file cannot be opened.
std::optional<json> Load(std::string_view filename = "data.txt",
                         engine::files::Base base = engine::files::Base::Documents);
// The text of a table in the file format, and a table from such a text.
std::string encode(const json& table);
json decode(std::string_view text);

}  // namespace load_save
}  // namespace runtime
