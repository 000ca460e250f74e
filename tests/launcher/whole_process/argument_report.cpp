/*
 * Writes the report described in the header: the count, one line per argument in lowercase
 * hexadecimal, then one line saying whether the vector sits where the kernel put it.
 */
#include "argument_report.h"

#include <unistd.h>

extern char **environ;

namespace launcher_test {

std::string hexOf(const std::string &bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        // The cast keeps bytes above 0x7f from going negative before shifting; the byte 0xc3 gives
        // 'c' then '3'.
        hex += digits[static_cast<unsigned char>(byte) >> 4];
        hex += digits[static_cast<unsigned char>(byte) & 0xf];
    }
    return hex;
}

void printArgumentReport(std::FILE *out, int argc, char **argv)
{
    std::fprintf(out, "argc %d\n", argc);
    for (int index = 0; index < argc; ++index)
        std::fprintf(out, "argv[%d] %s\n", index, hexOf(argv[index]).c_str());
    const bool own = argv[argc] == nullptr && argv + argc + 1 == environ;
    std::fprintf(out, "%s\n", own ? ownVectorLine : "vector: not the process's own");
}

} // namespace launcher_test
