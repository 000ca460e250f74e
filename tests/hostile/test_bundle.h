// An application bundle laid out afresh for one test, from the built Game executable and engine
// framework, in a folder of the build tree:
//
//   <folder>/.../lib/             links to the platform libraries (what $ORIGIN/../lib finds)
//   <folder>/.../<app>/Game           a copy, so that $ORIGIN and the main bundle are this bundle
//   <folder>/.../<app>/Frameworks/EngineFramework.framework/{EngineFramework,Info.plist}
#pragma once

#include <filesystem>
#include <string>

namespace hostile {

class TestBundle {
public:
    // `folder` is emptied first; `appPath` is the bundle's path relative to it.
    TestBundle(const std::filesystem::path &folder, const std::filesystem::path &appPath = "Game.app");

    const std::filesystem::path &app() const { return app_; }
    std::filesystem::path executable() const { return app_ / "Game"; }
    std::filesystem::path framework() const { return app_ / "Frameworks" / "EngineFramework.framework"; }
    std::filesystem::path frameworkCode() const { return framework() / "EngineFramework"; }
    std::filesystem::path infoPlist() const { return framework() / "Info.plist"; }

private:
    std::filesystem::path app_;
};

// The built pieces a bundle is assembled from.
std::filesystem::path builtGame();
std::filesystem::path builtFrameworkCode();
std::filesystem::path builtFrameworkInfoPlist();

void writeFile(const std::filesystem::path &path, const std::string &contents);
std::string readFile(const std::filesystem::path &path);

} // namespace hostile
