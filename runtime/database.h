#pragma once
// The rate dialog's answer and its date in "options.data".
#include <nlohmann/json.hpp>

namespace runtime::database {

using json = nlohmann::json;

// The options file's name in the documents folder.
inline constexpr const char* kFile = "options.data";

// Makes the file (choice 1, date now) when it does not exist; true.
bool new_();
// Sets both keys and writes the file back; true.
bool setRateDialog(const json& choice, const json& date);
// The stored choice and date (null where absent).
struct RateDialog {
  json choice;
  json date;
};
RateDialog getRateDialog();

}  // namespace runtime::database
