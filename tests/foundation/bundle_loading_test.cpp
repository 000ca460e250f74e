// -isLoaded, -load and -principalClass: loading a bundle's code, and failing to, quietly for the caller
// and in one line of log.
#include "messaging.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace foundation_test {
namespace {

class BundleLoadingTest : public ::testing::Test {
protected:
    PoolScope pool_;
};

TEST_F(BundleLoadingTest, FrameworkLinkedAtStartIsLoaded)
{
    id bundle = bundleAt(fixturePath("Linked.framework"));
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), YES);
    const std::string log = captureStderr([&] { EXPECT_EQ(send<BOOL>(bundle, "load"), YES); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(send<Class>(bundle, "principalClass"), objc_lookUpClass("LinkedFixture"));
}

TEST_F(BundleLoadingTest, FrameworkIsLoadedOnlyAfterLoad)
{
    id bundle = bundleAt(fixturePath("LoadOnce.framework"));
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), NO);
    EXPECT_EQ(objc_lookUpClass("LoadOnceFixture"), Nil);
    std::string log = captureStderr([&] { EXPECT_EQ(send<BOOL>(bundle, "load"), YES); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), YES);
    EXPECT_NE(objc_lookUpClass("LoadOnceFixture"), Nil);
    // Loading again is a quiet YES, and the same code: the class is registered once.
    log = captureStderr([&] { EXPECT_EQ(send<BOOL>(bundle, "load"), YES); });
    EXPECT_EQ(log, "");
}

// Code that is not a shared object: -load answers NO, the process goes on, and the log says which file
// in exactly one line.
struct NotLoadableCase {
    const char *name;
    const char *bundle;
    const char *file;
};

const NotLoadableCase notLoadable[] = {
    {"TextFile", "TextExecutable.bundle", "TextExecutable"},
    {"EmptyFile", "EmptyExecutable.bundle", "EmptyExecutable"},
    {"TextFileNamedByInfoPlist", "BrokenPrincipal.framework", "BrokenPrincipal"},
};

class NotLoadable : public BundleLoadingTest, public ::testing::WithParamInterface<NotLoadableCase> {
protected:
    id bundle() { return bundleAt(fixturePath(GetParam().bundle)); }

    void expectOneLineNamingTheFile(const std::string &log)
    {
        const std::string file = canonicalPath(fixturePath(GetParam().bundle)) + "/" + GetParam().file;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(log.empty() || log.back() != '\n') << log;
        EXPECT_NE(log.find(file), std::string::npos) << log;
    }
};

TEST_P(NotLoadable, LoadAnswersNoAndLogsOneLineNamingTheFile)
{
    ASSERT_NE(bundle(), nil);
    BOOL loaded = YES;
    const std::string log = captureStderr([&] { loaded = send<BOOL>(bundle(), "load"); });
    EXPECT_EQ(loaded, NO);
    expectOneLineNamingTheFile(log);
    EXPECT_EQ(send<BOOL>(bundle(), "isLoaded"), NO);
}

// BrokenPrincipal.framework names LinkedFixture, a class that is registered: still nil, as its own code
// never loaded.
TEST_P(NotLoadable, PrincipalClassIsNil)
{
    ASSERT_NE(bundle(), nil);
    Class principal = Nil;
    const std::string log = captureStderr([&] { principal = send<Class>(bundle(), "principalClass"); });
    EXPECT_EQ(principal, Nil);
    expectOneLineNamingTheFile(log);
}

INSTANTIATE_TEST_SUITE_P(Bundles, NotLoadable, ::testing::ValuesIn(notLoadable),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace foundation_test
