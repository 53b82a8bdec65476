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
#include "hub/lib_shoppers.h"
#include "hub/market.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/database.h"
#include "runtime/globals.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"
#include "reliability/kill_content.h"

namespace {

// The hub's world with a crowd of bare shoppers (no pictures): the shoppers file is written by
// the world's own writer from the crowd as it stands.
struct Store {
  std::shared_ptr<hub::Market> market = runtime::new_object_of<hub::Market>();
  std::vector<std::shared_ptr<hub::lib_shoppers::Character>> crowd;
  Store() {
    for (int i = 0; i < killtest::kStoreCrowd; ++i) {
      auto c = runtime::new_object_of<hub::lib_shoppers::Character>({}, market.get());
      const std::string name = "shopper_" + std::to_string(i + 1);
      market->items[name] = c;
      market->shoppers.push_back(name);
      crowd.push_back(c);
    }
  }
  // Sets the crowd to generation n and writes the file.
  void write(long long n) {
    const auto want = killtest::store_content(n)["shoppers"];
    for (size_t i = 0; i < crowd.size(); ++i) {
      auto& c = *crowd[i];
      const auto& r = want[i];
      c.id = r["id"];
      c.set_x(r["x"].get<double>());
      c.basket_kind = r["animation"];
      c.crowd.lane = r["lane"].get<int>();
      c.state = r["state"];
      c.crowd.minigame = r.contains("minigame") ? std::optional<int>(r["minigame"].get<int>())
                                                : std::nullopt;
      c.skin_params = hub::lib_shoppers::OutfitIndexes{r["skin"]["eyes"].get<int>(),
                                                       r["skin"]["top"].get<int>(),
                                                       r["skin"]["bottom"].get<int>()};
      c.goods_id = r.contains("goods_id") ? std::optional<int>(r["goods_id"].get<int>())
                                          : std::nullopt;
    }
    market->save_data_file(false);
  }
};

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
  std::unique_ptr<Store> store;
  if (kind == "store") store = std::make_unique<Store>();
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
      store->write(n);
    } else {
      std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
      return 2;
    }
    say('D', n);
  }
}
