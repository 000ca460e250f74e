/*
 * Writes a printf-style message to stderr, prefixed with "objc: " and ended by a newline, then
 * aborts the process.
 */
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void objc_layer_fatal(const char *format, ...)
{
    std::fputs("objc: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::abort();
}
