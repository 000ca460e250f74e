// The two keys of a bundle's Info.plist that NSBundle uses.
#pragma once

#include <optional>
#include <string>

namespace foundation {

struct BundleInfo {
    std::optional<std::string> executableName;     // CFBundleExecutable, when it is a string
    std::optional<std::string> principalClassName; // NSPrincipalClass, when it is a string
};

// Reads <bundlePath>/Info.plist, XML or binary. A missing, unreadable, oversized or malformed file, or
// one whose top level is not a dictionary, gives no keys at all.
BundleInfo readBundleInfo(const std::string &bundlePath);

} // namespace foundation
