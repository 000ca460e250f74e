// NSBundle: a directory on disk, its Info.plist and its code.
//
// One bundle object stands for one canonical path (symlinks resolved, absolute, no trailing slash) and
// lives as long as the process: +bundleWithPath: answers the cached object at +0. Info.plist is read
// once, when the object is made. Code is loaded with dlopen; a library that the process already has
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
    std::string executablePath; // empty when the bundle names no usable executable
    std::optional<std::string> principalClassName;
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

std::optional<std::string> canonicalDirectory(const char *path)
{
    char resolved[PATH_MAX];
    if (path == nullptr || ::realpath(path, resolved) == nullptr)
        return std::nullopt;
    struct stat status {};
    if (::stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode) || ::access(resolved, R_OK | X_OK) != 0)
        return std::nullopt;
    return std::string(resolved);
}

id newBundle(const std::string &directory)
{
    id path = newString(directory);
    if (path == nil)
        return nil; // not UTF-8: no NSString can name it
    const BundleInfo info = readBundleInfo(directory);
    auto *state = new BundleState;
    state->path = path;
    state->directory = directory;
    state->executablePath = executablePathOf(directory, info.executableName);
    state->principalClassName = info.principalClassName;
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

id bundleAt(const char *path)
{
    const std::optional<std::string> directory = canonicalDirectory(path);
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

bool isLoaded(BundleState &state)
{
    if (state.loaded.load(std::memory_order_acquire))
        return true;
    if (state.executablePath.empty())
        return false;
    std::lock_guard lock(state.loading);
    if (state.loaded.load(std::memory_order_relaxed))
        return true;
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
    if (state.executablePath.empty()) {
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
        std::string directory(executable);
        directory.erase(directory.find_last_of('/'));
        return bundleAt(directory.empty() ? "/" : directory.c_str());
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
    if (!load(state) || !state.principalClassName)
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
