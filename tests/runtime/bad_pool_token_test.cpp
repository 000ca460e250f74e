// Popping a token that names no open pool of the calling thread stops the process with a clear message
// instead of corrupting memory.
#include "runtime_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace runtime_test;

namespace {

struct BadToken {
    const char *name;
    std::function<void *()> make; // runs in the child, which then pops the token
};

void *alreadyPopped()
{
    void *token = objc_autoreleasePoolPush();
    objc_autoreleasePoolPop(token);
    return token;
}

void *closedByItsEnclosingPool()
{
    void *outer = objc_autoreleasePoolPush();
    void *inner = objc_autoreleasePoolPush();
    objc_autoreleasePoolPop(outer);
    return inner;
}

void *madeUp()
{
    objc_autoreleasePoolPush(); // a pool is open, just not this one
    return reinterpret_cast<void *>(0x5eed);
}

void *nullToken() { return nullptr; }

// The other thread keeps its pool open and stays alive, so the token is valid, only not here.
void *anotherThreadsOpenPool()
{
    std::promise<void *> token;
    std::thread([&token] {
        token.set_value(objc_autoreleasePoolPush());
        std::promise<void>().get_future().wait(); // never returns; the process dies first
    }).detach();
    return token.get_future().get();
}

class BadPoolTokenDeathTest : public testing::TestWithParam<BadToken> {};

TEST_P(BadPoolTokenDeathTest, IsAFatalErrorNamingTheToken)
{
    EXPECT_DEATH(objc_autoreleasePoolPop(GetParam().make()),
                 "objc_autoreleasePoolPop: .* is not an open autorelease pool of this thread");
}

const BadToken badTokens[] = {
    {"AlreadyPopped", alreadyPopped},
    {"ClosedByItsEnclosingPool", closedByItsEnclosingPool},
    {"MadeUp", madeUp},
    {"Null", nullToken},
    {"AnotherThreadsOpenPool", anotherThreadsOpenPool},
};

INSTANTIATE_TEST_SUITE_P(Tokens, BadPoolTokenDeathTest, testing::ValuesIn(badTokens),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
