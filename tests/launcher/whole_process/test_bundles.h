// Where the built application bundles stand: each is <build>/<Name>.app with a copy of Game in it.
#pragma once

#include <string>

namespace launcher_test {

inline std::string bundlePath(const std::string &name) { return std::string(LAUNCHER_TEST_BUILD_DIR) + '/' + name + ".app"; }

inline std::string gameIn(const std::string &bundle) { return bundlePath(bundle) + "/Game"; }

inline std::string frameworkPathIn(const std::string &bundle)
{
    return bundlePath(bundle) + "/Frameworks/EngineFramework.framework";
}

} // namespace launcher_test
