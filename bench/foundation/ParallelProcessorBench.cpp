// The fixed cost of one run() with 8 indices that do nothing, per threading model: what every CPU
// node pays per frame on top of its work. The pool models keep their workers between runs.

#include <benchmark/benchmark.h>

#include "foundation/parallel/GenericParallelProcessor.h"

namespace {

class Empty : public GenericParallelProcessor {
public:
    ErrorValue processThread(int) override { return ErrorValue(); }
};

void BM_EmptyRun(benchmark::State& state)
{
    const char* names[] = {"default", "native", "pthread-pool", "shared-pthread-pool", "Boost", "OpenMP", "", "None"};
    const int model = static_cast<int>(state.range(0));
    Empty p;
    p.setNumThreads(static_cast<int>(state.range(1)));
    p.setThreadingModel(names[model]);
    p.setThreadGroupId("bench-group");
    for (auto _ : state) benchmark::DoNotOptimize(p.run());
    state.SetLabel(names[model]);
}

}  // namespace

BENCHMARK(BM_EmptyRun)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 7}, {8}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
