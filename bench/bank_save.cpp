#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/SettledPile.h"
#include "platform/Log.h"
#include "platform/sqlite/SqliteStore.h"
#include "playfield/Pieces.h"

// One save of the bank through the real store in a folder of this machine's temporary directory: the two keys
// and a flush, alone and with the field of the settled pile. Its cost sets how often play may save.

namespace {

using namespace velmora;
namespace fs = std::filesystem;

StoredField PileField() {
  StoredField field;
  const ShippedField pile = SettledPile();
  field.pusherAngle = pile.pusherAngle;
  for (const FieldPiece& laid : pile.pieces)
    field.pieces.push_back({std::string(piece::Of(laid.kind).tag), laid.position, laid.rotation});
  return field;
}

void BM_BankSave(benchmark::State& state) {
  const bool withField = state.range(0) != 0;
  const fs::path dir = fs::temp_directory_path() / ("velmora-bench-save-" + std::to_string(getpid()));
  fs::remove_all(dir);
  Log log;
  {
    auto store = OpenProgressStore(dir, log);
    const StoredField field = PileField();
    int coins = 0;
    for (auto _ : state) {
      store->SetInt("DebtCoin", 200);
      store->SetInt("CoinHolder", ++coins);
      if (withField) store->SetField(field);
      store->Flush();
    }
    state.counters["pieces"] = withField ? static_cast<double>(field.pieces.size()) : 0.0;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_BankSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
