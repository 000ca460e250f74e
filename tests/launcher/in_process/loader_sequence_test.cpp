// loadEngineFramework against the scripted engine framework: the exact order of messages, claims and
// releases for each way the launch can go, and what it hands back.
#include "executable_header.h"
#include "expected_sequences.h"
#include "launch_fixture.h"
#include "load_engine_framework.h"
#include "object_description.h"

#include <mach-o/ldsyms.h>
#include <objc/objc-arc.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>

namespace launcher_test {
namespace {

// One way the launch can go. Each field left at its default keeps the normal script, and expected
// is the whole rendered log. Designated initializers must follow this declaration order.
struct LoaderCase {
    const char *name;
    std::vector<std::string> expected;
    // Whether loadEngineFramework is expected to return the fixture's instance or nil.
    bool answersInstance = true;
    std::optional<BOOL> isLoaded = std::nullopt;
    std::optional<BOOL> load = std::nullopt;
    bool hasApplicationController = false;
    bool noMainBundle = false;
    const char *bundlePath = nullptr; // scripted answer of -bundlePath
    bool noPrincipalClass = false;
    bool noInstance = false;
};

// Shown by name when a case fails.
void PrintTo(const LoaderCase &row, std::ostream *out) { *out << row.name; }

// LoadFailsAndTheLoaderGoesOn expects the same lines as FrameworkNotLoadedYet: a load that answers
// NO ends nothing. In NoMainBundle only the two NSBundle class messages are expected, and the
// second one has a nil path.
const LoaderCase loaderCases[] = {
    {.name = "FrameworkLoadedAlready", .expected = loaderNormalPath},
    {.name = "FrameworkNotLoadedYet", .expected = loadingTheFramework(loaderNormalPath), .isLoaded = NO},
    {.name = "LoadFailsAndTheLoaderGoesOn",
     .expected = loadingTheFramework(loaderNormalPath),
     .isLoaded = NO,
     .load = NO},
    {.name = "InstanceHasAnApplicationController",
     .expected = joined(upTo(loaderNormalPath, "instance appController"),
                        {"retain app controller", "release app controller", "release framework bundle",
                         "release framework path", "autorelease instance"}),
     .hasApplicationController = true},
    {.name = "NoBundleAtTheFrameworkPath",
     .expected = joined(upTo(findingTheFramework, "NSBundle bundleWithPath: framework path"),
                        {"release framework path"}),
     .answersInstance = false,
     .bundlePath = "/nonexistent/Game.app"},
    {.name = "NoPrincipalClass",
     .expected = joined(upTo(loaderNormalPath, "framework bundle principalClass"),
                        {"release framework bundle", "release framework path"}),
     .answersInstance = false,
     .noPrincipalClass = true},
    {.name = "GetInstanceAnswersNil",
     .expected = joined(upTo(loaderNormalPath, "principal class getInstance"),
                        {"release framework bundle", "release framework path"}),
     .answersInstance = false,
     .noInstance = true},
    {.name = "NoMainBundle",
     .expected = {"NSBundle mainBundle", "NSBundle bundleWithPath: nil"},
     .answersInstance = false,
     .noMainBundle = true},
};

class LoaderSequence : public LaunchTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(LoaderSequence, SendsClaimsAndReleasesInOrder)
{
    const LoaderCase &row = GetParam();
    // Pushed before scripting, because stringWithText answers a string held by the current pool,
    // and that string must outlive the launch.
    TestPool pool;
    PlatformScript &script = platformScript();
    script.isLoaded = row.isLoaded;
    script.load = row.load;
    if (row.noMainBundle)
        script.mainBundle = nil;
    if (row.bundlePath != nullptr)
        script.bundlePath = stringWithText(row.bundlePath);
    if (row.noPrincipalClass)
        script.principalClass = Nil;
    if (row.noInstance)
        engineScenario().instance = nil;
    if (row.hasApplicationController)
        giveApplicationController();

    id answer = nil;
    {
        // Recording covers only the call, so the scripting above and the rendering below leave no
        // lines.
        Recording recording;
        answer = loadEngineFramework();
    }

