// Cost of building the cake sorting game's object: the frame's layers and corner buttons, the
// board with its stands, columns and the cakes of a drawn layout, torn down again each round.
#include "bench/minigame_bench.h"
#include "minigames/minigame_cakes.h"

namespace {

void BM_CakesGameCreate(benchmark::State& st) {
  bench_game_create<minigames::minigame_cakes::CakesGame>(st, "minigame_cakes");
}
BENCHMARK(BM_CakesGameCreate)->Unit(benchmark::kMillisecond);

}  // namespace
