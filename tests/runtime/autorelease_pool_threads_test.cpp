// Pools belong to one thread: popping on one thread leaves another's objects alone, and a thread that
// ends with pools open releases what they hold.
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace runtime_test;

namespace {

TEST(AutoreleasePoolThreads, PopTouchesOnlyTheCallingThreadsObjects)
{
    DeallocProbe otherThreadsProbe, ownProbe;
    std::promise<void> autoreleased, mayPop;
    std::thread other([&] {
        PoolScope pool;
        objc_autorelease(newProbedObject(otherThreadsProbe));
        autoreleased.set_value();
        mayPop.get_future().wait();
    });
    autoreleased.get_future().wait();

    {
        PoolScope pool;
        objc_autorelease(newProbedObject(ownProbe));
    }
    EXPECT_EQ(ownProbe.deallocs.load(), 1);
    EXPECT_EQ(otherThreadsProbe.deallocs.load(), 0);

    mayPop.set_value();
    other.join();
    EXPECT_EQ(otherThreadsProbe.deallocs.load(), 1);
}

// The main thread's own open pool stays untouched by another thread's push and pop.
TEST(AutoreleasePoolThreads, AnotherThreadsPopLeavesThisThreadsOpenPool)
{
    DeallocProbe ownProbe, otherThreadsProbe;
    void *own = objc_autoreleasePoolPush();
    objc_autorelease(newProbedObject(ownProbe));
    std::thread([&] {
        PoolScope pool;
        objc_autorelease(newProbedObject(otherThreadsProbe));
    }).join();
    EXPECT_EQ(otherThreadsProbe.deallocs.load(), 1);
    EXPECT_EQ(ownProbe.deallocs.load(), 0);
    objc_autoreleasePoolPop(own);
    EXPECT_EQ(ownProbe.deallocs.load(), 1);
}

TEST(AutoreleasePoolThreads, ThreadEndingWithPoolsOpenReleasesWhatTheyHold)
{
    DeallocProbe outerProbe, innerProbe;
    std::thread([&] {
        objc_autoreleasePoolPush();
        objc_autorelease(newProbedObject(outerProbe));
        objc_autoreleasePoolPush();
        objc_autorelease(newProbedObject(innerProbe));
    }).join();
    EXPECT_EQ(outerProbe.deallocs.load(), 1);
    EXPECT_EQ(innerProbe.deallocs.load(), 1);
}

} // namespace
