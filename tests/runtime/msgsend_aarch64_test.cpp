// objc_msgSend on AArch64 (AAPCS64): the registers that carry answers and arguments, the arguments that
// spill onto the stack, variadic calls, the indirect-result register x8, and exceptions that must unwind
// through the trampoline or past it.
//
// Every test makes a class of its own and sends class messages to it, so the first send runs the
// runtime's full lookup (dispatch table, +initialize) between the caller and the method. Its +initialize
// overwrites every argument register, as a long lookup may: a trampoline that does not restore one of
// them hands the method garbage.
#include <objc/message.h>
#include <objc/runtime.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Int32x4 = std::int32_t __attribute__((vector_size(16)));

struct TwoLongs {             // answered in x0 and x1
    long first, second;
};
struct FourDoubles {          // a homogeneous floating-point aggregate: answered in d0-d3
    double a, b, c, d;
};
struct FourVectors {          // a homogeneous short-vector aggregate: answered in q0-q3
    Int32x4 v[4];
};
struct Large {                // over 16 bytes: answered in memory, at the address the caller puts in x8
    long values[8];
};

template <typename Function> IMP asImp(Function *function)
{
    return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function));
}

// objc_msgSend cast to the exact type of the method, as every caller must.
template <typename Answer, typename... Arguments> auto sender()
{
    return reinterpret_cast<Answer (*)(id, SEL, Arguments...)>(objc_msgSend);
}

id asReceiver(Class cls) { return reinterpret_cast<id>(cls); }

void scribbleOverArgumentRegisters(id, SEL)
{
    asm volatile("mov x0, #0x5a5a\n\t"
                 "mov x1, #0x5a5a\n\t"
                 "mov x2, #0x5a5a\n\t"
                 "mov x3, #0x5a5a\n\t"
                 "mov x4, #0x5a5a\n\t"
                 "mov x5, #0x5a5a\n\t"
                 "mov x6, #0x5a5a\n\t"
                 "mov x7, #0x5a5a\n\t"
                 "mov x8, #0x5a5a\n\t"
                 "movi v0.16b, #0xa5\n\t"
                 "movi v1.16b, #0xa5\n\t"
                 "movi v2.16b, #0xa5\n\t"
                 "movi v3.16b, #0xa5\n\t"
                 "movi v4.16b, #0xa5\n\t"
                 "movi v5.16b, #0xa5\n\t"
                 "movi v6.16b, #0xa5\n\t"
                 "movi v7.16b, #0xa5\n\t" ::
                     : "x0", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "v0", "v1", "v2", "v3", "v4", "v5",
                       "v6", "v7");
}

// A fresh subclass of NSObject whose +initialize scribbles over the argument registers.
Class makeTestClass()
{
    static int made = 0;
    const std::string name = "AArch64MessageSendTarget" + std::to_string(++made);
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), name.c_str(), 0);
    if (cls == Nil)
        throw std::logic_error("cannot create class " + name);
    class_addMethod(object_getClass(asReceiver(cls)), sel_registerName("initialize"),
                    asImp(scribbleOverArgumentRegisters), "v@:");
    objc_registerClassPair(cls);
    return cls;
}

template <typename Function> void addClassMethod(Class cls, const char *selector, Function *function)
{
    // The GNU runtime wants a type string; nothing here reads it back.
    if (!class_addMethod(object_getClass(asReceiver(cls)), sel_registerName(selector), asImp(function), "v@:"))
        throw std::logic_error(std::string("cannot add method ") + selector);
}

// What the last method received, one entry per argument, receiver first.
std::vector<std::string> received;

std::string text(long value) { return std::to_string(value); }
std::string text(double value) { return std::to_string(value); }
std::string text(Int32x4 value)
{
    return "{" + std::to_string(value[0]) + "," + std::to_string(value[1]) + "," + std::to_string(value[2]) + "," +
           std::to_string(value[3]) + "}";
}
std::string text(id receiver)
{
    return receiver == nil ? "nil" : std::string("receiver ") + class_getName(reinterpret_cast<Class>(receiver));
}

