#include "info_plist.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace foundation {
namespace {

// libplist takes a 32-bit length; an Info.plist is a few kilobytes. Anything far larger is not one.
constexpr std::uintmax_t maximumInfoPlistSize = 64u << 20;

std::optional<std::string> readSmallFile(const std::string &path)
{
    // Only a regular file: a FIFO or device of that name would block or never end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string contents;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        contents.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (contents.size() > maximumInfoPlistSize)
            return std::nullopt;
    }
    if (file.bad())
        return std::nullopt;
    return contents;
}

std::optional<std::string> stringValue(plist_t dictionary, const char *key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char *value = nullptr;
    plist_get_string_val(node, &value);
    if (value == nullptr)
        return std::nullopt;
    std::string result(value);
    std::free(value);
    return result;
}

} // namespace

BundleInfo readBundleInfo(const std::string &bundlePath)
{
    const std::optional<std::string> contents = readSmallFile(bundlePath + "/Info.plist");
    if (!contents || contents->empty())
        return {};
    plist_t root = nullptr;
    plist_from_memory(contents->data(), static_cast<std::uint32_t>(contents->size()), &root);
    if (root == nullptr)
        return {};
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (plist_get_node_type(root) != PLIST_DICT)
        return {};
    return {stringValue(root, "CFBundleExecutable"), stringValue(root, "NSPrincipalClass")};
}

} // namespace foundation
