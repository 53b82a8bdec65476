/*
 * Keeps the rate dialog's answer as two keys of a saved table, reading the file anew on each
 * access, so no copy is held in memory.
 */
#include "runtime/database.h"

#include "runtime/load_save.h"
#include "runtime/utils.h"

namespace runtime::database {

bool new_() {
  // An existing file is left alone, so a stored answer survives later calls.
  if (!utils::fileExists(kFile))
    load_save::Save({{"rate_dialog_first_show_date", utils::epoch_now()}, {"rate_dialog_choice", 1}},
                    kFile);
  return true;
}

bool setRateDialog(const json& choice, const json& date) {
  // Loading first keeps other keys of the table.
  json t = load_save::Load(kFile).value_or(json::object());
  t["rate_dialog_choice"] = choice;
  t["rate_dialog_first_show_date"] = date;
  load_save::Save(t, kFile);
  return true;
}

RateDialog getRateDialog() {
  RateDialog r;
  if (auto t = load_save::Load(kFile)) {
    r.choice = t->value("rate_dialog_choice", json());
    r.date = t->value("rate_dialog_first_show_date", json());
  }
  return r;
}

}  // namespace runtime::database
