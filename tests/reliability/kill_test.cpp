// Kills a process at random moments while it rewrites a state file through the app's writers,
// and checks after every kill that the file holds a whole generation, the last one finished or
// the one under way, that it reads back through the app's reader, and that whatever temporary
// the write left is one the start-up clean-up removes. MIVOKA_KILLS sets the kills per kind.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "engine/files/files.h"
#include "hub/market.h"
#include "lib_ads/lib_ads_v2.h"
#include "reliability/kill_content.h"
#include "runtime/database.h"
#include "runtime/load_save.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

int kills_per_kind() {
  const char* v = std::getenv("MIVOKA_KILLS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 100;
}

struct Kind {
  const char* name;
  const char* file;  // its name in the documents folder
};

// The generation the file holds, read back the way the app reads it; -1 when it does not read
// or its content is not whole.
long long stored_generation(const std::string& kind) {
  using namespace killtest;
  auto whole = [](const std::optional<json>& t) -> long long {
    if (!t || !t->is_object() || !t->contains("gen") || !(*t)["gen"].is_number_integer())
      return -1;
    long long n = (*t)["gen"].get<long long>();
    return *t == kill_content(n) ? n : -1;
  };
  if (kind == "session") return whole(runtime::utils::loadTable("session.dat"));
  if (kind == "store") {
    // Read back by the hub's world, as its next visit reads it (a world outside the display tree
    // and never destroyed: its end of a visit would write the file).
    auto market = std::make_shared<hub::Market>(false, 0, 0);
    auto t = market->load_data_file();
    if (!t) return -1;
    const long long n = store_generation(*t);
    return n >= 0 && *t == store_content(n) ? n : -1;
  }
  if (kind == "ads") {
    lib_ads::LibAdsV2 c;
    c.load_data_file();
    return whole(c.data);
  }
  if (kind == "options") {
    auto t = runtime::load_save::Load(runtime::database::kFile);
    auto r = runtime::database::getRateDialog();
    if (!t || t->size() != 2 || !r.choice.is_number_integer()) return -1;
    long long n = r.choice.get<long long>();
    return r.date == padding(n) ? n : -1;
  }
  if (kind == "medals") {
    auto t = runtime::utils::loadTable(shell::lib_medals::kDataFile);
    if (!t || !t->is_object() || t->size() != 1) return -1;
    const json* e = t->contains(kMedalScene) ? &(*t)[kMedalScene] : nullptr;
    if (!e || !e->is_object() || !e->contains("cnt")) return -1;
    return shell::lib_medals::cnt_of(e);
  }
  return -1;
}

struct Progress {
  long long last_started = -1, last_done = -1;
};

// Reads "S n" / "D n" lines from fd into run; false at the end of the stream.
bool drain(int fd, std::string& buf, Progress& run, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return true;
  char chunk[4096];
  ssize_t got = ::read(fd, chunk, sizeof chunk);
  if (got <= 0) return false;
  buf.append(chunk, static_cast<size_t>(got));
  size_t nl;
  while ((nl = buf.find('\n')) != std::string::npos) {
    std::string line = buf.substr(0, nl);
    buf.erase(0, nl + 1);
    if (line.size() < 3) continue;
    long long n = std::atoll(line.c_str() + 2);
    (line[0] == 'S' ? run.last_started : run.last_done) = n;
  }
  return true;
}

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class KillDuringWrites : public ::testing::TestWithParam<Kind> {};

}  // namespace

TEST_P(KillDuringWrites, EveryKillLeavesAWholeFileAndNoTemporaryThatIsRead) {
  const Kind kind = GetParam();
  testenv::Fresh env;
  const fs::path file = env.docs / kind.file;
  const int kills = kills_per_kind();
  std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(kind.name)));
  std::uniform_int_distribution<int> delay_us(0, 12000);

  long long generation = 0;  // the content the file holds (0: none yet)
  int torn = 0, stepped_back = 0, mid_write = 0, temporaries = 0, foreign = 0;
  long long writes = 0;
  for (int k = 0; k < kills; ++k) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string start = std::to_string(generation);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(MIVOKA_KILL_WRITER, MIVOKA_KILL_WRITER, kind.name, env.docs.c_str(), start.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    Progress run;
    std::string buf;
    // Wait for the first write to begin, then let it run a random while.
    const auto ready_by = Clock::now() + std::chrono::seconds(20);
    bool open = true;
    while (open && run.last_started < 0 && Clock::now() < ready_by)
      open = drain(out[0], buf, run, 50);
    ASSERT_GE(run.last_started, 0) << "the writer never began";
    const auto kill_at = Clock::now() + std::chrono::microseconds(delay_us(rng));
    while (open && Clock::now() < kill_at) open = drain(out[0], buf, run, 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (drain(out[0], buf, run, 0)) {
    }
    ::close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

    if (run.last_done < 0) run.last_done = generation;
    if (run.last_started > run.last_done) ++mid_write;
    writes += run.last_done - generation;

    // Leftovers: only the file and temporaries the start-up clean-up removes may be there. Every
    // other kill they stay, so that the next writer starts over a temporary an earlier one left.
    int extra = 0;
    for (auto& e : fs::directory_iterator(env.docs)) extra += e.path() != file;
    temporaries += extra;
    if (k % 2 == 0) {
      engine::files::clear_stale_temporaries(env.docs);
      for (auto& e : fs::directory_iterator(env.docs))
        if (e.path() != file) {
          ++foreign;
          ADD_FAILURE() << "left behind after kill " << k << ": " << e.path().filename();
        }
    }

    if (!fs::exists(file)) {
      // Only a first write may be cut before any file exists.
      EXPECT_EQ(generation, 0) << "the file vanished after kill " << k;
      continue;
    }
    const long long got = stored_generation(kind.name);
    if (got < 0) {
      ++torn;
      ADD_FAILURE() << "kill " << k << " left a file that does not read whole";
      fs::copy_file(file, fs::path(testenv::output_dir()) / (std::string("torn_") + kind.name),
                    fs::copy_options::overwrite_existing);
      break;
    }
    if (got != run.last_done && got != run.last_started) {
      ++stepped_back;
      ADD_FAILURE() << "kill " << k << " left generation " << got << ", expected "
                    << run.last_done << " or " << run.last_started;
    }
    generation = got;
  }
  std::cout << "[kill figures] " << kind.name << ": kills " << kills << ", cut mid-write "
            << mid_write << ", writes finished " << writes << ", corrupted files " << torn
            << ", wrong generation " << stepped_back << ", temporaries found after a kill "
            << temporaries << ", foreign files " << foreign << "\n";
  RecordProperty("kills", kills);
  RecordProperty("corrupted", torn);
  RecordProperty("temporaries", temporaries);
  EXPECT_GT(generation, 0);
  EXPECT_EQ(torn + stepped_back + foreign, 0);
}

INSTANTIATE_TEST_SUITE_P(StateFiles, KillDuringWrites,
                         ::testing::Values(Kind{"session", "session.dat"},
                                           Kind{"options", "options.data"},
                                           Kind{"medals", "minigames_data.json"},
                                           Kind{"ads", "lib_ads_data.json"},
                                           Kind{"store", "store_data.json"}),
                         [](const auto& info) { return std::string(info.param.name); });
