#include "info_plist.h"
#include "plist_nesting.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace foundation {
namespace {

// libplist takes a 32-bit length; an Info.plist is a few kilobytes. Anything far larger is not one.
constexpr std::uintmax_t maximumInfoPlistSize = 64u << 20;

// Plain POSIX reads: a stream would set up locales and buffers on the launch path for one small file.
std::optional<std::string> readSmallFile(const std::string &path)
{
    // O_NONBLOCK: a FIFO of that name opens at once and is then turned away as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > maximumInfoPlistSize)
        return std::nullopt;
    std::string contents;
    contents.resize(static_cast<std::size_t>(status.st_size) + 1); // one spare byte shows the end was reached
    std::size_t used = 0;
    for (;;) {
        if (used == contents.size()) {
            if (contents.size() > maximumInfoPlistSize)
                return std::nullopt;
            contents.resize(contents.size() * 2); // the file grew while being read
        }
        const ssize_t count = ::read(fd, contents.data() + used, contents.size() - used);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        used += static_cast<std::size_t>(count);
    }
    if (used > maximumInfoPlistSize)
        return std::nullopt;
    contents.resize(used);
    return contents;
}

std::optional<std::string> stringValue(plist_t dictionary, const char *key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    // Not plist_get_string_val: libplist asserts there that the string holds no NUL byte, and a binary
    // document can give it one. Such a string names no file and no class.
    std::uint64_t length = 0;
    const char *value = plist_get_string_ptr(node, &length);
    if (value == nullptr || std::memchr(value, '\0', length) != nullptr)
        return std::nullopt;
    return std::string(value, length);
}

} // namespace

BundleInfo readBundleInfo(const std::string &bundlePath)
{
    const std::optional<std::string> contents = readSmallFile(bundlePath + "/Info.plist");
    if (!contents || contents->empty())
        return {};
    if (binaryPlistNestsDeeperThan(*contents, maximumPlistNesting))
        return {};
    plist_t root = nullptr;
    plist_from_memory(contents->data(), static_cast<std::uint32_t>(contents->size()), &root);
    if (root == nullptr)
        return {};
    // XML is read without recursion, but freed with it.
    if (plistNestsDeeperThan(root, maximumPlistNesting)) {
        freePlistOfAnyDepth(root);
        return {};
    }
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (plist_get_node_type(root) != PLIST_DICT)
        return {};
    return {stringValue(root, "CFBundleExecutable"), stringValue(root, "NSPrincipalClass")};
}

} // namespace foundation
