// A process that rewrites one kind of state file in a loop through the app's own writers, for
// the kill test to stop at random moments. Usage: kill_writer <kind> <documents folder> <start>.
// Before each write it prints "S <n>" and after it "D <n>" on standard output; generation n is
// the content kill_content(kind, n) (see kill_content.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/database.h"
#include "runtime/globals.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"
#include "reliability/kill_content.h"

namespace {

void say(char what, long long n) {
  std::string line = std::string(1, what) + " " + std::to_string(n) + "\n";
  if (::write(1, line.data(), line.size()) < 0) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kill_writer <kind> <documents folder> <start>\n");
    return 2;
  }
  const std::string kind = argv[1];
  engine::files::set_documents_dir(argv[2]);
  long long n = std::atoll(argv[3]);
  engine::Engine::reset(true);
  using namespace killtest;
  if (kind == "medals") {
    // The counts come back from the file: each completion adds one.
    n = shell::lib_medals::count_of(kMedalScene);
  }
  std::shared_ptr<lib_ads::LibAdsV2> ads;
  if (kind == "ads") ads = std::make_shared<lib_ads::LibAdsV2>();
  for (;;) {
    ++n;
    say('S', n);
    if (kind == "session") {
      runtime::globals().session = kill_content(n);
      runtime::utils::saveSession();
    } else if (kind == "options") {
      runtime::database::setRateDialog(n, padding(n));
    } else if (kind == "medals") {
      shell::lib_medals::add_score(kMedalScene);
    } else if (kind == "ads") {
      ads->data = kill_content(n);
      ads->save_ads_data();
    } else if (kind == "store") {
      runtime::utils::saveTable(kill_content(n), kStoreFile);
    } else {
      std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
      return 2;
    }
    say('D', n);
  }
}
