// loadEngineFramework once the framework is mapped and its instance made: what every step of the
// launcher costs when nothing is left to load.
#include "load_engine_framework.h"

#include <benchmark/benchmark.h>
#include <objc/objc-arc.h>

namespace {

void loadEngineFrameworkWhenLoaded(benchmark::State &state)
{
    void *warmUp = objc_autoreleasePoolPush();
    if (loadEngineFramework() == nil)
        state.SkipWithError("no engine framework beside the benchmark");
    objc_autoreleasePoolPop(warmUp);
    for (auto _ : state) {
        void *pool = objc_autoreleasePoolPush();
        benchmark::DoNotOptimize(loadEngineFramework());
        objc_autoreleasePoolPop(pool);
    }
}
BENCHMARK(loadEngineFrameworkWhenLoaded);

} // namespace
