// Loads Greeter.framework through NSBundle and asks its principal class for a greeting. Prints one line
// and exits 0 when every answer is right; says what went wrong and exits 1 otherwise.
#include <Foundation/NSString.h>
#include <mach-o/ldsyms.h>
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Casts objc_msgSend to the deduced argument types, so callers must pass values already of the
// method's exact types; nothing converts them. Result defaults to id.
template <typename Result = id, typename... Arguments>
Result send(id receiver, const char *selector, Arguments... arguments)
{
    return reinterpret_cast<Result (*)(id, SEL, Arguments...)>(objc_msgSend)(receiver, sel_registerName(selector),
                                                                             arguments...);
}

// Reports the reason on stderr and gives back 1, which check passes on as the exit status.
int fail(const char *what)
{
    std::fprintf(stderr, "check_external_framework: %s\n", what);
    return 1;
}

// The platform libraries in use are the installed ones, not some other copy.
bool isFromInstalledPlatform(const void *symbol)
{
    Dl_info info{};
    // dladdr answers 0 for an address in no loaded object; that counts as not installed.
    if (::dladdr(symbol, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const std::string directory = PLATFORM_LIBRARY_DIR;
    // A prefix comparison, so a library anywhere under the directory counts as installed.
    return std::strncmp(info.dli_fname, directory.c_str(), directory.size()) == 0;
}

int check()
{
    // The runtime's objc_msgSend and the constant string class are checked separately, since each
    // comes from a different library.
    if (!isFromInstalledPlatform(reinterpret_cast<const void *>(&objc_msgSend)) ||
        !isFromInstalledPlatform(reinterpret_cast<const void *>(&NSConstantStringClass)))
        return fail("the platform libraries do not come from the installed prefix");
    // _mh_execute_header must be this executable's own image, whose first four bytes are the ELF
    // magic.
    if (std::memcmp(&_mh_execute_header, "\177ELF", 4) != 0)
        return fail("_mh_execute_header is not this executable's ELF header");

    id bundleClass = reinterpret_cast<id>(objc_getClass("NSBundle"));
    id path = send(reinterpret_cast<id>(objc_getClass("NSString")), "stringWithUTF8String:", GREETER_BUNDLE);
    id bundle = send(bundleClass, "bundleWithPath:", path);
    if (bundle == nil)
        return fail("+bundleWithPath: answered nil for " GREETER_BUNDLE);
    // Asked before -principalClass: +bundleWithPath: alone must not load the framework, only
    // asking for the principal class may.
    if (send<BOOL>(bundle, "isLoaded"))
        return fail("the framework was loaded before it was asked for");
    Class principal = send<Class>(bundle, "principalClass");
    if (principal == Nil)
        return fail("-principalClass answered nil");
    // ExternalGreeter is registered by greeter.cpp's constructor when the framework loads.
    if (std::strcmp(class_getName(principal), "ExternalGreeter") != 0)
        return fail("-principalClass answered another class");
    if (!send<BOOL>(bundle, "isLoaded"))
        return fail("-principalClass did not leave the framework loaded");

    id greeting = send(reinterpret_cast<id>(principal), "greetingFor:", NSSTR("installed SDK"));
    // A nil answer fails without -isEqualToString: being sent to it.
    if (greeting == nil || !send<BOOL>(greeting, "isEqualToString:", NSSTR("hello, installed SDK")))
        return fail("+greetingFor: gave the wrong answer");
    // UTF8String points into the +0 greeting, which stays alive until main pops the pool.
    std::printf("ExternalGreeter says \"%s\"\n", send<const char *>(greeting, "UTF8String"));
    return 0;
}

} // namespace

int main()
{
    // Every +0 answer (path, bundle, greeting) stays valid until check returns, whichever return
    // it takes.
    void *pool = objc_autoreleasePoolPush();
    const int status = check();
    objc_autoreleasePoolPop(pool);
    return status;
}
