// Figures for the README: a design run, the chart sweep, the batch path and the design store.
//   tessavar-bench [--benchmark_format=json]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "store/record_store.h"
#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "batch/memory_sheet_files.h"
#include "bench/example_design.h"

namespace tessavar {
namespace {

namespace fs = std::filesystem;

const DesignInput& Example() { return bench::ExampleDesign(); }

BatchOptions SheetOptions() {
  BatchOptions options;
  options.date = "01-02-2024";
  return options;
}

// One design from its box texts to the design sheet's text in memory: the checks, the magnetic
// circuit, the working point, the winding, the performance point and the sheet.
void DesignRun(benchmark::State& state) {
  const DesignInput& design = Example();
  const BatchOptions options = SheetOptions();
  size_t sheetBytes = 0;
  for (auto _ : state) {
    BatchResult r = RunBatch(design, options);
    if (r.exitCode != 0) state.SkipWithError("the example did not complete");
    sheetBytes = r.out.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["sheet_bytes"] = static_cast<double>(sheetBytes);
}
BENCHMARK(DesignRun)->Unit(benchmark::kMicrosecond);

// "工作特性曲线": the 151-point torque sweep and the chart drawn onto a recording surface, on the
// example after its design run.
void ChartSweep(benchmark::State& state) {
  MapFieldPort fields;
  fields.texts = Example().texts;
  RecordingReportPort reports;
  RecordingSurface surface;
  MemorySheetFiles files;
  TextSheetView view;
  FixedClock clock("01-02-2024");
  DesignEngine engine(EnginePorts{&fields, &reports, &surface, &files, &view, nullptr, &clock});
  if (engine.RunInputStage() != DesignEngine::RunOutcome::HandedOver) {
    state.SkipWithError("the example did not complete");
    return;
  }
  size_t ops = 0;
  for (auto _ : state) {
    surface.ForgetOps();
    engine.DrawWorkingCharacteristics();
    ops = surface.Ops().size();
    benchmark::DoNotOptimize(surface.Ops().data());
  }
  state.counters["surface_ops"] = static_cast<double>(ops);
}
BENCHMARK(ChartSweep)->Unit(benchmark::kMicrosecond);

// The example's engine after its design run, for the benchmarks of one stage.
struct ExampleEngine {
  MapFieldPort fields;
  RecordingReportPort reports;
  RecordingSurface surface;
  MemorySheetFiles files;
  TextSheetView view;
  FixedClock clock{"01-02-2024"};
  DesignEngine engine{EnginePorts{&fields, &reports, &surface, &files, &view, nullptr, &clock}};
  bool ok = false;
  ExampleEngine() {
    fields.texts = Example().texts;
    ok = engine.RunInputStage() == DesignEngine::RunOutcome::HandedOver;
  }
};

// The working-point search alone on the example (its geometry in place).
void SearchOnly(benchmark::State& state) {
  ExampleEngine e;
  if (!e.ok) {
    state.SkipWithError("the example did not complete");
    return;
  }
  for (auto _ : state) {
    e.engine.SolveWorkingPoint();
    benchmark::DoNotOptimize(e.engine.design().phiDelta);
  }
  state.counters["Bdelta"] = e.engine.design().Bdelta;
}
BENCHMARK(SearchOnly)->Unit(benchmark::kMicrosecond);

// The same search through every gauss from the remanence, for the ratio.
void SearchFullLoop(benchmark::State& state) {
  ExampleEngine e;
  if (!e.ok) {
    state.SkipWithError("the example did not complete");
    return;
  }
  e.engine.UseFullSearch(true);
  for (auto _ : state) {
    e.engine.SolveWorkingPoint();
    benchmark::DoNotOptimize(e.engine.design().phiDelta);
  }
  state.counters["Bdelta"] = e.engine.design().Bdelta;
}
BENCHMARK(SearchFullLoop)->Unit(benchmark::kMicrosecond);

// The design sheet alone on the example: performance point, summary, both sheet files written as
// GBK and read back for the main window.
void SheetOnly(benchmark::State& state) {
  ExampleEngine e;
  if (!e.ok) {
    state.SkipWithError("the example did not complete");
    return;
  }
  for (auto _ : state) {
    e.surface.ForgetOps();
    e.engine.WriteDesignSheet();
    e.engine.ShowDesignSheet();
    benchmark::DoNotOptimize(e.view.text.data());
  }
  state.counters["sheet_bytes"] = static_cast<double>(e.view.text.size());
}
BENCHMARK(SheetOnly)->Unit(benchmark::kMicrosecond);

// Ten thousand designs through the batch path (a sweep of voltage and speed around the example),
// each to its sheet text.
void BatchDesigns10k(benchmark::State& state) {
  const BatchOptions options = SheetOptions();
  std::vector<DesignInput> designs;
  designs.reserve(10000);
  for (int i = 0; i < 10000; ++i) {
    DesignInput d = Example();
    d.texts["TxtUn"] = std::to_string(6 + i % 20);
    d.texts["TxtNn"] = std::to_string(2000 + 10 * (i / 20));
    designs.push_back(std::move(d));
  }
  int completed = 0;
  for (auto _ : state) {
    completed = 0;
    for (const DesignInput& d : designs) {
      const BatchResult r = RunBatch(d, options);
      completed += r.exitCode == 0;
      benchmark::DoNotOptimize(r.out.data());
    }
  }
  state.counters["completed"] = completed;
  state.counters["designs_per_s"] =
      benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BatchDesigns10k)->Unit(benchmark::kMillisecond);

// A store file with 10 000 design rows, filled in one transaction (the fill is not measured).
fs::path MakeStore10k(const fs::path& folder) {
  const fs::path path = store::StorePathIn(folder);
  if (!store::CreateEmptyStore(path).ok()) return {};
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string sql = "INSERT INTO \"用户数据\" (\"编号\", \"电机型号\", \"电压\", \"极数\") VALUES (?1, ?2, ?3, '2')";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  for (int i = 0; i < 10000; ++i) {
    const std::string number = std::to_string(i + 1), model = "ZYT-" + std::to_string(i), volts = std::to_string(6 + i % 20);
    sqlite3_bind_text(st, 1, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, model.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, volts.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

// The data manager's work on a 10 000-row store in a temporary file: add one record (its own
// transaction, synced), find first / next / last by two fields, and the four moves.
void StoreFind10k(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "tessavar-bench-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  const fs::path path = MakeStore10k(folder);
  store::DesignRecordStore s;
  if (path.empty() || !s.Open(path).ok()) {
    state.SkipWithError("cannot make the store");
    fs::remove_all(folder);
    return;
  }
  store::DesignRecord record;
  record.texts[2] = "新增电机";
  for (auto _ : state) {
    auto bad = [](const store::StoreError& e) { return !e.ok(); };
    bool failed = bad(s.AddNew()) || bad(s.Update(record));
    failed = failed || bad(s.FindFirst("电机型号='ZYT-7777' And 极数='2'")) || s.NoMatch();
    failed = failed || bad(s.FindNext("电压='13'")) || s.NoMatch();
    failed = failed || bad(s.FindLast("电机型号='ZYT-12'")) || s.NoMatch();
    failed = failed || bad(s.MoveFirst()) || bad(s.MoveNext()) || bad(s.MoveLast()) || bad(s.MovePrevious());
    if (failed) state.SkipWithError("a store operation failed");
  }
  state.counters["rows"] = s.RecordCount();
  s.Close();
  fs::remove_all(folder);
}
BENCHMARK(StoreFind10k)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessavar
