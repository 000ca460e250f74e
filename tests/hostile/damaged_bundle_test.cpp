// Damaged application bundles, each started through a copy of the real Game executable, as a person
// would start it. Whatever the damage, the process ends by itself (no hang), by exit and not by a signal,
// with the exit status and the exact stderr lines the row names: the dynamic loader's own line when the
// framework's code cannot be mapped at start (the executable names it as a required library), else the
// NSBundle log lines, if any, and the launcher's one line. Under the asan build a leak would add its
// report to stderr and fail the row.
#include "child_process.h"
#include "info_plists.h"
#include "test_bundle.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace hostile;
using namespace test_support;

namespace {

// Generous: the rows take well under a second each, even under a sanitizer or an emulator.
constexpr std::chrono::seconds hangGuard{300};

// The executable names its framework by its place in the bundle ($ORIGIN/Frameworks/...), so the
// loader names the very file it could not use. It has no table of error texts but for a few: the others
// it gives as "Error <errno>".
const std::string loaderNotFound =
    "{game}: error while loading shared libraries: {code}: cannot open shared object file: No such file or directory";
const std::string loaderFileTooShort = "{game}: error while loading shared libraries: {code}: file too short";
const std::string launcherNoInstance = "Game: could not start the engine framework: no instance from {framework}";

struct Row {
    const char *name;
    std::function<void(const TestBundle &)> damage;
    int exitStatus; // ignored when `signal` is set
    std::vector<std::string> stderrLines; // with {game}, {framework} and {code} standing for the paths
    int signal = 0;
    std::function<fs::path(const fs::path &folder)> appPath = [](const fs::path &) { return fs::path("Game.app"); };
    const char *skipReason = nullptr; // when set and the row cannot be made here
};

void replaceCode(const TestBundle &bundle, const std::string &contents) { writeFile(bundle.frameworkCode(), contents); }

void patchCode(const TestBundle &bundle, std::size_t offset, unsigned char byte)
{
    std::fstream file(bundle.frameworkCode(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(static_cast<char>(byte));
}

// e_machine (its low byte; both values fit in it) of a machine that is not this one.
#if defined(__x86_64__)
constexpr unsigned char otherMachine = 183; // EM_AARCH64
#else
constexpr unsigned char otherMachine = 62; // EM_X86_64
#endif

void replaceInfoPlist(const TestBundle &bundle, const std::string &contents) { writeFile(bundle.infoPlist(), contents); }

// `text` with its byte at `offset` made NUL, where `text` first appears in `document`.
std::string withByteReplaced(std::string document, const std::string &text, std::size_t offset)
{
    document.at(document.find(text) + offset) = '\0';
    return document;
}

std::string goodXml() { return xmlInfoPlistWithPrincipalClass("<string>EngineFramework</string>"); }

// An app path, below `folder`, that makes the framework's code path exactly `length` bytes long.
fs::path appPathWithCodePathLength(const fs::path &folder, std::size_t length)
{
    const std::string fixed = fs::canonical(folder).string() + "/Game.app/Frameworks/EngineFramework.framework/EngineFramework";
    std::size_t padding = length - fixed.size(); // each nested directory costs its name plus a slash
    fs::path app;
    while (padding > 0) {
        const std::size_t name = std::min<std::size_t>(padding - 1, 200);
        app /= std::string(std::max<std::size_t>(name, 1), 'd');
        padding -= std::max<std::size_t>(name, 1) + 1;
    }
    return app / "Game.app";
}

// qemu-user reports the signal that ended its guest on stderr ("qemu: uncaught target signal 7 (Bus
// error) - core dumped"): that line is the emulator's, not the program's.
std::string withoutEmulatorSignalReport(std::string text)
{
    const char *runner = std::getenv("BUNDLE_RUNNER");
    if (runner == nullptr || *runner == '\0')
        return text;
    const std::string report = "qemu: uncaught target signal ";
    const std::size_t start = text.rfind(report);
    if (start != std::string::npos && (start == 0 || text[start - 1] == '\n')) {
        const std::size_t end = text.find('\n', start);
        text.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
    }
    return text;
}

std::string substitute(std::string text, const TestBundle &bundle)
{
    const std::pair<std::string, std::string> names[] = {
        {"{game}", bundle.executable().string()},
        {"{framework}", bundle.framework().string()},
        {"{code}", bundle.frameworkCode().string()},
    };
    for (const auto &[placeholder, value] : names) {
        for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;)
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

const Row rows[] = {
    // The framework's code, mapped by the dynamic loader before main.
    {"FrameworkFolderMissing", [](const TestBundle &b) { fs::remove_all(b.framework()); }, 127, {loaderNotFound}},
    {"FrameworkFolderEmpty",
     [](const TestBundle &b) {
         fs::remove_all(b.framework());
         fs::create_directory(b.framework());
     },
     127,
     {loaderNotFound}},
    {"CodeFileEmpty", [](const TestBundle &b) { replaceCode(b, ""); }, 127, {loaderFileTooShort}},
    {"CodeFileTruncatedInsideItsElfHeader", [](const TestBundle &b) { replaceCode(b, readFile(b.frameworkCode()).substr(0, 32)); }, 127,
     {loaderFileTooShort}},
    // glibc's loader maps the segments the program headers name without checking them against the file's
    // size, then reads them: the process dies of SIGBUS before main, before any code of ours runs.
    {"CodeFileTruncatedInsideItsLoadedSegments", [](const TestBundle &b) { replaceCode(b, readFile(b.frameworkCode()).substr(0, 1000)); }, 0,
     {}, SIGBUS},
    {"CodeFileIsText",
     [](const TestBundle &b) {
         replaceCode(b, "This is not a shared object but a note about one, long enough to hold an ELF header.\n");
     },
     127,
     {"{game}: error while loading shared libraries: {code}: invalid ELF header"}},
    // e_machine: a library for another machine is passed over in the search, as if absent.
    {"CodeFileForAnotherMachine", [](const TestBundle &b) { patchCode(b, 18, otherMachine); }, 127,
     {loaderNotFound}},
    {"CodeFileOfTheOtherElfClass", [](const TestBundle &b) { patchCode(b, 4, 1 /* ELFCLASS32 */); }, 127,
     {"{game}: error while loading shared libraries: {code}: wrong ELF class: ELFCLASS32"}},
    {"CodeFileNotReadable", [](const TestBundle &b) { fs::permissions(b.frameworkCode(), fs::perms::none); }, 127,
     {loaderNotFound}, 0, Row{}.appPath, "root reads any file: an unreadable file cannot be made"},
    {"FrameworkPathIsASymlinkLoop",
     [](const TestBundle &b) {
         fs::remove_all(b.framework());
         fs::create_symlink(b.framework().filename(), b.framework());
     },
     127,
     {"{game}: error while loading shared libraries: {code}: cannot open shared object file: Error 40"}}, // ELOOP
    {"FrameworkPathIsAFile",
     [](const TestBundle &b) {
         fs::remove_all(b.framework());
         writeFile(b.framework(), "not a folder\n");
     },
     127,
     {"{game}: error while loading shared libraries: {code}: cannot open shared object file: Error 20"}}, // ENOTDIR
    {"FrameworkPathIsADanglingSymlink",
     [](const TestBundle &b) {
         fs::remove_all(b.framework());
         fs::create_symlink("Nowhere.framework", b.framework());
     },
     127,
     {loaderNotFound}},

    // Info.plist: the code is mapped, so only the principal class is lost.
    {"InfoPlistMissing", [](const TestBundle &b) { fs::remove(b.infoPlist()); }, 1, {launcherNoInstance}},
    {"InfoPlistEmpty", [](const TestBundle &b) { replaceInfoPlist(b, ""); }, 1, {launcherNoInstance}},
    {"InfoPlistTruncatedXml", [](const TestBundle &b) { replaceInfoPlist(b, goodXml().substr(0, goodXml().size() / 2)); }, 1,
     {launcherNoInstance}},
    {"InfoPlistTruncatedBinary",
     [](const TestBundle &b) {
         const std::string binary = binaryFromXml(goodXml());
         replaceInfoPlist(b, binary.substr(0, binary.size() - 10));
     },
     1,
     {launcherNoInstance}},
    {"PrincipalClassIsANumber", [](const TestBundle &b) { replaceInfoPlist(b, xmlInfoPlistWithPrincipalClass("<integer>42</integer>")); }, 1,
     {launcherNoInstance}},
    {"PrincipalClassIsAnArray",
     [](const TestBundle &b) { replaceInfoPlist(b, xmlInfoPlistWithPrincipalClass("<array><string>EngineFramework</string></array>")); }, 1,
     {launcherNoInstance}},
    {"TopLevelIsAnArray",
     [](const TestBundle &b) {
         replaceInfoPlist(b, "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>NSPrincipalClass</string>"
                             "<string>EngineFramework</string></array></plist>");
     },
     1,
     {launcherNoInstance}},
    {"PrincipalClassIsAHugeString",
     [](const TestBundle &b) { replaceInfoPlist(b, xmlInfoPlistWithPrincipalClass("<string>" + std::string(8u << 20, 'E') + "</string>")); }, 1,
     {launcherNoInstance}},
    // Sound in every other way: only its size keeps it from being read.
    {"InfoPlistLargerThanAnyInfoPlist",
     [](const TestBundle &b) {
         replaceInfoPlist(b, xmlInfoPlist("\t<key>Padding</key>\n\t<string>" + std::string(65u << 20, 'p') +
                                          "</string>\n\t<key>NSPrincipalClass</key>\n\t<string>EngineFramework</string>\n"));
     },
     1,
     {launcherNoInstance}},
    {"PrincipalClassIsNotUtf8", [](const TestBundle &b) { replaceInfoPlist(b, xmlInfoPlistWithPrincipalClass("<string>Engine\xff\xfe""Framework</string>")); }, 1,
     {launcherNoInstance}},
    // libplist asserts (and so aborts) when asked for a string or key that holds a NUL byte.
    {"PrincipalClassHoldsANulByte",
     [](const TestBundle &b) { replaceInfoPlist(b, withByteReplaced(binaryFromXml(xmlInfoPlistWithPrincipalClass("<string>EngineXFramework</string>")), "EngineXFramework", 6)); },
     1,
     {launcherNoInstance}},
    {"KeyHoldsANulByte",
     [](const TestBundle &b) { replaceInfoPlist(b, withByteReplaced(binaryFromXml(goodXml()), "CFBundleIdentifier", 8)); }, 0, {}},
    {"PrincipalClassDoesNotExist", [](const TestBundle &b) { replaceInfoPlist(b, xmlInfoPlistWithPrincipalClass("<string>NoSuchEngine</string>")); }, 1,
     {launcherNoInstance}},
    {"InfoPlistNestedDeeplyInXml", [](const TestBundle &b) { replaceInfoPlist(b, deeplyNestedXml(300000)); }, 1, {launcherNoInstance}},
    {"InfoPlistNestedDeeplyInBinary", [](const TestBundle &b) { replaceInfoPlist(b, deeplyNestedBinary(300000)); }, 1, {launcherNoInstance}},
    {"InfoPlistIsAFifo",
     [](const TestBundle &b) {
         fs::remove(b.infoPlist());
         ::mkfifo(b.infoPlist().c_str(), 0644);
     },
     1,
     {launcherNoInstance}},
    {"InfoPlistIsAFolder",
     [](const TestBundle &b) {
         fs::remove(b.infoPlist());
         fs::create_directory(b.infoPlist());
     },
     1,
     {launcherNoInstance}},
    {"ExecutableNameIsMissingFile",
     [](const TestBundle &b) {
         replaceInfoPlist(b, xmlInfoPlist("\t<key>CFBundleExecutable</key>\n\t<string>Missing</string>\n"
                                          "\t<key>NSPrincipalClass</key>\n\t<string>EngineFramework</string>\n"));
     },
     1,
     // -load, then -principalClass loading again: each failed attempt says so.
     {"NSBundle: error loading {framework}/Missing: {framework}/Missing: cannot open shared object file: No such file or directory",
      "NSBundle: error loading {framework}/Missing: {framework}/Missing: cannot open shared object file: No such file or directory",
      launcherNoInstance}},
    {"ExecutableNameLeavesTheBundle",
     [](const TestBundle &b) {
         replaceInfoPlist(b, xmlInfoPlist("\t<key>CFBundleExecutable</key>\n\t<string>../../Game</string>\n"
                                          "\t<key>NSPrincipalClass</key>\n\t<string>EngineFramework</string>\n"));
     },
     1,
     {"NSBundle: cannot load {framework}: the bundle names no executable file",
      "NSBundle: cannot load {framework}: the bundle names no executable file", launcherNoInstance}},

    // Sound bundles in unusual places or forms start the engine.
    {"InfoPlistInBinaryForm", [](const TestBundle &b) { replaceInfoPlist(b, binaryFromXml(goodXml())); }, 0, {}},
    {"ExecutableNameIsANumber",
     [](const TestBundle &b) {
         replaceInfoPlist(b, xmlInfoPlist("\t<key>CFBundleExecutable</key>\n\t<integer>7</integer>\n"
                                          "\t<key>NSPrincipalClass</key>\n\t<string>EngineFramework</string>\n"));
     },
     0,
     {}},
    {"BundlePathWithSpaces", [](const TestBundle &) {}, 0, {}, 0, [](const fs::path &) { return fs::path("My Games/The Game.app"); }},
    {"BundlePathNonAscii", [](const TestBundle &) {}, 0, {}, 0,
     [](const fs::path &) { return fs::path("Spiele \xc3\xa4\xc3\xb6\xc3\xbc/\xe6\xb8\xb8\xe6\x88\x8f.app"); }},
    {"BundlePathNearPathMax", [](const TestBundle &) {}, 0, {}, 0,
     [](const fs::path &folder) { return appPathWithCodePathLength(folder, PATH_MAX - 1); }},
    // The executable can still be started, but its framework's path is longer than any path can be.
    {"BundlePathTooLongForTheFramework", [](const TestBundle &) {}, 127,
     {"{game}: error while loading shared libraries: {code}: cannot open shared object file: Error 36"}, 0, // ENAMETOOLONG
     [](const fs::path &folder) { return appPathWithCodePathLength(folder, PATH_MAX + 8); }},
    // No NSString can hold the main bundle's path, so no framework bundle is found.
    {"BundlePathNotUtf8", [](const TestBundle &) {}, 1,
     {"Game: could not start the engine framework: no instance from <main bundle not found>/Frameworks/EngineFramework.framework"}, 0,
     [](const fs::path &) { return fs::path("Game\xff\xfe.app"); }},
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

class DamagedBundle : public testing::TestWithParam<Row> {
protected:
    // Read by the started processes only (this one read its options when it started); a setting made
    // by whoever runs the tests wins.
    static void SetUpTestSuite() { ::setenv("LSAN_OPTIONS", "suppressions=" HOSTILE_LEAK_SUPPRESSIONS ":print_suppressions=0", 0); }
};

TEST_P(DamagedBundle, EndsWithTheExpectedStatusAndLines)
{
    const Row &row = GetParam();
    if (row.skipReason != nullptr && ::geteuid() == 0) {
        GTEST_SKIP() << row.skipReason;
    }

    const fs::path folder = fs::path(HOSTILE_WORK_FOLDER) / row.name;
    fs::create_directories(folder);
    const TestBundle bundle(folder, row.appPath(folder));
    row.damage(bundle);

    const ProcessResult result = runProgram(bundle.executable().string(), {bundle.executable().string(), "--hostile"}, hangGuard);

    ASSERT_FALSE(result.killedAsHung) << describe(result);
    std::string expectedError;
    for (const std::string &line : row.stderrLines)
        expectedError += substitute(line, bundle) + "\n";
    if (row.signal != 0) {
        EXPECT_EQ(result.signal, row.signal) << describe(result);
    } else {
        EXPECT_EQ(result.exitStatus, row.exitStatus) << describe(result);
        EXPECT_FALSE(result.signal) << describe(result);
    }
    EXPECT_EQ(withoutEmulatorSignalReport(result.err), expectedError);
    if (row.exitStatus == 0 && row.signal == 0) {
        EXPECT_NE(result.out.find("EngineFramework: main loop finished"), std::string::npos) << describe(result);
    }

    if (!HasFailure())
        fs::remove_all(folder); // a failed row's bundle stays for a look
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedBundle, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

} // namespace
