// Writes the binary form of an XML property list, for the fuzzer's seed corpus:
//   binary_seed <input.plist> <output.bplist>
#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv)
{
    // Wrong argument count exits with 2, apart from the exit status 1 used for conversion
    // failures.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input.plist> <output.bplist>\n", argv[0]);
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    // Reads the whole file. An unreadable input gives an empty string, which then fails to parse.
    const std::string xml{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    // Failure is detected by root staying null, not by the return value.
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    if (root == nullptr) {
        std::fprintf(stderr, "%s: not a property list\n", argv[1]);
        return 1;
    }
    char *binary = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    plist_free(root);
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(binary, length);
    std::free(binary);
    // The stream state reports a failed open or write as exit status 1.
    return output ? 0 : 1;
}
