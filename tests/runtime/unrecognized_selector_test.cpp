// An unknown selector raises std::invalid_argument worded as the real platform words it, naming the
// receiver's class, the selector and the receiver; the runtime itself never crashes.
#include "message_situation.h"
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using namespace runtime_test;

namespace {

// Builds the expected text, for example "-[Unaware_3 noSuchMethod]: unrecognized selector sent to
// instance 0x…". A receiver whose class is a metaclass is itself a class, so it gets '+', its own
// name and the word "class".
std::string expectedText(id receiver, const char *selector)
{
    const bool isClass = class_isMetaClass(object_getClass(receiver));
    const char *className = isClass ? class_getName(reinterpret_cast<Class>(receiver)) : object_getClassName(receiver);
    char text[512];
    std::snprintf(text, sizeof text, "%c[%s %s]: unrecognized selector sent to %s %p", isClass ? '+' : '-',
                  className, selector, isClass ? "class" : "instance", static_cast<void *>(receiver));
    return text;
}

// Installed on both the class and its metaclass, so every situation has one message that must
// succeed.
void knownMethod(id, SEL) {}

class UnrecognizedSelectorTest : public testing::TestWithParam<Situation> {
protected:
    static Class newClass()
    {
        Class cls = allocateUniqueClass("Unaware");
        addToBothSides(cls, "knownMethod", knownMethod, "v@:");
        return cls;
    }

    SituatedReceiver receiver{GetParam(), newClass()};
};

TEST_P(UnrecognizedSelectorTest, RaisesInvalidArgumentNamingClassAndSelector)
{
    for (const char *selector : {"noSuchMethod", "noSuchMethodWith:and:"}) {
        SCOPED_TRACE(selector);
        try {
            // Two long arguments go even to the selector that takes none. Neither method exists,
            // so only the failed lookup matters, and the text names just the selector.
            send<void, long, long>(receiver.get(), selector, 1L, 2L);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument &error) {
            EXPECT_EQ(error.what(), expectedText(receiver.get(), selector));
        }
    }
}

TEST_P(UnrecognizedSelectorTest, ReceiverStillAnswersKnownMessagesAfterwards)
{
    // A known message sent between two failures shows that a failed lookup leaves the receiver
    // working, and that a second failure throws in the same way.
    EXPECT_THROW(send<id>(receiver.get(), "noSuchMethod"), std::invalid_argument);
    send<void>(receiver.get(), "knownMethod");
    EXPECT_THROW(send<id>(receiver.get(), "noSuchMethod"), std::invalid_argument);
}

// One instantiation per entry of allSituations, each named by situationName.
INSTANTIATE_TEST_SUITE_P(Situations, UnrecognizedSelectorTest, testing::ValuesIn(allSituations), situationName);

// Spelled out in full once, so the wording does not rest on the helper above alone.
TEST(UnrecognizedSelector, WordingForTheRootClassAndItsInstance)
{
    id object = send<id>(asId(rootClass()), "new");
    char address[32];
    struct Row {
        id receiver;
        std::string text;
    };
    // The address is formatted with %p, and the expected text holds it verbatim.
    std::snprintf(address, sizeof address, "%p", static_cast<void *>(object));
    const Row instanceRow{object, std::string("-[NSObject frobnicate:]: unrecognized selector sent to instance ") + address};
    // Reusing the buffer is fine here: instanceRow has already copied its text into a std::string.
    std::snprintf(address, sizeof address, "%p", static_cast<void *>(rootClass()));
    const Row classRow{asId(rootClass()), std::string("+[NSObject frobnicate:]: unrecognized selector sent to class ") + address};

    for (const Row &row : {instanceRow, classRow}) {
        try {
            // Sent to both an instance and NSObject itself; each must throw with its own prefix
            // and its own receiver word.
            send<void, id>(row.receiver, "frobnicate:", nil);
            ADD_FAILURE() << "no exception for " << row.text;
        } catch (const std::invalid_argument &error) {
            EXPECT_EQ(error.what(), row.text);
        }
    }
    // The object from +new is +1, so it is released once both rows are checked.
    objc_release(object);
}

} // namespace
