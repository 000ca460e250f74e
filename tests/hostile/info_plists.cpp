/*
 * Builds Info.plist documents as strings for the bundle tests. xmlInfoPlist wraps entries in a
 * plist dictionary, and xmlInfoPlistWithPrincipalClass fills it with the framework's keys.
 * binaryFromXml turns such XML into libplist's binary form. The nested builders make documents
 * many arrays deep, in XML and in binary form.
 */
#include "info_plists.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace hostile {

std::string xmlInfoPlist(const std::string &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           entries + "</dict>\n</plist>\n";
}

std::string xmlInfoPlistWithPrincipalClass(const std::string &principalClassValue)
{
    return xmlInfoPlist("\t<key>CFBundleExecutable</key>\n\t<string>EngineFramework</string>\n"
                        "\t<key>CFBundleIdentifier</key>\n\t<string>org.example.EngineFramework</string>\n"
                        "\t<key>NSPrincipalClass</key>\n\t" +
                        principalClassValue + "\n");
}

std::string binaryFromXml(const std::string &xml)
{
    plist_t root = nullptr;
    // A failed parse leaves root null; throwing here stops a row from being built on an empty
    // document.
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    if (root == nullptr)
        throw std::runtime_error("libplist did not read the XML it was given");
    char *binary = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    // The string copies the length bytes, so the buffer libplist wrote can be freed at once.
    std::string result(binary, length);
    std::free(binary);
    return result;
}

std::string deeplyNestedXml(std::size_t depth)
{
    std::string value;
    // Each level costs 15 bytes: "<array>" is 7 and "</array>" is 8.
    value.reserve(depth * 15);
    for (std::size_t level = 0; level < depth; ++level)
        value += "<array>";
    for (std::size_t level = 0; level < depth; ++level)
        value += "</array>";
    // For example, depth 2 gives "<array><array></array></array>" as the NSPrincipalClass value.
    return xmlInfoPlistWithPrincipalClass(value);
}

// Written by hand: libplist's own writer recurses as deep as the document does.
std::string deeplyNestedBinary(std::size_t depth)
{
    // Object 0 is an array holding object 1, and so on; the last one is empty. 4-byte references and
    // offsets keep the layout simple.
    auto bigEndian = [](std::string &out, std::uint64_t value, int bytes) {
        // Most significant byte first: value 0x0102 in 4 bytes gives 00 00 01 02.
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xff);
    };
    std::string data = "bplist00";
    std::string offsets;
    for (std::size_t index = 0; index < depth; ++index) {
        // Each object's offset is taken before its bytes are added, so object 0 sits at 8, just
        // past the header.
        bigEndian(offsets, data.size(), 4);
        if (index + 1 == depth) {
            // 0xa0 is an array of no items, which ends the chain.
            data += '\xa0';
        } else {
            // 0xa1 is an array of one item, followed by its 4-byte reference, so every object but
            // the last takes 5 bytes.
            data += '\xa1';
            bigEndian(data, index + 1, 4);
        }
    }
    const std::size_t offsetTable = data.size();
    data += offsets;
    // The 32-byte trailer: 6 unused bytes, then the sizes, the object count, the top object (0)
    // and where the offset table starts.
    data.append(6, '\0');
    data += '\x04'; // offset size
    data += '\x04'; // reference size
    bigEndian(data, depth, 8);
    bigEndian(data, 0, 8);
    bigEndian(data, offsetTable, 8);
    return data;
}

} // namespace hostile