template <typename... Values> std::vector<std::string> texts(Values... values) { return {text(values)...}; }

// ---------------------------------------------------------------------------------------------------------
// Nil receivers answer zero in every answer register, whatever was left in them.

template <typename Answer> Answer sampleAnswer();
template <> TwoLongs sampleAnswer() { return {0x1111, 0x2222}; }
template <> FourDoubles sampleAnswer() { return {1.5, 2.5, 3.5, 4.5}; }
template <> Int32x4 sampleAnswer() { return Int32x4{1, 2, 3, 4}; }
template <> FourVectors sampleAnswer()
{
    return {{Int32x4{1, 2, 3, 4}, Int32x4{5, 6, 7, 8}, Int32x4{9, 10, 11, 12}, Int32x4{13, 14, 15, 16}}};
}

template <typename Answer> Answer answerSample(id, SEL) { return sampleAnswer<Answer>(); }

template <typename Value> bool sameBytes(const Value &left, const Value &right)
{
    return std::memcmp(&left, &right, sizeof(Value)) == 0;
}

template <typename Value> std::string hexBytes(const Value &value)
{
    unsigned char bytes[sizeof(Value)];
    std::memcpy(bytes, &value, sizeof(Value));
    std::string out;
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        out += digits;
    }
    return out;
}

template <typename Answer> class NilReceiverAArch64 : public ::testing::Test {};

using AnswerTypes = ::testing::Types<TwoLongs, FourDoubles, Int32x4, FourVectors>;
TYPED_TEST_SUITE(NilReceiverAArch64, AnswerTypes);

TYPED_TEST(NilReceiverAArch64, AnswersZeroInEveryAnswerRegisterAfterARealSendLeftThemDirty)
{
    Class cls = makeTestClass();
    addClassMethod(cls, "sample", answerSample<TypeParam>);
    SEL sample = sel_registerName("sample");
    auto send = sender<TypeParam>();

    // Back to back, so nothing between the two sends touches the answer registers.
    const TypeParam dirty = send(asReceiver(cls), sample);
    const TypeParam answer = send(nil, sample);

    ASSERT_TRUE(sameBytes(dirty, sampleAnswer<TypeParam>())) << hexBytes(dirty);
    EXPECT_TRUE(sameBytes(answer, TypeParam{})) << "nil answered " << hexBytes(answer);
}

// ---------------------------------------------------------------------------------------------------------
// Arguments: eight integer registers (x0-x7) and eight SIMD registers (q0-q7); the rest go on the stack,
// which the trampoline must hand over untouched.

class MessageSendAArch64 : public ::testing::Test {
protected:
    void SetUp() override { received.clear(); }

    Class cls = makeTestClass();
};

void nineLongs(id self, SEL, long a0, long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8)
{
    received = texts(self, a0, a1, a2, a3, a4, a5, a6, a7, a8);
}

void tenDoubles(id self, SEL, double d0, double d1, double d2, double d3, double d4, double d5, double d6,
                double d7, double d8, double d9)
{
    received = texts(self, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9);
}

void tenVectors(id self, SEL, Int32x4 v0, Int32x4 v1, Int32x4 v2, Int32x4 v3, Int32x4 v4, Int32x4 v5, Int32x4 v6,
                Int32x4 v7, Int32x4 v8, Int32x4 v9)
{
    received = texts(self, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9);
}

// Registers of both kinds full, then a mix of sizes and alignments on the stack.
void mixed(id self, SEL, long i0, double d0, long i1, Int32x4 v0, long i2, double d1, long i3, double d2, long i4,
           double d3, long i5, double d4, long i6, double d5, Int32x4 v1, double d6, long i7, Int32x4 v2, double d7,
           long i8)
{
    received = texts(self, i0, d0, i1, v0, i2, d1, i3, d2, i4, d3, i5, d4, i6, d5, v1, d6, i7, v2, d7, i8);
}

