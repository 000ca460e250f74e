// +bundleWithPath: and -bundlePath: what is a bundle, and one object for each canonical path.
#include "messaging.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace foundation_test {
namespace {

class BundlePathTest : public ::testing::Test {
protected:
    // Each test gets a fresh fixture with its own pool and its own scratch directory, where the
    // symlink and directory cases are created.
    PoolScope pool_;
    TemporaryDirectory scratch_;
};

struct NotABundleCase {
    const char *name;
    // Receives the scratch directory path; the cases that make symlinks create them there before
    // returning the path.
    std::string (*path)(const std::string &scratch); // nullptr: a nil path
};

const NotABundleCase notBundles[] = {
    {"NilPath", nullptr},
    {"EmptyPath", [](const std::string &) { return std::string(); }},
    {"MissingPath", [](const std::string &) { return fixturePath("NoSuch.bundle"); }},
    {"MissingPathInsideABundle", [](const std::string &) { return fixturePath("NoInfo.bundle/NoSuch.bundle"); }},
    {"RegularFile", [](const std::string &) { return fixturePath("TextExecutable.bundle/TextExecutable"); }},
    {"SymlinkToARegularFile",
     [](const std::string &scratch) {
         const std::string link = scratch + "/file-link";
         std::filesystem::create_symlink(fixturePath("TextExecutable.bundle/TextExecutable"), link);
         return link;
     }},
    {"DanglingSymlink",
     [](const std::string &scratch) {
         const std::string link = scratch + "/dangling";
         // The target is never created, so the link points at nothing.
         std::filesystem::create_symlink(scratch + "/nothing-here", link);
         return link;
     }},
};

class NotABundle : public BundlePathTest, public ::testing::WithParamInterface<NotABundleCase> {};

TEST_P(NotABundle, AnswersNilQuietly)
{
    // A null function pointer stands for a nil path, so -bundleWithPath: receives nil rather than
    // an empty string.
    id path = GetParam().path == nullptr ? nil : string(GetParam().path(scratch_.path()).c_str());
    id bundle = nil;
    // Every case must answer nil and write nothing to stderr: a path that is not a bundle is not
    // an error.
    const std::string log = captureStderr([&] { bundle = bundleAt(path); });
    EXPECT_EQ(bundle, nil);
    EXPECT_EQ(log, "");
}

INSTANTIATE_TEST_SUITE_P(Bundles, NotABundle, ::testing::ValuesIn(notBundles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BundlePathTest, UnreadableDirectoryIsNotABundle)
{
    // Root can read a directory whatever its permission bits say, so the case proves nothing
    // there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root from reading a directory";
    const std::string locked = scratch_.path() + "/Locked.bundle";
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    // With mode 0 the directory exists but can be neither read nor searched.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(bundleAt(locked), nil);
}

// Spellings of one directory that must all answer the object of its canonical path.
struct SpellingCase {
    const char *name;
    std::string (*spell)(const std::string &scratch);
};

// Each spelling resolves to XmlInfo.framework; the symlink cases create the link in the scratch
// directory.
const SpellingCase spellings[] = {
    {"Canonical", [](const std::string &) { return canonicalPath(fixturePath("XmlInfo.framework")); }},
    {"TrailingSlash", [](const std::string &) { return fixturePath("XmlInfo.framework/"); }},
    {"DotComponent", [](const std::string &) { return fixturePath("./XmlInfo.framework/."); }},
    {"DoubleSlashes", [](const std::string &) { return fixturePath("/XmlInfo.framework//"); }},
    {"DotDotThroughAnotherBundle", [](const std::string &) { return fixturePath("NoInfo.bundle/../XmlInfo.framework"); }},
    {"SymlinkToTheBundle",
     [](const std::string &scratch) {
         const std::string link = scratch + "/Alias.framework";
         std::filesystem::create_directory_symlink(fixturePath("XmlInfo.framework"), link);
         return link;
     }},
    {"SymlinkToTheBundleWithTrailingSlash",
     [](const std::string &scratch) {
         const std::string link = scratch + "/Alias.framework";
         std::filesystem::create_directory_symlink(fixturePath("XmlInfo.framework"), link);
         return link + "/";
     }},
};

class BundleSpelling : public BundlePathTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(BundleSpelling, AnswersTheOneObjectOfTheCanonicalPath)
{
    const std::string canonical = canonicalPath(fixturePath("XmlInfo.framework"));
    // The canonical spelling is asked for first, so every other spelling must answer this very
    // pointer, not an equal object.
    id expected = bundleAt(canonical);
    ASSERT_NE(expected, nil);
    id bundle = bundleAt(GetParam().spell(scratch_.path()));
    EXPECT_EQ(bundle, expected);
    // -bundlePath answers the canonical path, never the spelling that was passed in.
    EXPECT_EQ(text(send(bundle, "bundlePath")), canonical);
}

INSTANTIATE_TEST_SUITE_P(Bundles, BundleSpelling, ::testing::ValuesIn(spellings),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BundlePathTest, RelativePathGivesAnAbsoluteBundlePath)
{
    id bundle = nil;
    {
        // The relative path is resolved while the working directory is inside NoInfo.bundle. The
        // check after the block shows the stored path is absolute.
        WorkingDirectoryScope inFixtures(fixturePath("NoInfo.bundle"));
        bundle = bundleAt("../XmlInfo.framework/");
    }
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(text(send(bundle, "bundlePath")), canonicalPath(fixturePath("XmlInfo.framework")));
}

TEST_F(BundlePathTest, DifferentDirectoriesAreDifferentBundles)
{
    id first = bundleAt(fixturePath("XmlInfo.framework"));
    id second = bundleAt(fixturePath("BinaryInfo.framework"));
    ASSERT_NE(first, nil);
    ASSERT_NE(second, nil);
    EXPECT_NE(first, second);
    // The second bundle keeps its own canonical path, not the first one's.
    EXPECT_EQ(text(send(second, "bundlePath")), canonicalPath(fixturePath("BinaryInfo.framework")));
}

TEST_F(BundlePathTest, DirectoryWithoutInfoPlistIsABundle)
{
    id bundle = bundleAt(fixturePath("NoInfo.bundle"));
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(text(send(bundle, "bundlePath")), canonicalPath(fixturePath("NoInfo.bundle")));
}

TEST_F(BundlePathTest, EmptyDirectoryIsABundle)
{
    const std::string empty = scratch_.path() + "/Empty";
    // Mode 0700 keeps the directory readable, so it is an empty directory and nothing else.
    ASSERT_EQ(::mkdir(empty.c_str(), 0700), 0);
    id bundle = bundleAt(empty);
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(text(send(bundle, "bundlePath")), canonicalPath(empty));
}

// The answer is +0, yet the bundle is kept for the process: it outlives the pool it was answered in, and
// the next request answers the same object.
TEST(BundleLifetime, OutlivesThePoolItWasAnsweredIn)
{
    const std::string canonical = canonicalPath(fixturePath("BinaryInfo.framework"));
    id first = nil;
    {
        PoolScope pool;
        // Asked for inside a pool that is popped at the closing brace; first is then used after
        // that pool is gone.
        first = bundleAt(canonical);
        ASSERT_NE(first, nil);
    }
    PoolScope pool;
    // After the pool is popped, the same path still answers the same object, and -bundlePath still
    // works on it.
    EXPECT_EQ(bundleAt(canonical), first);
    EXPECT_EQ(text(send(first, "bundlePath")), canonical);
}

} // namespace
} // namespace foundation_test
