#include "test_bundle.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace hostile {

fs::path builtGame() { return HOSTILE_BUILT_GAME; }
fs::path builtFrameworkCode() { return HOSTILE_BUILT_FRAMEWORK; }
fs::path builtFrameworkInfoPlist() { return fs::path(HOSTILE_BUILT_FRAMEWORK).parent_path() / "Info.plist"; }

TestBundle::TestBundle(const fs::path &folder, const fs::path &appPath)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    app_ = fs::canonical(folder) / appPath;
    // Only the platform libraries, beside the bundle: whatever else the build puts in its lib/ (another
    // EngineFramework, say) must not be found in place of a damaged one.
    const fs::path libraries = app_.parent_path() / "lib";
    fs::create_directories(libraries);
    for (const char *library : {HOSTILE_OBJC_LIBRARY, HOSTILE_FOUNDATION_LIBRARY})
        fs::create_symlink(library, libraries / fs::path(library).filename());
    fs::create_directories(app_);
    fs::copy_file(builtGame(), executable());
    // From inside the bundle: the framework's own path may be longer than a path can be.
    const fs::path startedIn = fs::current_path();
    fs::current_path(app_);
    const fs::path framework = fs::path("Frameworks") / "EngineFramework.framework";
    fs::create_directories(framework);
    fs::copy_file(builtFrameworkCode(), framework / "EngineFramework");
    fs::copy_file(builtFrameworkInfoPlist(), framework / "Info.plist");
    fs::current_path(startedIn);
}

void writeFile(const fs::path &path, const std::string &contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace hostile
