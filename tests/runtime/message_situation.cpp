#include "message_situation.h"

#include "runtime_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace runtime_test {

namespace {

// +initialize runs inside the lookup; it uses the integer, floating-point and vector registers so that a
// trampoline which fails to keep an argument register across the lookup hands the method garbage.
[[gnu::noinline]] void initializeUsingEveryRegisterKind(id, SEL)
{
    volatile double accumulated = 0.0;
    for (int step = 1; step <= 16; ++step)
        accumulated = accumulated * 1.5 + std::sqrt(static_cast<double>(step));
    char text[256];
    std::snprintf(text, sizeof text, "%f %f %f %ld %ld %ld", accumulated, accumulated * 3, accumulated / 7,
                  0x7777L, -0x3333L, 0x1111L);
    unsigned char scratch[512];
    std::memset(scratch, 0xa5, sizeof scratch);
    volatile unsigned char sink = scratch[text[0] % 64];
    (void)sink;
    // An unoptimised build keeps the work above in a few registers; this fills every argument register
    // with ones, as any callee may, so that one the trampoline forgets to restore is seen for certain.
#if defined(__x86_64__)
    asm volatile("pcmpeqd %%xmm0, %%xmm0\n\tpcmpeqd %%xmm1, %%xmm1\n\tpcmpeqd %%xmm2, %%xmm2\n\t"
                 "pcmpeqd %%xmm3, %%xmm3\n\tpcmpeqd %%xmm4, %%xmm4\n\tpcmpeqd %%xmm5, %%xmm5\n\t"
                 "pcmpeqd %%xmm6, %%xmm6\n\tpcmpeqd %%xmm7, %%xmm7\n\t"
                 "movq $-1, %%rax\n\tmovq $-1, %%rcx\n\tmovq $-1, %%rdx\n\tmovq $-1, %%rsi\n\t"
                 "movq $-1, %%rdi\n\tmovq $-1, %%r8\n\tmovq $-1, %%r9\n\tmovq $-1, %%r10"
                 :
                 :
                 : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "rax", "rcx", "rdx", "rsi",
                   "rdi", "r8", "r9", "r10");
#elif defined(__aarch64__)
    asm volatile("movi v0.2d, #-1\n\tmovi v1.2d, #-1\n\tmovi v2.2d, #-1\n\tmovi v3.2d, #-1\n\t"
                 "movi v4.2d, #-1\n\tmovi v5.2d, #-1\n\tmovi v6.2d, #-1\n\tmovi v7.2d, #-1\n\t"
                 "mov x0, #-1\n\tmov x1, #-1\n\tmov x2, #-1\n\tmov x3, #-1\n\tmov x4, #-1\n\t"
                 "mov x5, #-1\n\tmov x6, #-1\n\tmov x7, #-1\n\tmov x8, #-1"
                 :
                 :
                 : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "x0", "x1", "x2", "x3", "x4", "x5", "x6",
                   "x7", "x8");
#endif
}

} // namespace

std::string situationName(const testing::TestParamInfo<Situation> &info)
{
    switch (info.param) {
    case Situation::FirstMessageToClass:
        return "FirstMessageToClass";
    case Situation::FirstMessageToInstance:
        return "FirstMessageToInstance";
    case Situation::LaterMessage:
        return "LaterMessage";
    }
    return "Unknown";
}

SituatedReceiver::SituatedReceiver(Situation situation, Class unregisteredClass)
{
    addMethod(metaclassOf(unregisteredClass), "initialize", initializeUsingEveryRegisterKind, "v@:");
    objc_registerClassPair(unregisteredClass);
    switch (situation) {
    case Situation::FirstMessageToClass:
        receiver_ = asId(unregisteredClass);
        break;
    case Situation::FirstMessageToInstance:
        // Made without a message, so the message under test is the class's first.
        instance_ = class_createInstance(unregisteredClass, 0);
        receiver_ = instance_;
        break;
    case Situation::LaterMessage:
        instance_ = send<id>(asId(unregisteredClass), "new");
        retainCountOf(instance_);
        receiver_ = instance_;
        break;
    }
}

SituatedReceiver::~SituatedReceiver() { objc_release(instance_); }

} // namespace runtime_test
