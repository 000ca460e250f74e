// Autorelease pools.
//
// Design: each thread keeps one stack of autoreleased objects and, beside it, the list of its open pools;
// a pool is the stretch of the object stack above the point where it was pushed. A token is a number
// drawn from one process-wide counter, so it names exactly one pool of one thread: popping a token that
// is not an open pool of the calling thread (already popped, another thread's, or made up) is caught and
// reported instead of corrupting memory. Popping a pool closes every pool pushed inside it, and keeps
// releasing until its stretch is empty, so objects autoreleased by a -dealloc during the pop are released
// by the same pop.
#include "fatal.h"
#include "runtime_layer.h"

#include <objc/objc-arc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace objc_layer {
namespace {

struct OpenPool {
    std::uintptr_t token;
    std::size_t firstObject;
};

std::atomic<std::uintptr_t> nextToken{1};

struct ThreadPools {
    std::vector<id> objects;
    std::vector<OpenPool> pools;

    void popTo(std::size_t poolIndex)
    {
        const std::uintptr_t token = pools[poolIndex].token;
        pools.resize(poolIndex + 1);
        while (objects.size() > pools[poolIndex].firstObject) {
            id object = objects.back();
            objects.pop_back();
            objc_release(object);
            if (pools.size() <= poolIndex || pools[poolIndex].token != token)
                return; // a -dealloc popped this pool itself; nothing of it is left to release
        }
        pools.resize(poolIndex);
    }

    // A thread that ends with pools still open releases what they hold, as it would have on popping.
    ~ThreadPools()
    {
        if (!pools.empty())
            popTo(0);
    }
};

thread_local ThreadPools threadPools;

} // namespace

void addToCurrentPool(id object)
{
    ThreadPools &thread = threadPools;
    if (thread.pools.empty()) {
        std::fprintf(stderr, "objc: object %p of class %s autoreleased with no pool in place: it leaks\n",
                     static_cast<void *>(object), object_getClassName(object));
        return;
    }
    thread.objects.push_back(object);
}

} // namespace objc_layer

void *objc_autoreleasePoolPush(void)
{
    auto &thread = objc_layer::threadPools;
    const std::uintptr_t token = objc_layer::nextToken.fetch_add(1, std::memory_order_relaxed);
    thread.pools.push_back({token, thread.objects.size()});
    return reinterpret_cast<void *>(token);
}

void objc_autoreleasePoolPop(void *token)
{
    auto &thread = objc_layer::threadPools;
    const auto wanted = reinterpret_cast<std::uintptr_t>(token);
    for (std::size_t index = thread.pools.size(); index-- > 0;) {
        if (thread.pools[index].token == wanted) {
            thread.popTo(index);
            return;
        }
    }
    objc_layer_fatal("objc_autoreleasePoolPop: %p is not an open autorelease pool of this thread", token);
}
