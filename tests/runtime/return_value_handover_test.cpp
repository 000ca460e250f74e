// objc_autoreleaseReturnValue in the callee and objc_retainAutoreleasedReturnValue in the caller leave
// the caller with exactly one reference of its own; a value nobody claims is still released once.
#include "runtime_test_support.h"

#include <gtest/gtest.h>

using namespace runtime_test;

namespace {

// A callee that gives away the only reference it has, as a +0 answer.
[[gnu::noinline]] id handOver(id owned) { return objc_autoreleaseReturnValue(owned); }

TEST(ReturnValueHandOver, ClaimedValueKeepsOneReferenceAfterThePop)
{
    DeallocProbe probe;
    id claimed = nil;
    {
        PoolScope pool;
        claimed = objc_retainAutoreleasedReturnValue(handOver(newProbedObject(probe)));
    }
    ASSERT_EQ(probe.deallocs.load(), 0) << "the caller's reference was lost";
    EXPECT_EQ(retainCountOf(claimed), 1u);

    objc_release(claimed);
    EXPECT_EQ(probe.deallocs.load(), 1);
}

TEST(ReturnValueHandOver, UnclaimedValueIsReleasedByThePop)
{
    DeallocProbe probe;
    {
        PoolScope pool;
        id unclaimed = handOver(newProbedObject(probe));
        EXPECT_EQ(probe.deallocs.load(), 0) << "+0 answers live until the pool is popped";
        EXPECT_EQ(retainCountOf(unclaimed), 1u);
    }
    EXPECT_EQ(probe.deallocs.load(), 1);
}

// A claim that follows an unrelated autorelease must not take that one for its own.
TEST(ReturnValueHandOver, ClaimAfterAnUnrelatedHandOverLeavesBothBalanced)
{
    DeallocProbe claimedProbe, unclaimedProbe;
    id claimed = nil;
    {
        PoolScope pool;
        handOver(newProbedObject(unclaimedProbe));
        claimed = objc_retainAutoreleasedReturnValue(handOver(newProbedObject(claimedProbe)));
    }
    EXPECT_EQ(unclaimedProbe.deallocs.load(), 1);
    ASSERT_EQ(claimedProbe.deallocs.load(), 0);
    objc_release(claimed);
    EXPECT_EQ(claimedProbe.deallocs.load(), 1);
}

} // namespace
