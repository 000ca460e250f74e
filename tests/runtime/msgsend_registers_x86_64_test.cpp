// objc_msgSend on x86-64, register by register: a method finds every argument register (rdi, rsi, rdx,
// rcx, r8, r9, %al, r10, xmm0-7) as the sender set it, whatever the lookup did in between, and runs with
// the sender's stack pointer and return address; a nil receiver answers zero in rax, rdx, xmm0 and xmm1.
#include "message_situation.h"
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

using namespace runtime_test;

// Layouts shared with register_probe_x86_64.S.
namespace register_probe {

using Xmm = std::array<std::uint64_t, 2>;

// Eight 8-byte integer slots followed by eight 16-byte xmm slots, each xmm held as its low and
// high 64-bit halves; the rax slot matters only for its low byte, %al.
struct ArgumentRegisters {
    std::uint64_t rdi, rsi, rdx, rcx, r8, r9, rax, r10;
    Xmm xmm[8];
};
// Worked offsets: r10 is the eighth 8-byte field, so 7 × 8 = 56; xmm follows at 64, and 8 × 16 =
// 128 more bytes gives 192. Reordering or adding a field breaks the build instead of letting the
// assembly read the wrong slot.
static_assert(offsetof(ArgumentRegisters, r10) == 56 && offsetof(ArgumentRegisters, xmm) == 64 &&
              sizeof(ArgumentRegisters) == 192);

// The sender's pair is taken just before the send and the method's pair on entry to the method;
// MethodRunsInTheSendersFrame compares the two.
struct MessageFrame {
    std::uint64_t senderStackPointer, senderReturnAddress, methodStackPointer, methodReturnAddress;
};
static_assert(offsetof(MessageFrame, methodReturnAddress) == 24);

// rax and rdx hold integer and two-word answers, xmm0 and xmm1 floating and vector ones; 8 + 8
// puts xmm0 at 16, and xmm1 follows at 32.
struct ReturnRegisters {
    std::uint64_t rax, rdx;
    Xmm xmm0, xmm1;
};
static_assert(offsetof(ReturnRegisters, xmm0) == 16 && offsetof(ReturnRegisters, xmm1) == 32);

} // namespace register_probe

using namespace register_probe;

extern "C" {
// The tests read probe_registers_seen and probe_frame straight after this call, so they rely on
// the recording method having filled both during it.
void probe_send_with_registers(const ArgumentRegisters *values);
void probe_record_registers();
void probe_send_to_nil(SEL op, ReturnRegisters *answer);
extern ArgumentRegisters probe_registers_seen;
extern MessageFrame probe_frame;
}

namespace {

// Runs once per Situation, each test with a class of its own, so every first send goes through a
// full lookup.
class MessageRegistersTest : public testing::TestWithParam<Situation> {
protected:
    static Class newRecordingClass()
    {
        Class cls = allocateUniqueClass("RegisterRecorder");
        addToBothSides(cls, "recordRegisters", probe_record_registers, "v@:");
        return cls;
    }

    // Built as a member initializer, so the class and receiver exist before the test body runs.
    SituatedReceiver receiver{GetParam(), newRecordingClass()};
};

TEST_P(MessageRegistersTest, MethodFindsEveryArgumentRegisterAsSent)
{
    // Value-initialized, so every register the test does not set is sent as zero.
    ArgumentRegisters sent{};
    sent.rdi = reinterpret_cast<std::uint64_t>(receiver.get());
    sent.rsi = reinterpret_cast<std::uint64_t>(sel_registerName("recordRegisters"));
    sent.rdx = 0x1111111111111111u;
    sent.rcx = 0x2222222222222222u;
    sent.r8 = 0x3333333333333333u;
    sent.r9 = 0x4444444444444444u;
    // Only the low byte, 0x08, is compared below; the upper bytes are filler.
    sent.rax = 0x5555555555555508u; // %al: 8 vector registers, as a variadic sender would say
    sent.r10 = 0x6666666666666666u;
    // Every half differs: index 0 is {0x0123456789abcdef, 0xfedcba9876543210}, index 1 is
    // {0x1133557799bbddff, 0xfedcba987654320f}, so a swapped, shifted or half-kept register shows
    // up as a mismatch.
    for (std::uint64_t index = 0; index < 8; ++index)
        sent.xmm[index] = {0x0123456789abcdefu ^ (index * 0x1010101010101010u), 0xfedcba9876543210u - index};

    probe_send_with_registers(&sent);

    const ArgumentRegisters &seen = probe_registers_seen;
    EXPECT_EQ(seen.rdi, sent.rdi);
    EXPECT_EQ(seen.rsi, sent.rsi);
    EXPECT_EQ(seen.rdx, sent.rdx);
    EXPECT_EQ(seen.rcx, sent.rcx);
    EXPECT_EQ(seen.r8, sent.r8);
    EXPECT_EQ(seen.r9, sent.r9);
    EXPECT_EQ(seen.rax & 0xff, sent.rax & 0xff) << "%al";
    EXPECT_EQ(seen.r10, sent.r10);
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(seen.xmm[index], sent.xmm[index]) << "xmm" << index;
}

TEST_P(MessageRegistersTest, MethodRunsInTheSendersFrame)
{
    ArgumentRegisters sent{};
    sent.rdi = reinterpret_cast<std::uint64_t>(receiver.get());
    sent.rsi = reinterpret_cast<std::uint64_t>(sel_registerName("recordRegisters"));

    probe_send_with_registers(&sent);

    EXPECT_EQ(probe_frame.methodReturnAddress, probe_frame.senderReturnAddress)
        << "the method must return straight to the sender";
    // A call pushes the 8-byte return address, so a sender stack pointer of 0x7ffe1000 must give
    // the method 0x7ffe0ff8.
    EXPECT_EQ(probe_frame.methodStackPointer, probe_frame.senderStackPointer - 8)
        << "the method must see the sender's stack, with only the return address pushed";
}

INSTANTIATE_TEST_SUITE_P(Situations, MessageRegistersTest, testing::ValuesIn(allSituations), situationName);

TEST(MessageRegistersNil, AnswerRegistersAreZero)
{
    ReturnRegisters answer{};
    probe_send_to_nil(sel_registerName("anything"), &answer);

    EXPECT_EQ(answer.rax, 0u);
    EXPECT_EQ(answer.rdx, 0u);
    EXPECT_EQ(answer.xmm0, (Xmm{0, 0}));
    EXPECT_EQ(answer.xmm1, (Xmm{0, 0}));
}

} // namespace
