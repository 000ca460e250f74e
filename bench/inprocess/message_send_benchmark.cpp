// A message through objc_msgSend against a direct call of the same function, and the first message to a
// class, which builds the class's dispatch table.
#include "message_target.h"

#include <benchmark/benchmark.h>
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <cstdlib>
#include <string>

namespace {

const auto sendAddOne = reinterpret_cast<long (*)(id, SEL, long)>(objc_msgSend);
const auto sendReturningLong = reinterpret_cast<long (*)(id, SEL)>(objc_msgSend);
const auto sendReturningObject = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend);

long answer(id, SEL) { return 42; }

Class makeClass(const std::string &name)
{
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
    if (cls == Nil)
        std::abort();
    class_addMethod(cls, sel_registerName("addOne:"), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(addOne)),
                    "q@:q");
    class_addMethod(object_getClass(reinterpret_cast<id>(cls)), sel_registerName("answer"),
                    reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(answer)), "q@:");
    objc_registerClassPair(cls);
    return cls;
}

void directCall(benchmark::State &state)
{
    const SEL op = sel_registerName("addOne:");
    long value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(value = addOne(nil, op, value));
}
BENCHMARK(directCall);

void messageThroughTrampoline(benchmark::State &state)
{
    static const Class cls = makeClass("BenchmarkMessageTarget");
    const SEL op = sel_registerName("addOne:");
    const id object = sendReturningObject(reinterpret_cast<id>(cls), sel_registerName("new"));
    long value = sendAddOne(object, op, 0); // the first message builds the dispatch table
    for (auto _ : state)
        benchmark::DoNotOptimize(value = sendAddOne(object, op, value));
    objc_release(object);
}
BENCHMARK(messageThroughTrampoline);

void messageToNil(benchmark::State &state)
{
    const SEL op = sel_registerName("addOne:");
    id receiver = nil;
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(sendAddOne(receiver, op, 1));
    }
}
BENCHMARK(messageToNil);

// Each iteration registers a new class (not timed) and times the first message it receives. Classes
// cannot be unregistered, so the iteration count is fixed.
void firstMessageToFreshClass(benchmark::State &state)
{
    static int classCount = 0;
    const SEL op = sel_registerName("answer");
    for (auto _ : state) {
        state.PauseTiming();
        const Class cls = makeClass("BenchmarkFreshClass" + std::to_string(++classCount));
        state.ResumeTiming();
        benchmark::DoNotOptimize(sendReturningLong(reinterpret_cast<id>(cls), op));
    }
}
BENCHMARK(firstMessageToFreshClass)->Iterations(2000);

} // namespace
