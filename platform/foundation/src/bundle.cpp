// NSBundle: a directory on disk, its Info.plist and its code.
//
// One bundle object stands for one canonical path (symlinks resolved, absolute, no trailing slash) and
// lives as long as the process: +bundleWithPath: answers the cached object at +0. Info.plist is read
// once, when the bundle's code or principal class is first asked about (a bundle used only for its path,
// like the main bundle at launch, never parses it). Code is loaded with dlopen; a library that the process already has
// mapped (one it linked at start, say) counts as loaded, by file identity, through RTLD_NOLOAD.
//
// Absent is not broken: a missing path answers nil quietly. A bundle whose code cannot be loaded says
// why, in one line on stderr, as the platform's own log.
#include "class_building.h"
#include "registration.h"
#include "info_plist.h"
#include "strings.h"

#include <objc/objc-arc.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace foundation {
namespace {

struct BundleState {
    id path = nil; // the canonical path as an NSString, owned (+1)
    std::string directory;
    std::once_flag infoRead;
    std::string executablePath; // empty when the bundle names no usable executable; valid once infoRead
    std::optional<std::string> principalClassName; // valid once infoRead
    std::mutex loading;
    std::atomic<bool> loaded{false};
    void *handle = nullptr;
};

struct BundleLayout {
    Class isa;
    std::uintptr_t extraReferences;
    BundleState *state;
};

Class bundleClass = Nil;

BundleState &stateOf(id bundle) { return *reinterpret_cast<BundleLayout *>(bundle)->state; }

// Log lines stay one line whatever a path holds.
std::string printable(std::string text)
{
    for (char &c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return text;
}

std::string lastComponent(const std::string &path) { return path.substr(path.find_last_of('/') + 1); }

// The executable is the file that CFBundleExecutable names inside the bundle, else the bundle's own
// name without its extension. The name must be a plain file name: Info.plist cannot point the loader at
// a file outside the bundle.
std::string executablePathOf(const std::string &directory, const std::optional<std::string> &declaredName)
{
    std::string name;
    if (declaredName) {
        name = *declaredName;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return {};
    } else {
        name = lastComponent(directory);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
        if (name.empty())
            return {};
    }
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// A readable, searchable directory, or nothing.
bool isUsableDirectory(const char *path)
{
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) && ::access(path, R_OK | X_OK) == 0;
}

std::optional<std::string> canonicalDirectory(const char *path)
{
    char resolved[PATH_MAX];
    if (path == nullptr || ::realpath(path, resolved) == nullptr || !isUsableDirectory(resolved))
        return std::nullopt;
    return std::string(resolved);
}

id newBundle(const std::string &directory)
{
    id path = newString(directory);
    if (path == nil)
        return nil; // not UTF-8: no NSString can name it
    auto *state = new BundleState;
    state->path = path;
    state->directory = directory;
    id bundle = class_createInstance(bundleClass, 0);
    reinterpret_cast<BundleLayout *>(bundle)->state = state;
    return bundle;
}

std::mutex cacheLock;
std::map<std::string, id> &bundleCache()
{
    static auto *cache = new std::map<std::string, id>; // bundles live as long as the process
    return *cache;
}

id bundleAtCanonical(const std::optional<std::string> &directory)
{
    if (!directory)
        return nil;
    std::lock_guard lock(cacheLock);
    auto &cache = bundleCache();
    if (auto found = cache.find(*directory); found != cache.end())
        return found->second;
    id bundle = newBundle(*directory);
    if (bundle != nil)
        cache.emplace(*directory, bundle); // the cache keeps the +1 of the new object
    return bundle;
}

id bundleAt(const char *path) { return bundleAtCanonical(canonicalDirectory(path)); }

BundleState &withInfo(BundleState &state)
{
    std::call_once(state.infoRead, [&state] {
        const BundleInfo info = readBundleInfo(state.directory);
        state.executablePath = executablePathOf(state.directory, info.executableName);
        state.principalClassName = info.principalClassName;
    });
    return state;
}

// The dynamic loader keeps the path it opened each library under; a library named by exactly this path
// is the one dlopen(path, RTLD_NOLOAD) would find first, without dlopen's set-up of the library's
// dependency list on its first call.
bool isMappedUnderPath(const std::string &path)
{
    return ::dl_iterate_phdr(
               [](dl_phdr_info *info, std::size_t, void *wanted) {
                   return info->dlpi_name != nullptr && *static_cast<const std::string *>(wanted) == info->dlpi_name
                              ? 1
                              : 0;
               },
               const_cast<std::string *>(&path)) != 0;
}

bool isLoaded(BundleState &state)
{
    if (state.loaded.load(std::memory_order_acquire))
        return true;
    if (withInfo(state).executablePath.empty())
        return false;
    std::lock_guard lock(state.loading);
    if (state.loaded.load(std::memory_order_relaxed))
        return true;
    if (isMappedUnderPath(state.executablePath)) {
        state.loaded.store(true, std::memory_order_release);
        return true;
    }
    // Under another name (a symlink, a hard link): dlopen compares file identity.
    void *handle = ::dlopen(state.executablePath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        ::dlerror(); // not mapped is not an error worth keeping
        return false;
    }
    state.handle = handle;
    state.loaded.store(true, std::memory_order_release);
    return true;
}

bool load(BundleState &state)
{
    if (isLoaded(state))
        return true;
    std::lock_guard lock(state.loading);
    if (state.loaded.load(std::memory_order_relaxed))
        return true;
    if (withInfo(state).executablePath.empty()) {
        std::fprintf(stderr, "NSBundle: cannot load %s: the bundle names no executable file\n",
                     printable(state.directory).c_str());
        return false;
    }
    void *handle = ::dlopen(state.executablePath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char *error = ::dlerror();
        std::fprintf(stderr, "NSBundle: error loading %s: %s\n", printable(state.executablePath).c_str(),
                     printable(error == nullptr ? "unknown error" : error).c_str());
        return false;
    }
    state.handle = handle;
    state.loaded.store(true, std::memory_order_release);
    return true;
}

id mainBundle(id, SEL)
{
    static id bundle = [] {
        char executable[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
        if (length <= 0)
            return id{nil};
        executable[length] = '\0';
        const std::string_view path(executable, static_cast<std::size_t>(length));
        const std::size_t slash = path.find_last_of('/');
        const std::string directory(slash == 0 || slash == std::string_view::npos ? "/" : path.substr(0, slash));
        // The kernel's link already names the executable by its canonical path: no realpath needed.
        return bundleAtCanonical(isUsableDirectory(directory.c_str()) ? std::optional(directory) : std::nullopt);
    }();
    return bundle;
}

id bundleWithPath(id, SEL, id path)
{
    std::string_view text;
    if (!stringText(path, text))
        return nil;
    return bundleAt(std::string(text).c_str());
}

id bundlePath(id self, SEL) { return stateOf(self).path; }

BOOL isLoadedMethod(id self, SEL) { return isLoaded(stateOf(self)) ? YES : NO; }

BOOL loadMethod(id self, SEL) { return load(stateOf(self)) ? YES : NO; }

Class principalClass(id self, SEL)
{
    BundleState &state = stateOf(self);
    if (!load(state) || !withInfo(state).principalClassName)
        return Nil;
    return objc_lookUpClass(state.principalClassName->c_str());
}

void dealloc(id self, SEL)
{
    BundleState *state = &stateOf(self);
    objc_release(state->path);
    delete state;
    deallocAsSuperclass(self, bundleClass);
}

} // namespace

void registerBundleClass()
{
    bundleClass = allocateSubclass("NSObject", "NSBundle");
    addWordIvar(bundleClass, "_state", "^v");
    addClassMethod(bundleClass, "mainBundle", mainBundle, "@@:");
    addClassMethod(bundleClass, "bundleWithPath:", bundleWithPath, "@@:@");
    addMethod(bundleClass, "bundlePath", bundlePath, "@@:");
    addMethod(bundleClass, "isLoaded", isLoadedMethod, "C@:");
    addMethod(bundleClass, "load", loadMethod, "C@:");
    addMethod(bundleClass, "principalClass", principalClass, "#@:");
    addMethod(bundleClass, "dealloc", dealloc, "v@:");
    objc_registerClassPair(bundleClass);
    checkIvarOffset(bundleClass, "_state", offsetof(BundleLayout, state));
}

} // namespace foundation
