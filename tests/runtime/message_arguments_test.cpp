// Through objc_msgSend a method receives exactly the arguments it would receive if called directly:
// integers and floating-point values past the registers (on the stack), 16-byte vectors, a mix of all,
// variadic arguments, and it answers two-register structs intact. Each case runs as the class's first
// message and as a later one.
#include "message_situation.h"
#include "runtime_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <vector>

using namespace runtime_test;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// This is a GCC vector extension type: four floats, 16 bytes, passed in vector registers on x86-64
// and AArch64.
typedef float FourFloats __attribute__((vector_size(16)));

// Comparing vectors with == yields a lane mask rather than a bool, so the lanes are copied into
// std::array for the gmock matchers.
std::array<float, 4> lanes(FourFloats vector) { return {vector[0], vector[1], vector[2], vector[3]}; }

// This type is returned in two integer registers, while TwoDoubles is returned in two
// floating-point registers.
struct TwoLongs {
    long first, second;
};
struct TwoDoubles {
    double first, second;
};

// What the last probe method received, in argument order.
struct Received {
    std::vector<long> integers;
    std::vector<double> reals;
    std::vector<std::array<float, 4>> vectors;
    id self = nil;
};
// The probe methods are plain functions with no state of their own, so they record into this
// global; SetUp clears it.
Received received;

// self and _cmd take two integer registers. On x86-64, a0–a3 fill the rest and a4–a9 go on the
// stack; on AArch64, a0–a5 are in registers and a6–a9 are on the stack.
long takeLongs(id self, SEL, long a0, long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8,
               long a9)
{
    received.self = self;
    received.integers = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
    return 0x600df00dL;
}

// Eight floating-point registers carry d0–d7, so d8 and d9 arrive on the stack.
double takeDoubles(id self, SEL, double d0, double d1, double d2, double d3, double d4, double d5, double d6,
                   double d7, double d8, double d9)
{
    received.self = self;
    received.reals = {d0, d1, d2, d3, d4, d5, d6, d7, d8, d9};
    return -0.125;
}

FourFloats takeVectors(id self, SEL, FourFloats v0, FourFloats v1, FourFloats v2, FourFloats v3, FourFloats v4,
                       FourFloats v5, FourFloats v6, FourFloats v7, FourFloats v8, FourFloats v9)
{
    received.self = self;
    received.vectors = {lanes(v0), lanes(v1), lanes(v2), lanes(v3), lanes(v4),
                        lanes(v5), lanes(v6), lanes(v7), lanes(v8), lanes(v9)};
    // The test expects {1,2,3,4} + {91,92,93,94} = {92,94,96,98}, so a lane-for-lane answer is
    // checked as well.
    return v0 + v9;
}

// There are 10 integer-class arguments (self and _cmd included) and 11 floating-point or vector
// ones. Both kinds therefore overflow onto the stack, where they interleave. The narrow char,
// short and float arguments also check widening.
float takeMixed(id self, SEL, int i0, double r0, FourFloats v0, long i1, float r1, char i2, double r2, long i3,
                FourFloats v1, short i4, double r3, long i5, double r4, unsigned i6, double r5, double r6,
                double r7, double r8, long i7)
{
    received.self = self;
    received.integers = {i0, i1, i2, i3, i4, i5, static_cast<long>(i6), i7};
    received.reals = {r0, r1, r2, r3, r4, r5, r6, r7, r8};
    received.vectors = {lanes(v0), lanes(v1)};
    return 2.5f;
}

// Reads `pairs` pairs of (long, double): the doubles come through the vector registers only if the
// register count in %al survived the lookup.
long takeVariadic(id self, SEL, int pairs, ...)
{
    received.self = self;
    received.integers.clear();
    received.reals.clear();
    va_list arguments;
    va_start(arguments, pairs);
    // Each pair is read as a long and then a double, in the same order the sender alternates them.
    for (int pair = 0; pair < pairs; ++pair) {
        received.integers.push_back(va_arg(arguments, long));
        received.reals.push_back(va_arg(arguments, double));
    }
    va_end(arguments);
    return pairs;
}

