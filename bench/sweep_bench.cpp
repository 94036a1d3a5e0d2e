// Figures of a design sweep for the README: 10 000 variants (stack length × rated voltage of the
// example motor, 100 × 100), each a complete design run on its own engine, once on one thread and
// once on every core. The CSV is kept in memory, so the figures are the runs', not the disk's.
//   tessavar-bench --benchmark_filter=Sweep10k
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "batch/design_file.h"
#include "batch/sweep.h"
#include "bench/example_design.h"

namespace tessavar {
namespace {

const DesignInput& SweepBase() { return bench::ExampleDesign(); }

SweepAxis BenchAxis(const char* plan) {
  const SweepAxisParse parse = ParseSweepAxis(plan);
  if (!parse.axis) {
    std::fprintf(stderr, "tessavar-bench: %s\n", parse.error.c_str());
    std::exit(1);
  }
  return *parse.axis;
}

// state.range(0): threads, 0 for one per core.
void Sweep10k(benchmark::State& state) {
  SweepPlan plan;
  plan.axes = {BenchAxis("TxtL2=4:5.98:0.02"), BenchAxis("TxtUn=10:13.96:0.04")};
  plan.options.date = "01-02-2024";
  plan.threads = state.range(0) > 0 ? static_cast<unsigned>(state.range(0))
                                    : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t variants = SweepGrid(plan.axes).size();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    RunSweep(SweepBase(), plan, [&](std::string_view text) {
      bytes += text.size();
      return true;
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["threads"] = plan.threads;
  state.counters["variants"] = static_cast<double>(variants);
  state.counters["variants/s"] =
      benchmark::Counter(static_cast<double>(variants), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["csv_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Sweep10k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessavar
