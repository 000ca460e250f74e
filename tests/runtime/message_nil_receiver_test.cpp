// A message to nil runs no method and answers zero in every register the answer's type uses. Just
// before each nil send, a real message answering non-zero of the same type leaves its answer in those
// very registers, so a nil path that clears only the integer register is caught.
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace runtime_test;

namespace {

struct TwoLongs {
    long first, second;
};
struct TwoDoubles {
    double first, second;
};
typedef float FourFloats __attribute__((vector_size(16)));

template <typename T> bool isAllZeroBits(const T &value)
{
    static const T zero{};
    return std::memcmp(&value, &zero, sizeof(T)) == 0;
}

struct LongAnswer {
    using Type = long;
    static constexpr const char *selector = "nonZeroLong";
    static Type nonZero() { return 0x1234567890abcdefL; }
};
struct PointerAnswer {
    using Type = void *;
    static constexpr const char *selector = "nonZeroPointer";
    static Type nonZero() { return reinterpret_cast<void *>(&PointerAnswer::nonZero); }
};
struct DoubleAnswer {
    using Type = double;
    static constexpr const char *selector = "nonZeroDouble";
    static Type nonZero() { return 3.25; }
};
struct FloatAnswer {
    using Type = float;
    static constexpr const char *selector = "nonZeroFloat";
    static Type nonZero() { return -7.5f; }
};
struct TwoLongsAnswer {
    using Type = TwoLongs;
    static constexpr const char *selector = "nonZeroTwoLongs";
    static Type nonZero() { return {-1L, 0x5555555555555555L}; }
};
struct TwoDoublesAnswer {
    using Type = TwoDoubles;
    static constexpr const char *selector = "nonZeroTwoDoubles";
    static Type nonZero() { return {1.5, -2.75}; }
};
struct VectorAnswer {
    using Type = FourFloats;
    static constexpr const char *selector = "nonZeroVector";
    static Type nonZero() { return FourFloats{1.0f, 2.0f, 3.0f, 4.0f}; }
};

template <typename Answer> typename Answer::Type answerNonZero(id, SEL) { return Answer::nonZero(); }

template <typename Answer> Class classAnsweringNonZero()
{
    static Class cls = [] {
        Class made = allocateUniqueClass("NonZeroAnswers");
        addMethod(made, Answer::selector, answerNonZero<Answer>, "?@:");
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

template <typename Answer> struct SendPair {
    typename Answer::Type fromObject;
    typename Answer::Type fromNil;
};

// Both sends back to back, with nothing between them that could clear the answer registers.
template <typename Answer> [[gnu::noinline]] SendPair<Answer> sendToObjectThenNil(id object, SEL op)
{
    auto sendIt = messenger<typename Answer::Type>();
    SendPair<Answer> pair;
    pair.fromObject = sendIt(object, op);
    pair.fromNil = sendIt(nil, op);
    return pair;
}

template <typename Answer> class NilReceiverTest : public testing::Test {};

using AnswerTypes = testing::Types<LongAnswer, PointerAnswer, DoubleAnswer, FloatAnswer, TwoLongsAnswer,
                                   TwoDoublesAnswer, VectorAnswer>;
TYPED_TEST_SUITE(NilReceiverTest, AnswerTypes);

TYPED_TEST(NilReceiverTest, AnswersZeroRightAfterANonZeroAnswer)
{
    id object = send<id>(asId(classAnsweringNonZero<TypeParam>()), "new");
    const auto pair = sendToObjectThenNil<TypeParam>(object, sel_registerName(TypeParam::selector));
    objc_release(object);

    EXPECT_FALSE(isAllZeroBits(pair.fromObject)) << "the real message should leave non-zero registers";
    EXPECT_TRUE(isAllZeroBits(pair.fromNil));
}

TYPED_TEST(NilReceiverTest, AnswersZeroForASelectorNoClassImplements)
{
    const auto answer = messenger<typename TypeParam::Type>()(nil, sel_registerName("selectorNobodyImplements"));
    EXPECT_TRUE(isAllZeroBits(answer));
}

// A nil receiver must not reach any method, not even through the forwarding path.
TEST(NilReceiver, RunsNoMethod)
{
    static int calls = 0;
    Class cls = allocateUniqueClass("CountsCalls");
    addMethod(cls, "countCall", +[](id, SEL) { ++calls; }, "v@:");
    objc_registerClassPair(cls);

    send<void>(nil, "countCall");
    EXPECT_EQ(calls, 0);
}

} // namespace
