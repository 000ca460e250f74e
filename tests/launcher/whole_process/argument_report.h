// What a program or an engine framework was handed as its argument count and vector, written so that a
// test can compare it byte for byte: the count, each argument in hexadecimal (any byte may be in an
// argument), and whether the vector is the process's own, the one the kernel laid out just below the
// environment (argv + argc + 1 == environ), rather than a copy.
#pragma once

#include <cstdio>
#include <string>

namespace launcher_test {

void printArgumentReport(std::FILE *out, int argc, char **argv);

// The hexadecimal form printArgumentReport uses for one argument.
std::string hexOf(const std::string &bytes);

inline constexpr const char *ownVectorLine = "vector: the process's own";

} // namespace launcher_test
