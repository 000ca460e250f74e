// libFuzzer target: the fuzzer's input becomes the Info.plist of a bundle, read as NSBundle reads it
// (the file read, the nesting checks, libplist, the two keys). Bundles are cached per path for the life
// of a process, so the reader is called directly rather than through a fresh NSBundle per input.
#include "info_plist.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string bundleDirectory;

void writeInfoPlist(const std::uint8_t *data, std::size_t size)
{
    const std::string path = bundleDirectory + "/Info.plist";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/info-plist-fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    bundleDirectory = pattern;
    // Left behind only if the process dies; one small folder.
    std::atexit([] {
        ::unlink((bundleDirectory + "/Info.plist").c_str());
        ::rmdir(bundleDirectory.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeInfoPlist(data, size);
    const foundation::BundleInfo info = foundation::readBundleInfo(bundleDirectory);
    // Touch what was read, so that a bad string shows here and not later.
    std::size_t total = 0;
    if (info.executableName)
        total += info.executableName->size();
    if (info.principalClassName)
        total += info.principalClassName->size();
    return total == SIZE_MAX ? -1 : 0;
}
