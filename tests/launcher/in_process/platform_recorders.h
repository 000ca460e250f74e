// Recording (and, when a test asks, scripted) versions of the platform methods the launcher uses, put
// in place with class_replaceMethod for the life of one test:
// - -retain/-release on NSObject (so on every bundle and string) and on constant strings, which log the
//   receiver and then do what the original does (not on NSObject's class side: with the GNU runtime the
//   root's metaclass shares the root's instance methods, so replacing one there replaces both);
// - NSBundle's +mainBundle, +bundleWithPath:, -bundlePath, -isLoaded, -load, -principalClass and
//   NSString's -stringByAppendingString:, which log the message, raise when the scenario says so, and
//   answer the scripted value if there is one, else the original's answer.
// The scripted engine records the claims of its instances and of its class itself; they are left out here.
#pragma once

#include <objc/objc.h>

#include <optional>

namespace launcher_test {

struct PlatformScript {
    std::optional<id> mainBundle;
    std::optional<id> bundlePath;
    std::optional<id> appendedString;
    std::optional<BOOL> isLoaded;
    std::optional<BOOL> load;
    std::optional<Class> principalClass;
    // Autoreleased by +mainBundle into whatever pool is current, to show when that pool is popped.
    id poolSentinel = nil;
};

class PlatformRecorders {
public:
    PlatformRecorders();
    ~PlatformRecorders();
    PlatformRecorders(const PlatformRecorders &) = delete;
    PlatformRecorders &operator=(const PlatformRecorders &) = delete;
};

PlatformScript &platformScript();

// The platform's own answers, whether or not the recorders are in place.
id originalMainBundle();
id originalBundlePath(id bundle);
id originalBundleWithPath(id path);

} // namespace launcher_test