    EXPECT_EQ(recordedLines(), row.expected);
    EXPECT_EQ(answer, row.answersInstance ? instance() : nil);
}

INSTANTIATE_TEST_SUITE_P(Launch, LoaderSequence, ::testing::ValuesIn(loaderCases),
                         [](const auto &info) { return std::string(info.param.name); });

using LoaderReferences = LaunchTest;

// Counted by the objects themselves, not by the log: the loader's claims all balance, and the caller's
// one claim is the only reference the launch adds to the instance.
TEST_F(LoaderReferences, AfterANormalReturnOnlyTheCallersClaimRemains)
{
    // The counts are read while this pool still holds its autoreleased references and compared
    // before it is popped, so those references cancel out.
    TestPool setUp;
    const id mainBundle = originalMainBundle();
    const id frameworkBundle = originalBundleWithPath(stringWithText(frameworkBundlePath()));
    ASSERT_NE(frameworkBundle, nil);
    const std::size_t mainBundleCount = retainCountOf(mainBundle);
    const std::size_t frameworkBundleCount = retainCountOf(frameworkBundle);
    const std::size_t instanceCount = retainCountOf(instance());

    // A separate pool, so popping it drains only what the launch autoreleased.
    TestPool launch;
    // Claims the autoreleased answer the way a caller would. With a count of n before the launch,
    // it is n + 1 after the pop (the loader's autorelease drained, this claim left) and n again
    // after the release below.
    const id claimed = objc_retainAutoreleasedReturnValue(loadEngineFramework());
    launch.pop();

    ASSERT_EQ(claimed, instance());
    EXPECT_EQ(retainCountOf(instance()), instanceCount + 1);
    EXPECT_EQ(retainCountOf(mainBundle), mainBundleCount);
    EXPECT_EQ(retainCountOf(frameworkBundle), frameworkBundleCount);
    objc_release(claimed);
    EXPECT_EQ(retainCountOf(instance()), instanceCount);
}

// The address the loader gives is the executable's ELF header as the dynamic loader reports it.
TEST_F(LoaderReferences, GivesTheExecutablesOwnImageHeader)
{
    TestPool pool;
    {
        Recording recording;
        loadEngineFramework();
    }
    const auto &events = recordedEvents();
    const auto sent = std::find_if(events.begin(), events.end(),
                                   [](const Event &event) { return event.name == "setExecuteHeader:"; });
    ASSERT_NE(sent, events.end());
    // The argument must be the dynamic loader's answer and the linker's symbol, and it must begin
    // with the four bytes of an ELF header.
    EXPECT_EQ(sent->argument, executableHeaderFromTheDynamicLoader());
    EXPECT_EQ(sent->argument, static_cast<const void *>(&_mh_execute_header));
    EXPECT_EQ(std::memcmp(sent->argument, "\x7f" "ELF", 4), 0);
}

struct PathCase {
    const char *name;
    const char *bundlePath;
    const char *frameworkPath;
};

// Written out in full rather than computed, so that the 37 characters of the suffix are checked too.
// Shown by name when a case fails.
void PrintTo(const PathCase &row, std::ostream *out) { *out << row.name; }

// Cases where nothing is normalised: a trailing slash gives a doubled slash, the root gives
// "//Frameworks/...", an empty path leaves the suffix alone, a relative path stays relative, and
// non-ASCII UTF-8 text must come back unchanged.
const PathCase pathCases[] = {
    {"PlainPath", "/Applications/Game.app", "/Applications/Game.app/Frameworks/EngineFramework.framework"},
    {"TrailingSlashIsKept", "/Applications/Game.app/", "/Applications/Game.app//Frameworks/EngineFramework.framework"},
    {"RootDirectory", "/", "//Frameworks/EngineFramework.framework"},
    {"EmptyPath", "", "/Frameworks/EngineFramework.framework"},
    {"RelativePath", "Game.app", "Game.app/Frameworks/EngineFramework.framework"},
    {"NonASCIIPath", "/Spiele/Stra\u00dfe \u00e9t\u00e9.app",
     "/Spiele/Stra\u00dfe \u00e9t\u00e9.app/Frameworks/EngineFramework.framework"},
};

class FrameworkPath : public LaunchTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(FrameworkPath, IsTheBundlePathFollowedByTheSuffix)
{
    TestPool pool;
    // The string stays alive through the launch because this test's pool holds it.
    platformScript().bundlePath = stringWithText(GetParam().bundlePath);
    {
        Recording recording;
        loadEngineFramework();
    }
    const auto &events = recordedEvents();
    const auto asked = std::find_if(events.begin(), events.end(),
                                    [](const Event &event) { return event.name == "bundleWithPath:"; });
    ASSERT_NE(asked, events.end());
    // describe quotes strings, so the expected path is wrapped in double quotes.
    EXPECT_EQ(asked->argumentDescription, '"' + std::string(GetParam().frameworkPath) + '"');
}

INSTANTIATE_TEST_SUITE_P(Launch, FrameworkPath, ::testing::ValuesIn(pathCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A real bundle path with a slash added still names the same framework: the doubled slash reaches
// +bundleWithPath: as it is, and the launch goes on as usual.
TEST_F(LoaderReferences, DoubledSlashReachesBundleWithPathAndFindsTheFramework)
{
    TestPool pool;
    // The real main bundle path plus a slash, so +bundleWithPath: gets a path with a doubled slash
    // that still leads to the framework.
    platformScript().bundlePath = stringWithText(mainBundlePath() + "/");
    id answer = nil;
    {
        Recording recording;
        answer = loadEngineFramework();
    }
    const auto &events = recordedEvents();
    const auto asked = std::find_if(events.begin(), events.end(),
                                    [](const Event &event) { return event.name == "bundleWithPath:"; });
    ASSERT_NE(asked, events.end());
    EXPECT_EQ(asked->argumentDescription, '"' + mainBundlePath() + "//Frameworks/EngineFramework.framework\"");
    // Only the path text differs; every message, claim and release is the same as in the normal
    // launch.
    EXPECT_EQ(recordedLines(), loaderNormalPath);
    EXPECT_EQ(answer, instance());
}

} // namespace
} // namespace launcher_test
