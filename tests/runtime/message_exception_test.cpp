// A C++ exception thrown by a method, or by +initialize while the runtime looks the method up, reaches
// the sender's catch unchanged: the trampoline tail-jumps to the method and describes its own frame
// for the unwinder while the lookup runs.
#include "message_situation.h"
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace runtime_test;

namespace {

struct ProbeError : std::runtime_error {
    ProbeError(const std::string &text, long code) : std::runtime_error(text), code(code) {}
    long code;
};

[[noreturn]] void failWithCode(id, SEL, long code) { throw ProbeError("method failed", code); }

class MessageExceptionTest : public testing::TestWithParam<Situation> {
protected:
    static Class newFailingClass()
    {
        Class cls = allocateUniqueClass("FailingProbe");
        addToBothSides(cls, "failWithCode:", failWithCode, "v@:q");
        return cls;
    }

    SituatedReceiver receiver{GetParam(), newFailingClass()};
};

TEST_P(MessageExceptionTest, ExceptionFromTheMethodReachesTheSenderUnchanged)
{
    try {
        send<void, long>(receiver.get(), "failWithCode:", 4242L);
        FAIL() << "the method's exception did not arrive";
    } catch (const ProbeError &error) {
        EXPECT_STREQ(error.what(), "method failed");
        EXPECT_EQ(error.code, 4242L);
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, MessageExceptionTest, testing::ValuesIn(allSituations), situationName);

[[noreturn]] void failToInitialize(id, SEL) { throw ProbeError("cannot initialize", 17); }

void neverRuns(id, SEL) { _exit(3); }

// The GNU runtime keeps its lock after +initialize throws, so the process that sees it is a child that
// reports by exit status and never sends another message.
TEST(MessageExceptionDeathTest, ExceptionFromInitializeUnwindsThroughTheLookupToTheSender)
{
    Class cls = allocateUniqueClass("FailsToInitialize");
    addMethod(cls, "work", neverRuns, "v@:");
    addMethod(metaclassOf(cls), "initialize", failToInitialize, "v@:");
    objc_registerClassPair(cls);
    id instance = class_createInstance(cls, 0);

    EXPECT_EXIT(
        {
            try {
                send<void>(instance, "work");
            } catch (const ProbeError &error) {
                _exit(error.code == 17 && std::string(error.what()) == "cannot initialize" ? 0 : 2);
            }
            _exit(1);
        },
        testing::ExitedWithCode(0), "");
    object_dispose(instance);
}

} // namespace