TwoLongs makeTwoLongs(id, SEL, long first, long second) { return {first, second}; }

TwoDoubles makeTwoDoubles(id, SEL, double first, double second) { return {first, second}; }

class MessageArgumentsTest : public testing::TestWithParam<Situation> {
protected:
    static Class newProbeClass()
    {
        Class cls = allocateUniqueClass("ArgumentProbe");
        addToBothSides(cls, "takeLongs::::::::::", takeLongs, "q@:qqqqqqqqqq");
        addToBothSides(cls, "takeDoubles::::::::::", takeDoubles, "d@:dddddddddd");
        addToBothSides(cls, "takeVectors::::::::::", takeVectors, "?@:??????????");
        addToBothSides(cls, "takeMixed:::::::::::::::::::", takeMixed, "f@:id?qfcdq?sdqdIddddq");
        addToBothSides(cls, "takeVariadic:", takeVariadic, "q@:i");
        addToBothSides(cls, "makeTwoLongs::", makeTwoLongs, "{TwoLongs=qq}@:qq");
        addToBothSides(cls, "makeTwoDoubles::", makeTwoDoubles, "{TwoDoubles=dd}@:dd");
        return cls;
    }

    // Clearing this means a check cannot pass on values left by an earlier test.
    void SetUp() override { received = Received{}; }

    SituatedReceiver receiver{GetParam(), newProbeClass()};
};

TEST_P(MessageArgumentsTest, ManyIntegersReachTheMethodInOrder)
{
    // The explicit template arguments fix each argument's exact type. Values with bits in both
    // 32-bit halves would reveal truncation.
    const long answer = send<long, long, long, long, long, long, long, long, long, long, long>(
        receiver.get(), "takeLongs::::::::::", 0x0101010101010101L, -2L, 3L, 0x7fffffffffffffffL, 5L, -6L,
        0x7070707070707070L, 8L, -9L, 10L);

    EXPECT_EQ(answer, 0x600df00dL);
    EXPECT_EQ(received.self, receiver.get());
    EXPECT_THAT(received.integers, ElementsAre(0x0101010101010101L, -2L, 3L, 0x7fffffffffffffffL, 5L, -6L,
                                               0x7070707070707070L, 8L, -9L, 10L));
}

TEST_P(MessageArgumentsTest, ManyDoublesReachTheMethodInOrder)
{
    // 4e100 and -5e-100 cannot be represented as floats, so any narrowing along the way would
    // change them.
    const double answer =
        send<double, double, double, double, double, double, double, double, double, double, double>(
            receiver.get(), "takeDoubles::::::::::", 1.5, -2.5, 3.25, 4e100, -5e-100, 6.0, 7.125, 8.5, 9.75, -10.0);

    EXPECT_EQ(answer, -0.125);
    EXPECT_EQ(received.self, receiver.get());
    EXPECT_THAT(received.reals, ElementsAre(1.5, -2.5, 3.25, 4e100, -5e-100, 6.0, 7.125, 8.5, 9.75, -10.0));
}

TEST_P(MessageArgumentsTest, SixteenByteVectorsReachTheMethodInOrder)
{
    std::vector<FourFloats> sent;
    for (int index = 0; index < 10; ++index) {
        // Vector i holds 10i+1 through 10i+4, so every lane across all ten vectors is distinct and
        // any swap or shift shows.
        const float base = static_cast<float>(index * 10);
        sent.push_back(FourFloats{base + 1, base + 2, base + 3, base + 4});
    }
    const FourFloats answer =
        send<FourFloats, FourFloats, FourFloats, FourFloats, FourFloats, FourFloats, FourFloats, FourFloats,
             FourFloats, FourFloats, FourFloats>(receiver.get(), "takeVectors::::::::::", sent[0], sent[1],
                                                 sent[2], sent[3], sent[4], sent[5], sent[6], sent[7], sent[8],
                                                 sent[9]);

    std::vector<std::array<float, 4>> expected;
    for (const FourFloats &vector : sent)
        expected.push_back(lanes(vector));
    EXPECT_EQ(received.self, receiver.get());
    EXPECT_THAT(received.vectors, ElementsAreArray(expected));
    EXPECT_THAT(lanes(answer), ElementsAre(92.0f, 94.0f, 96.0f, 98.0f));
}

