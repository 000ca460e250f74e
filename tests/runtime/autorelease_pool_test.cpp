// Autorelease pools on one thread: nesting, popping an outer pool over inner open ones, one release per
// autorelease, and objects autoreleased while a pop runs.
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace runtime_test;

namespace {

// Popping the inner pool releases only the object autoreleased after it was pushed; the outer
// pool's object lives until the outer token itself is popped.
TEST(AutoreleasePool, PopReleasesOnlyWhatItsOwnPoolHolds)
{
    DeallocProbe outerProbe, innerProbe;
    void *outer = objc_autoreleasePoolPush();
    objc_autorelease(newProbedObject(outerProbe));
    void *inner = objc_autoreleasePoolPush();
    objc_autorelease(newProbedObject(innerProbe));

    objc_autoreleasePoolPop(inner);
    EXPECT_EQ(innerProbe.deallocs.load(), 1);
    EXPECT_EQ(outerProbe.deallocs.load(), 0);

    objc_autoreleasePoolPop(outer);
    EXPECT_EQ(outerProbe.deallocs.load(), 1);
}

// Two pools are pushed above outer and never popped, so the single pop of outer has to close them
// along with it. The pool beneath outer then becomes current again.
TEST(AutoreleasePool, PoppingAnOuterPoolReleasesOpenInnerPoolsThenTheEnclosingOneIsCurrent)
{
    DeallocProbe enclosingProbe, outerProbe, middleProbe, innermostProbe, afterProbe;
    void *enclosing = objc_autoreleasePoolPush();
    objc_autorelease(newProbedObject(enclosingProbe));
    void *outer = objc_autoreleasePoolPush();
    objc_autorelease(newProbedObject(outerProbe));
    objc_autoreleasePoolPush(); // left open
    objc_autorelease(newProbedObject(middleProbe));
    objc_autoreleasePoolPush(); // left open
    objc_autorelease(newProbedObject(innermostProbe));

    // One pop drains outer and both open pools above it. Their tokens are never popped afterward,
    // because those pools are already closed.
    objc_autoreleasePoolPop(outer);
    EXPECT_EQ(outerProbe.deallocs.load(), 1);
    EXPECT_EQ(middleProbe.deallocs.load(), 1);
    EXPECT_EQ(innermostProbe.deallocs.load(), 1);
    EXPECT_EQ(enclosingProbe.deallocs.load(), 0);

    // Autoreleased now, it must land in the enclosing pool: alive until that pool goes.
    objc_autorelease(newProbedObject(afterProbe));
    EXPECT_EQ(afterProbe.deallocs.load(), 0);
    objc_autoreleasePoolPop(enclosing);
    EXPECT_EQ(enclosingProbe.deallocs.load(), 1);
    EXPECT_EQ(afterProbe.deallocs.load(), 1);
}

// Each row gives extra retains, autoreleases and the retain count expected after the pool ends.
// For example, Row{3, 2, 2} is 1 from creation plus 3 retains, which makes 4, minus one release
// per autorelease, which leaves 2. Row{1, 2, 0} goes 2 − 2 and reaches dealloc.
TEST(AutoreleasePool, EachAutoreleaseIsOneRelease)
{
    struct Row {
        int extraRetains;
        int autoreleases;
        // Zero means the pop itself is expected to deallocate the object.
        std::uintptr_t countAfterPop;
    };
    for (const Row row : {Row{1, 2, 0}, Row{3, 2, 2}, Row{0, 1, 0}, Row{5, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << row.extraRetains << " extra retains, " << row.autoreleases
                                        << " autoreleases");
        DeallocProbe probe;
        id object = newProbedObject(probe);
        for (int count = 0; count < row.extraRetains; ++count)
            objc_retain(object);
        {
            PoolScope pool;
            for (int count = 0; count < row.autoreleases; ++count)
                send<id>(object, "autorelease");
            // Autorelease only defers the release, so nothing is freed until the pool scope ends.
            EXPECT_EQ(probe.deallocs.load(), 0);
        }
        if (row.countAfterPop == 0) {
            EXPECT_EQ(probe.deallocs.load(), 1);
        } else {
            EXPECT_EQ(retainCountOf(object), row.countAfterPop);
            // The loop stops at 1, and the last release is made separately. That way retainCountOf
            // is never read on a freed object, and the dealloc is seen to happen exactly on the
            // final release.
            while (retainCountOf(object) > 1)
                objc_release(object);
            objc_release(object);
            EXPECT_EQ(probe.deallocs.load(), 1);
        }
    }
}

// Each object in the chain autoreleases the next one from its -dealloc, while the pop is running.
TEST(AutoreleasePool, ObjectsAutoreleasedDuringThePopAreReleasedByIt)
{
    constexpr int chainLength = 5;
    DeallocProbe probes[chainLength];
    id objects[chainLength];
    for (int index = 0; index < chainLength; ++index)
        objects[index] = newProbedObject(probes[index]);
    // Each object holds only its creation retain, so autoreleasing it from the previous object's
    // -dealloc hands that single reference to whatever pool is current. The last object has no
    // callback and ends the chain.
    for (int index = 0; index + 1 < chainLength; ++index)
        probes[index].duringDealloc = [next = objects[index + 1]] { objc_autorelease(next); };

    // The checks below run before this enclosing pool is popped. That proves the inner pop drained
    // the whole chain by itself, and did not leave objects for the enclosing pool.
    void *enclosing = objc_autoreleasePoolPush();
    {
        PoolScope pool;
        objc_autorelease(objects[0]);
    }
    for (int index = 0; index < chainLength; ++index)
        EXPECT_EQ(probes[index].deallocs.load(), 1) << "object " << index;
    objc_autoreleasePoolPop(enclosing);
}

// A -dealloc may use a pool of its own while an outer pop runs.
TEST(AutoreleasePool, DeallocWithItsOwnPoolDuringAPop)
{
    DeallocProbe outerProbe, innerProbe;
    id inner = newProbedObject(innerProbe);
    // This nested pool is pushed and popped while the outer pop is still running, so inner is
    // freed when deallocPool ends.
    outerProbe.duringDealloc = [inner] {
        PoolScope deallocPool;
        objc_autorelease(inner);
    };
    DeallocProbe laterProbe;
    void *enclosing = objc_autoreleasePoolPush();
    {
        PoolScope pool;
        // This object is autoreleased before outerProbe's object. Its check shows that the outer
        // pop still finishes its work after the -dealloc's own pool has come and gone.
        objc_autorelease(newProbedObject(laterProbe));
        objc_autorelease(newProbedObject(outerProbe));
    }
    EXPECT_EQ(outerProbe.deallocs.load(), 1);
    EXPECT_EQ(innerProbe.deallocs.load(), 1);
    EXPECT_EQ(laterProbe.deallocs.load(), 1) << "the pop must go on after the -dealloc's own pool";
    objc_autoreleasePoolPop(enclosing);
}

} // namespace
