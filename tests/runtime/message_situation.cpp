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
