// What a bundle's Info.plist decides: where its code is (CFBundleExecutable, else the bundle's name) and
// which class is its principal class (NSPrincipalClass).
#include "messaging.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace foundation_test {
namespace {

// Opens the file in binary mode, reads at most length bytes, and shrinks the string to the count
// actually read, so a missing or shorter file gives a shorter string, possibly empty, that cannot
// equal a longer signature.
std::string fileStart(const std::string &path, std::size_t length)
{
    std::ifstream file(path, std::ios::binary);
    std::string start(length, '\0');
    file.read(start.data(), static_cast<std::streamsize>(length));
    start.resize(static_cast<std::size_t>(file.gcount()));
    return start;
}

bool isMapped(const std::string &library)
{
    // RTLD_NOLOAD makes dlopen only report a library already in the process, never load one. The
    // dlclose drops the reference that a successful lookup added, so probing leaves the process as
    // it found it.
    void *handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

// Both formats the real platform's builds write. The code's file name differs from the bundle's, so
// only a read Info.plist finds it.
struct FormatCase {
    const char *name;
    const char *bundle;
    // Compared against the file's first bytes: "<?xml" (5 bytes) for the XML case, "bplist00" (8
    // bytes) for the binary one.
    const char *signature; // how the file on disk starts
    const char *principalClass;
};

// One row per Info.plist format. The test first checks each file's signature, so a fixture rebuilt
// in the wrong format fails at once instead of passing for the wrong reason.
const FormatCase formats[] = {
    {"Xml", "XmlInfo.framework", "<?xml", "XmlInfoFixture"},
    {"Binary", "BinaryInfo.framework", "bplist00", "BinaryInfoFixture"},
};

class InfoPlistFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    PoolScope pool_;
};

TEST_P(InfoPlistFormat, NamesTheCodeAndThePrincipalClass)
{
    const FormatCase &row = GetParam();
    const std::string signature = row.signature;
    // Reads only signature.size() bytes, e.g. 8 for "bplist00", so the comparison is of equal
    // lengths unless the file is shorter.
    ASSERT_EQ(fileStart(fixturePath(std::string(row.bundle) + "/Info.plist"), signature.size()), signature);
    id bundle = bundleAt(fixturePath(row.bundle));
    ASSERT_NE(bundle, nil);
    // The class must be absent before the test, or a later lookup could not show that
    // -principalClass is what loaded the code.
    ASSERT_EQ(objc_lookUpClass(row.principalClass), Nil) << "the code was loaded before the test";
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), NO);

    // -principalClass loads the code first.
    Class principal = send<Class>(bundle, "principalClass");
    ASSERT_NE(principal, Nil);
    EXPECT_STREQ(class_getName(principal), row.principalClass);
    // The class answered is the one registered with the runtime under that name, not a copy or
    // another class of the same name.
    EXPECT_EQ(principal, objc_lookUpClass(row.principalClass));
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), YES);
    // After loading, a second -principalClass answers the same class again.
    EXPECT_EQ(send<Class>(bundle, "principalClass"), principal);
}

// Test names come from each row's name field, e.g. InfoPlistFormat/Xml.
INSTANTIATE_TEST_SUITE_P(Bundles, InfoPlistFormat, ::testing::ValuesIn(formats),
                         [](const auto &info) { return std::string(info.param.name); });

// With no usable Info.plist the code is the file named after the bundle, without its extension.
struct NameFallbackCase {
    const char *name;
    const char *bundle;
    const char *fixtureClass;
};

const NameFallbackCase nameFallbacks[] = {
    {"NoInfoPlist", "NoInfo.bundle", "NoInfoFixture"},
    {"MalformedInfoPlist", "GarbledInfo.bundle", "GarbledInfoFixture"},
};

class ExecutableNamedAfterTheBundle : public ::testing::TestWithParam<NameFallbackCase> {
protected:
    PoolScope pool_;
};