TEST_F(MessageSendAArch64, IntegerArgumentsPastTheRegistersArrive)
{
    addClassMethod(cls, "nineLongs", nineLongs);
    sender<void, long, long, long, long, long, long, long, long, long>()(
        asReceiver(cls), sel_registerName("nineLongs"), 10, -20, 30, -40, 50, -60, 70, -80, 90);
    EXPECT_EQ(received, texts(asReceiver(cls), 10L, -20L, 30L, -40L, 50L, -60L, 70L, -80L, 90L));
}

TEST_F(MessageSendAArch64, DoubleArgumentsPastTheRegistersArrive)
{
    addClassMethod(cls, "tenDoubles", tenDoubles);
    sender<void, double, double, double, double, double, double, double, double, double, double>()(
        asReceiver(cls), sel_registerName("tenDoubles"), 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5);
    EXPECT_EQ(received, texts(asReceiver(cls), 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5));
}

TEST_F(MessageSendAArch64, VectorArgumentsArriveWholeInAndPastTheRegisters)
{
    // All 128 bits of each q register matter, not only the d half the procedure call standard preserves.
    const Int32x4 v[10] = {{1, 2, 3, 4},     {5, 6, 7, 8},     {9, 10, 11, 12},  {13, 14, 15, 16}, {17, 18, 19, 20},
                           {21, 22, 23, 24}, {25, 26, 27, 28}, {29, 30, 31, 32}, {33, 34, 35, 36}, {37, 38, 39, 40}};
    addClassMethod(cls, "tenVectors", tenVectors);
    sender<void, Int32x4, Int32x4, Int32x4, Int32x4, Int32x4, Int32x4, Int32x4, Int32x4, Int32x4, Int32x4>()(
        asReceiver(cls), sel_registerName("tenVectors"), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_EQ(received, texts(asReceiver(cls), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
}

TEST_F(MessageSendAArch64, MixedArgumentsArriveInOrder)
{
    const Int32x4 v0{1, 2, 3, 4}, v1{5, 6, 7, 8}, v2{9, 10, 11, 12};
    addClassMethod(cls, "mixed", mixed);
    sender<void, long, double, long, Int32x4, long, double, long, double, long, double, long, double, long, double,
           Int32x4, double, long, Int32x4, double, long>()(asReceiver(cls), sel_registerName("mixed"), 1, 0.25, 2,
                                                           v0, 3, 0.5, 4, 0.75, 5, 1.25, 6, 1.5, 7, 1.75, v1, 2.25,
                                                           8, v2, 2.5, 9);
    EXPECT_EQ(received, texts(asReceiver(cls), 1L, 0.25, 2L, v0, 3L, 0.5, 4L, 0.75, 5L, 1.25, 6L, 1.5, 7L, 1.75, v1,
                              2.25, 8L, v2, 2.5, 9L));
}

// ---------------------------------------------------------------------------------------------------------
// Variadic methods: on Linux the variadic arguments travel exactly as named ones, registers then stack.

void variadic(id self, SEL, const char *kinds, ...)
{
    received = texts(self);
    std::va_list arguments;
    va_start(arguments, kinds);
    for (const char *kind = kinds; *kind != '\0'; ++kind) {
        switch (*kind) {
        case 'l': received.push_back(text(va_arg(arguments, long))); break;
        case 'd': received.push_back(text(va_arg(arguments, double))); break;
        case 'v': received.push_back(text(va_arg(arguments, Int32x4))); break;
        default: received.push_back("unknown kind"); break;
        }
    }
    va_end(arguments);
}

TEST_F(MessageSendAArch64, VariadicArgumentsArrive)
{
    const Int32x4 v0{1, 2, 3, 4}, v1{5, 6, 7, 8};
    addClassMethod(cls, "variadic:", variadic);
    reinterpret_cast<void (*)(id, SEL, const char *, ...)>(objc_msgSend)(
        asReceiver(cls), sel_registerName("variadic:"), "ldldldldvldldldldvdl", 1L, 0.5, 2L, 1.5, 3L, 2.5, 4L, 3.5,
        v0, 5L, 4.5, 6L, 5.5, 7L, 6.5, 8L, 7.5, v1, 8.5, 9L);
    EXPECT_EQ(received, texts(asReceiver(cls), 1L, 0.5, 2L, 1.5, 3L, 2.5, 4L, 3.5, v0, 5L, 4.5, 6L, 5.5, 7L, 6.5,
                              8L, 7.5, v1, 8.5, 9L));
}

// ---------------------------------------------------------------------------------------------------------
// A large struct answer: the caller passes its address in x8, which the trampoline keeps across the lookup.

Large largeFromLongs(id self, SEL, long a0, long a1, long a2, long a3, long a4, long a5, long a6, long a7)
{
    received = texts(self);
    return {{a0, a1, a2, a3, a4, a5, a6, a7}};
}

TEST_F(MessageSendAArch64, LargeStructAnswerArrivesThroughTheIndirectResultRegister)
{
    addClassMethod(cls, "largeFromLongs", largeFromLongs);
    const Large answer = sender<Large, long, long, long, long, long, long, long, long>()(
        asReceiver(cls), sel_registerName("largeFromLongs"), 11, 22, 33, 44, 55, 66, 77, 88);
    EXPECT_EQ(received, texts(asReceiver(cls)));
    EXPECT_EQ(std::vector<long>(std::begin(answer.values), std::end(answer.values)),
              (std::vector<long>{11, 22, 33, 44, 55, 66, 77, 88}));
}

// ---------------------------------------------------------------------------------------------------------
// Exceptions reach the sender: from the method (the trampoline is already gone from the stack) and from
// the lookup itself (they unwind through the trampoline's frame, which only its CFI describes).

[[noreturn]] void throwFromMethod(id, SEL) { throw std::runtime_error("thrown by the method"); }

// Sends one message and answers the text of what it threw. Returning from here, with its locals intact,
// shows that the unwinder put this frame back exactly as it was.
[[gnu::noinline]] std::string whatASendThrows(id receiver, const char *selector)
{
    volatile long canary = 0x600dcafe;
    std::string caught = "nothing";
    try {
        sender<void>()(receiver, sel_registerName(selector));
    } catch (const std::exception &error) {
        caught = error.what();
    }
    return canary == 0x600dcafe ? caught : "a damaged frame";
}

struct ThrowingSendCase {
    const char *what;
    const char *selector;
    bool addMethod;
    const char *expectedText;
};

class ExceptionFromSendAArch64 : public ::testing::TestWithParam<ThrowingSendCase> {};

TEST_P(ExceptionFromSendAArch64, ReachesTheSender)
{
    const ThrowingSendCase &row = GetParam();
    Class cls = makeTestClass();
    if (row.addMethod)
        addClassMethod(cls, row.selector, throwFromMethod);
    const std::string caught = whatASendThrows(asReceiver(cls), row.selector);
    EXPECT_NE(caught.find(row.expectedText), std::string::npos) << "caught: " << caught;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionFromSendAArch64,
    ::testing::Values(ThrowingSendCase{"method", "throwFromMethod", true, "thrown by the method"},
                      ThrowingSendCase{"unknownSelector", "noSuchMethod", false,
                                       "noSuchMethod]: unrecognized selector sent to class"}),
    [](const ::testing::TestParamInfo<ThrowingSendCase> &info) { return std::string(info.param.what); });

[[noreturn]] void throwFromInitialize(id, SEL) { throw std::runtime_error("thrown by +initialize"); }

void doNothing(id, SEL) {}

// In a process of its own: after an exception out of +initialize the GNU runtime keeps its lock.
TEST(ExceptionFromLookupAArch64, ThrownByInitializeReachesTheSender)
{
    EXPECT_EXIT(
        {
            Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "AArch64ThrowingInitialize", 0);
            class_addMethod(object_getClass(asReceiver(cls)), sel_registerName("initialize"),
                            asImp(throwFromInitialize), "v@:");
            class_addMethod(object_getClass(asReceiver(cls)), sel_registerName("doNothing"), asImp(doNothing), "v@:");
            objc_registerClassPair(cls);
            std::fprintf(stderr, "caught: %s\n", whatASendThrows(asReceiver(cls), "doNothing").c_str());
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "caught: thrown by \\+initialize");
}

} // namespace
