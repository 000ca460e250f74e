// Runtime misuse ends the process through one named function, so a debugger can break on it.
#pragma once

extern "C" [[noreturn, gnu::format(printf, 1, 2)]] void objc_layer_fatal(const char *format, ...);
