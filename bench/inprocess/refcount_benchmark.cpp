// Reference counting and autorelease pools, through the entry points that compiled code calls.
#include <benchmark/benchmark.h>
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

namespace {

id newObject()
{
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(reinterpret_cast<id>(objc_getClass("NSObject")),
                                                          sel_registerName("new"));
}

void retainRelease(benchmark::State &state)
{
    const id object = newObject();
    for (auto _ : state) {
        benchmark::DoNotOptimize(objc_retain(object));
        objc_release(object);
    }
    objc_release(object);
}
BENCHMARK(retainRelease);

// One pool holding N objects: push, N autoreleases of an extra reference, pop (N releases).
void poolPushPop(benchmark::State &state)
{
    const id object = newObject();
    const auto count = state.range(0);
    for (auto _ : state) {
        void *pool = objc_autoreleasePoolPush();
        for (long index = 0; index < count; ++index)
            objc_autorelease(objc_retain(object));
        objc_autoreleasePoolPop(pool);
    }
    objc_release(object);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(poolPushPop)->Arg(0)->Arg(1)->Arg(16)->Arg(256);

} // namespace
