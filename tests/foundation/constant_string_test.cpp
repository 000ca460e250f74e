// Constant strings, NSSTR("..."): static storage of the image that names them, immortal, one object per
// place in the source, and the same behaviour whichever image they come from.
#include "messaging.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace foundation_test {
namespace {

id fromOnePlace() { return NSSTR("from one place"); }

// The file of the image whose static storage holds the object; empty when it is not in one (the heap).
std::string imageHolding(id object)
{
    Dl_info info{};
    if (::dladdr(object, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return canonicalPath(info.dli_fname);
}

TEST(ConstantString, IsTheSameObjectEachTimeFromOnePlace)
{
    id first = fromOnePlace();
    EXPECT_EQ(fromOnePlace(), first);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(NSSTR("in a loop"), NSSTR("in a loop")) << "round " << round;
}

TEST(ConstantString, IsAStringOfTheConstantClass)
{
    id constant = NSSTR("caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(object_getClass(constant), NSConstantStringClass());
    EXPECT_EQ(class_getSuperclass(NSConstantStringClass()), objc_getClass("NSString"));
    EXPECT_EQ(text(constant), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(send<std::size_t>(constant, "length"), 7u);
    EXPECT_EQ(send<std::size_t>(NSSTR(""), "length"), 0u);
}

TEST(ConstantString, LivesInTheStaticStorageOfTheImageThatNamesIt)
{
    EXPECT_EQ(imageHolding(fromOnePlace()), canonicalPath("/proc/self/exe"));
}

TEST(ConstantString, RetainReleaseAndAutoreleaseChangeNothing)
{
    id constant = fromOnePlace();
    const auto countBefore = send<std::uintptr_t>(constant, "retainCount");
    {
        PoolScope pool;
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(objc_retain(constant), constant);
            EXPECT_EQ(objc_autorelease(constant), constant);
        }
        // More releases than anyone ever retained: an object that counted would be freed here.
        for (int round = 0; round < 10; ++round) {
            objc_release(constant);
            send<void>(constant, "release");
        }
        EXPECT_EQ(send<std::uintptr_t>(constant, "retainCount"), countBefore);
    }
    EXPECT_EQ(send<std::uintptr_t>(constant, "retainCount"), countBefore);
    EXPECT_EQ(text(constant), "from one place");
    EXPECT_EQ(fromOnePlace(), constant);
}

// LinkedFixture lives in a framework the test executable linked at start; GreeterFixture in one that
// NSBundle loads. Each answers a constant string of its own image.
struct ForeignImageCase {
    const char *name;
    const char *fixtureClass;
    const char *bundle; // loaded through NSBundle first when set
    const char *image;  // the framework's code
};

const ForeignImageCase foreignImages[] = {
    {"LinkedAtStart", "LinkedFixture", nullptr, "Linked.framework/Linked"},
    {"LoadedThroughNSBundle", "GreeterFixture", "Greeter.framework", "Greeter.framework/Greeter"},
};

class ConstantStringFromAnotherImage : public ::testing::TestWithParam<ForeignImageCase> {
protected:
    id greeter()
    {
        if (GetParam().bundle != nullptr) {
            id bundle = bundleAt(fixturePath(GetParam().bundle));
            EXPECT_EQ(send<BOOL>(bundle, "load"), YES);
        }
        return classNamed(GetParam().fixtureClass);
    }

    PoolScope pool_;
};

TEST_P(ConstantStringFromAnotherImage, WorksLikeOneOfOurOwn)
{
    id fixture = greeter();
    ASSERT_NE(fixture, nil);
    id greeting = send(fixture, "greeting");
    ASSERT_NE(greeting, nil);
    EXPECT_EQ(send(fixture, "greeting"), greeting);
    EXPECT_EQ(object_getClass(greeting), NSConstantStringClass());
    EXPECT_EQ(text(greeting), "greeting from a framework");
    EXPECT_EQ(send<std::size_t>(greeting, "length"), 25u);
    EXPECT_EQ(send<BOOL>(greeting, "isEqualToString:", NSSTR("greeting from a framework")), YES);
    EXPECT_EQ(send<BOOL>(NSSTR("greeting from a framework"), "isEqual:", greeting), YES);
    id joined = send(greeting, "stringByAppendingString:", NSSTR("!"));
    EXPECT_EQ(text(joined), "greeting from a framework!");
}

TEST_P(ConstantStringFromAnotherImage, LivesInThatImageAndIsImmortal)
{
    id greeting = send(greeter(), "greeting");
    EXPECT_EQ(imageHolding(greeting), canonicalPath(fixturePath(GetParam().image)));
    const auto countBefore = send<std::uintptr_t>(greeting, "retainCount");
    for (int round = 0; round < 5; ++round)
        objc_release(greeting);
    EXPECT_EQ(send<std::uintptr_t>(greeting, "retainCount"), countBefore);
    EXPECT_EQ(text(greeting), "greeting from a framework");
}

INSTANTIATE_TEST_SUITE_P(Strings, ConstantStringFromAnotherImage, ::testing::ValuesIn(foreignImages),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace foundation_test
