// Retain counts are atomic: threads retaining and releasing one object concurrently neither lose a count
// nor dealloc twice.
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

using namespace runtime_test;

namespace {

// With four threads, indices 0 and 2 use the entry points and 1 and 3 send the messages, so both
// paths race each other.
constexpr int threadCount = 4;
constexpr int roundsPerThread = 100000;

TEST(RefcountThreads, PairedRetainsAndReleasesCountBackToOne)
{
    DeallocProbe probe;
    id object = newProbedObject(probe);
    std::barrier start(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            // Holds every thread until all have started, so the loops overlap instead of running
            // one after another.
            start.arrive_and_wait();
            for (int round = 0; round < roundsPerThread; ++round) {
                if (index % 2 == 0) {
                    objc_retain(object);
                    objc_release(object);
                } else {
                    send<id>(object, "retain");
                    send<void>(object, "release");
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    // Each round pairs one retain with one release, so any lost update leaves the count off its
    // starting 1.
    EXPECT_EQ(retainCountOf(object), 1u);
    EXPECT_EQ(probe.deallocs.load(), 0);
    objc_release(object);
    EXPECT_EQ(probe.deallocs.load(), 1);
}

// Every thread holds one reference and drops it last, racing the others to the final release.
TEST(RefcountThreads, RacingFinalReleasesDeallocExactlyOnce)
{
    // Repeated because the race to the last release only sometimes lands badly.
    for (int trial = 0; trial < 200; ++trial) {
        DeallocProbe probe;
        id object = newProbedObject(probe);
        // With the creation reference this makes one per thread: 1 + 3 = 4.
        for (int index = 1; index < threadCount; ++index)
            objc_retain(object);
        std::barrier start(threadCount);
        std::vector<std::thread> threads;
        for (int index = 0; index < threadCount; ++index) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int round = 0; round < 100; ++round) {
                    objc_retain(object);
                    objc_release(object);
                }
                // Drops this thread's own reference; whichever thread's release comes last must be
                // the only one that deallocs.
                objc_release(object);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // ASSERT stops at the first trial that deallocs zero or twice, naming it.
        ASSERT_EQ(probe.deallocs.load(), 1) << "trial " << trial;
    }
}

} // namespace
