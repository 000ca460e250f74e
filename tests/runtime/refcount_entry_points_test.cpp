// The reference-counting entry points: nil-safe, answering their argument, and sending the messages so
// that replaced -retain/-release/-autorelease see every call, including the releases of a pool pop.
#include "runtime_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace runtime_test;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

TEST(RefcountEntryPoints, DoNothingOnNil)
{
    EXPECT_EQ(objc_retain(nil), nil);
    objc_release(nil);
    EXPECT_EQ(objc_autorelease(nil), nil);
    EXPECT_EQ(objc_autoreleaseReturnValue(nil), nil);
    EXPECT_EQ(objc_retainAutoreleasedReturnValue(nil), nil);
}

struct CountChange {
    const char *name;
    std::function<id(id)> call;
    std::uintptr_t countAfterCall;
    std::uintptr_t countAfterPop;
};

class CountChangeTest : public testing::TestWithParam<CountChange> {};

TEST_P(CountChangeTest, AnswersTheArgumentAndChangesTheCountAsTheMessageWould)
{
    DeallocProbe probe;
    id object = newProbedObject(probe);
    objc_retain(object); // two references, so a release leaves the object alive to look at
    {
        PoolScope pool;
        EXPECT_EQ(GetParam().call(object), object);
        EXPECT_EQ(retainCountOf(object), GetParam().countAfterCall);
    }
    EXPECT_EQ(retainCountOf(object), GetParam().countAfterPop);
    EXPECT_EQ(probe.deallocs.load(), 0);
    while (retainCountOf(object) > 1)
        objc_release(object);
    objc_release(object);
    EXPECT_EQ(probe.deallocs.load(), 1);
}

const CountChange countChanges[] = {
    {"objc_retain", [](id object) { return objc_retain(object); }, 3, 3},
    {"objc_release", [](id object) { objc_release(object); return object; }, 1, 1},
    {"objc_autorelease", [](id object) { return objc_autorelease(object); }, 2, 1},
    {"objc_autoreleaseReturnValue", [](id object) { return objc_autoreleaseReturnValue(object); }, 2, 1},
};

INSTANTIATE_TEST_SUITE_P(EntryPoints, CountChangeTest, testing::ValuesIn(countChanges),
                         [](const auto &info) { return std::string(info.param.name); });

// Replaces -retain, -release and -autorelease on NSObject with versions that record the call and then
// run the original, and puts the originals back afterwards.
class RecordedRefcountTest : public testing::Test {
protected:
    struct Call {
        std::string message;
        id receiver;
        bool operator==(const Call &) const = default;
        friend std::ostream &operator<<(std::ostream &out, const Call &call)
        {
            return out << call.message << " " << call.receiver;
        }
    };

    static inline std::vector<Call> calls;
    static inline id watched = nil;
    static inline IMP originalRetain, originalRelease, originalAutorelease;

    static id recordRetain(id self, SEL op)
    {
        if (self == watched)
            calls.push_back({"retain", self});
        return reinterpret_cast<id (*)(id, SEL)>(reinterpret_cast<void (*)()>(originalRetain))(self, op);
    }
    static void recordRelease(id self, SEL op)
    {
        if (self == watched)
            calls.push_back({"release", self});
        reinterpret_cast<void (*)(id, SEL)>(reinterpret_cast<void (*)()>(originalRelease))(self, op);
    }
    static id recordAutorelease(id self, SEL op)
    {
        if (self == watched)
            calls.push_back({"autorelease", self});
        return reinterpret_cast<id (*)(id, SEL)>(reinterpret_cast<void (*)()>(originalAutorelease))(self, op);
    }

    static IMP replace(const char *selector, IMP replacement, const char *types)
    {
        return class_replaceMethod(rootClass(), sel_registerName(selector), replacement, types);
    }
    template <typename Function> static IMP asImp(Function function)
    {
        return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function));
    }

    void SetUp() override
    {
        // The watched object's class has methods of its own and has been messaged before the
        // replacement, so its dispatch table already exists: a replacement that reached only NSObject's
        // own table would go unseen for it.
        DeallocProbe warmUpProbe;
        id warmUp = newProbedObject(warmUpProbe);
        {
            PoolScope pool;
            objc_autorelease(objc_retain(warmUp));
        }
        objc_release(warmUp);

        calls.clear();
        originalRetain = replace("retain", asImp(recordRetain), "@@:");
        originalRelease = replace("release", asImp(recordRelease), "v@:");
        originalAutorelease = replace("autorelease", asImp(recordAutorelease), "@@:");
        watched = object = newProbedObject(probe);
    }

    void TearDown() override
    {
        replace("retain", originalRetain, "@@:");
        replace("release", originalRelease, "v@:");
        replace("autorelease", originalAutorelease, "@@:");
        watched = nil;
        if (probe.deallocs.load() == 0)
            objc_release(object);
    }

    DeallocProbe probe;
    id object = nil;
};

TEST_F(RecordedRefcountTest, RetainAndReleaseEntryPointsSendTheMessages)
{
    objc_retain(object);
    objc_release(object);
    EXPECT_THAT(calls, ElementsAre(Call{"retain", object}, Call{"release", object}));
}

TEST_F(RecordedRefcountTest, AutoreleaseEntryPointSendsTheMessageAndThePopSendsRelease)
{
    objc_retain(object);
    {
        PoolScope pool;
        objc_autorelease(object);
        EXPECT_THAT(calls, ElementsAre(Call{"retain", object}, Call{"autorelease", object}));
    }
    EXPECT_THAT(calls, ElementsAre(Call{"retain", object}, Call{"autorelease", object}, Call{"release", object}));
    EXPECT_EQ(probe.deallocs.load(), 0);
}

TEST_F(RecordedRefcountTest, LastReleaseThroughTheEntryPointIsSeenBeforeDealloc)
{
    objc_release(object);
    EXPECT_THAT(calls, ElementsAre(Call{"release", object}));
    EXPECT_EQ(probe.deallocs.load(), 1);
}

// Whatever the hand-over does internally, what it sends must balance: the caller ends with its one
// reference, and every retain the overrides saw is matched by a release once the pool is popped.
TEST_F(RecordedRefcountTest, ReturnValueHandOverSendsBalancedMessages)
{
    {
        PoolScope pool;
        id claimed = objc_retainAutoreleasedReturnValue(objc_autoreleaseReturnValue(object));
        EXPECT_EQ(claimed, object);
    }
    long balance = 0;
    for (const Call &call : calls)
        balance += call.message == "retain" ? 1 : call.message == "release" ? -1 : 0;
    EXPECT_EQ(balance, 0) << testing::PrintToString(calls);
    EXPECT_EQ(retainCountOf(object), 1u);
}

} // namespace