TEST_P(ExecutableNamedAfterTheBundle, LoadsAndHasNoPrincipalClass)
{
    const NameFallbackCase &row = GetParam();
    id bundle = bundleAt(fixturePath(row.bundle));
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), NO);
    // Falling back to the bundle's name is not an error, so -load must answer YES and write
    // nothing to stderr.
    std::string log = captureStderr([&] { EXPECT_EQ(send<BOOL>(bundle, "load"), YES); });
    EXPECT_EQ(log, "");
    EXPECT_NE(objc_lookUpClass(row.fixtureClass), Nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), YES);
    // The code loaded, but with no Info.plist naming a class, -principalClass answers Nil.
    EXPECT_EQ(send<Class>(bundle, "principalClass"), Nil);
}

INSTANTIATE_TEST_SUITE_P(Bundles, ExecutableNamedAfterTheBundle, ::testing::ValuesIn(nameFallbacks),
                         [](const auto &info) { return std::string(info.param.name); });

// An Info.plist cannot point the loader at a file outside its bundle, even a loadable one.
struct EscapeCase {
    const char *name;
    const char *bundle;
};

const EscapeCase escapes[] = {
    {"ParentDirectory", "EscapeParent.bundle"},
    {"AbsolutePath", "EscapeAbsolute.bundle"},
    {"DotDot", "EscapeDotDot.bundle"},
};

class ExecutableOutsideTheBundle : public ::testing::TestWithParam<EscapeCase> {
protected:
    PoolScope pool_;
};

TEST_P(ExecutableOutsideTheBundle, GivesNoCodeToLoad)
{
    const std::string outside = fixturePath("OutsideCode");
    // The outside file exists as a regular file, so a NO from -load shows the path was refused,
    // not that its target was missing.
    ASSERT_TRUE(std::filesystem::is_regular_file(outside));
    id bundle = bundleAt(fixturePath(GetParam().bundle));
    ASSERT_NE(bundle, nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), NO);

    BOOL loaded = YES;
    const std::string log = captureStderr([&] { loaded = send<BOOL>(bundle, "load"); });
    EXPECT_EQ(loaded, NO);
    // Exactly one newline, and it is the last character: the refusal is logged as a single line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.back(), '\n');
    // The line names the bundle by its canonical path, the same form -bundlePath answers.
    EXPECT_NE(log.find(canonicalPath(fixturePath(GetParam().bundle))), std::string::npos) << log;

    Class principal = Nil;
    // -principalClass also tries to load the code. Its log is captured to keep it off the test
    // output, but not checked here.
    captureStderr([&] { principal = send<Class>(bundle, "principalClass"); });
    EXPECT_EQ(principal, Nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), NO);
    // Even though -load answered NO, this checks that the outside file was never mapped into the
    // process.
    EXPECT_FALSE(isMapped(outside));
    EXPECT_EQ(objc_lookUpClass("OutsideFixture"), Nil);
}

INSTANTIATE_TEST_SUITE_P(Bundles, ExecutableOutsideTheBundle, ::testing::ValuesIn(escapes),
                         [](const auto &info) { return std::string(info.param.name); });

// The code loads, but NSPrincipalClass gives no class: nil, never another class.
struct NoPrincipalCase {
    const char *name;
    const char *bundle;
    const char *fixtureClass;
};

const NoPrincipalCase noPrincipals[] = {
    {"KeyMissing", "NoPrincipal.framework", "NoPrincipalFixture"},
    {"KeyOfTheWrongType", "WrongTypePrincipal.framework", "WrongTypePrincipalFixture"},
    {"NamesNoRegisteredClass", "UnknownPrincipal.framework", "UnknownPrincipalFixture"},
};

class NoPrincipalClass : public ::testing::TestWithParam<NoPrincipalCase> {
protected:
    PoolScope pool_;
};

TEST_P(NoPrincipalClass, AnswersNilAfterLoadingTheCode)
{
    const NoPrincipalCase &row = GetParam();
    id bundle = bundleAt(fixturePath(row.bundle));
    ASSERT_NE(bundle, nil);
    // -principalClass is sent without a prior -load, so the isLoaded and class checks that follow
    // show it loaded the code even though no class came of it.
    EXPECT_EQ(send<Class>(bundle, "principalClass"), Nil);
    EXPECT_EQ(send<BOOL>(bundle, "isLoaded"), YES);
    EXPECT_NE(objc_lookUpClass(row.fixtureClass), Nil);
}

INSTANTIATE_TEST_SUITE_P(Bundles, NoPrincipalClass, ::testing::ValuesIn(noPrincipals),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace foundation_test
