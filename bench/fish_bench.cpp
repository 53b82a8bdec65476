// Cost of building the fish brick breaker's object: the frame's layers and corner buttons, the
// play field, the paddle and the waiting ball with their bodies, and the blocks of a drawn
// layout, torn down again each round.
#include "bench/minigame_bench.h"
#include "minigames/minigame_fish.h"

namespace {

void BM_FishGameCreate(benchmark::State& st) {
  bench_game_create<minigames::minigame_fish::FishGame>(st, "minigame_fish");
}
BENCHMARK(BM_FishGameCreate)->Unit(benchmark::kMillisecond);

}  // namespace