TEST_P(MessageArgumentsTest, MixedArgumentsReachTheMethodInOrder)
{
    // The type list makes 7 a short, 'c' a char and 9u an unsigned, as in takeMixed's signature.
    const float answer =
        send<float, int, double, FourFloats, long, float, char, double, long, FourFloats, short, double, long,
             double, unsigned, double, double, double, double, long>(
            receiver.get(), "takeMixed:::::::::::::::::::", -1, 0.5, FourFloats{1, 2, 3, 4}, 0x2222222222222222L,
            1.25f, 'c', -2.5, -4L, FourFloats{5, 6, 7, 8}, 7, 3.5, 0x6666666666666666L, -4.5, 9u, 5.5, 6.5, 7.5,
            8.5, -12L);

    EXPECT_EQ(answer, 2.5f);
    EXPECT_EQ(received.self, receiver.get());
    EXPECT_THAT(received.integers, ElementsAre(-1L, 0x2222222222222222L, 'c', -4L, 7L, 0x6666666666666666L, 9L, -12L));
    EXPECT_THAT(received.reals, ElementsAre(0.5, 1.25, -2.5, 3.5, -4.5, 5.5, 6.5, 7.5, 8.5));
    EXPECT_THAT(received.vectors, ElementsAre(ElementsAre(1, 2, 3, 4), ElementsAre(5, 6, 7, 8)));
}

TEST_P(MessageArgumentsTest, VariadicArgumentsReachTheMethod)
{
    // Casting to a variadic prototype makes the compiler emit a genuine variadic call, which on
    // x86-64 sets %al.
    const auto sendVariadic = reinterpret_cast<long (*)(id, SEL, int, ...)>(objc_msgSend);
    // Ten pairs after the count exceed the integer and vector registers, so part of each kind
    // comes from the stack.
    const long answer = sendVariadic(receiver.get(), sel_registerName("takeVariadic:"), 10, 1L, 0.5, -2L, 1.5, 3L,
                                     2.5, -4L, 3.5, 5L, 4.5, -6L, 5.5, 7L, 6.5, -8L, 7.5, 9L, 8.5, -10L, 9.5);

    EXPECT_EQ(answer, 10);
    EXPECT_EQ(received.self, receiver.get());
    EXPECT_THAT(received.integers, ElementsAre(1L, -2L, 3L, -4L, 5L, -6L, 7L, -8L, 9L, -10L));
    EXPECT_THAT(received.reals, ElementsAre(0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5));
}

TEST_P(MessageArgumentsTest, AnswersAStructOfTwoLongs)
{
    // -0x123456789 needs more than 32 bits, so both halves of the first register matter.
    const TwoLongs answer = send<TwoLongs, long, long>(receiver.get(), "makeTwoLongs::", -0x123456789L, 0x3ffL);

    EXPECT_EQ(answer.first, -0x123456789L);
    EXPECT_EQ(answer.second, 0x3ffL);
}

TEST_P(MessageArgumentsTest, AnswersAStructOfTwoDoubles)
{
    const TwoDoubles answer = send<TwoDoubles, double, double>(receiver.get(), "makeTwoDoubles::", -1e300, 0.75);

    EXPECT_EQ(answer.first, -1e300);
    EXPECT_EQ(answer.second, 0.75);
}

// Each test runs once for each of the three situations, and situationName supplies the test names.
INSTANTIATE_TEST_SUITE_P(Situations, MessageArgumentsTest, testing::ValuesIn(allSituations), situationName);

} // namespace
