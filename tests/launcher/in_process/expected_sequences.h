// The loader's whole sequence on the normal path, as the log renders it: each message, each claim as
// the very next step after its message, each release where the launcher is done with the value.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace launcher_test {

inline const std::string frameworkSuffixArgument = "\"/Frameworks/EngineFramework.framework\"";

// Up to and including the claim of the framework bundle.
inline const std::vector<std::string> findingTheFramework = {
    "NSBundle mainBundle",
    "retain main bundle",
    "main bundle bundlePath",
    "retain bundle path",
    "release main bundle",
    "bundle path stringByAppendingString: " + frameworkSuffixArgument,
    "retain framework path",
    "release bundle path",
    "NSBundle bundleWithPath: framework path",
    "retain framework bundle",
};

// isLoaded answers YES and the instance has no application controller.
inline const std::vector<std::string> loaderNormalPath = {
    "NSBundle mainBundle",
    "retain main bundle",
    "main bundle bundlePath",
    "retain bundle path",
    "release main bundle",
    "bundle path stringByAppendingString: " + frameworkSuffixArgument,
    "retain framework path",
    "release bundle path",
    "NSBundle bundleWithPath: framework path",
    "retain framework bundle",
    "framework bundle isLoaded",
    "framework bundle principalClass",
    "principal class getInstance",
    "retain instance",
    "instance appController",
    "instance setExecuteHeader: executable header",
    "release framework bundle",
    "release framework path",
    "autorelease instance",
};

// The same when isLoaded answers NO: load is sent once, right after it.
inline std::vector<std::string> loadingTheFramework(std::vector<std::string> lines)
{
    const auto isLoaded = std::find(lines.begin(), lines.end(), "framework bundle isLoaded");
    if (isLoaded != lines.end())
        lines.insert(isLoaded + 1, "framework bundle load");
    return lines;
}

} // namespace launcher_test
