// The image header of the executable that names it. The linker places __ehdr_start at the ELF header of
// the image being linked; taken from the executable, its address is the address the executable was
// loaded at. The structure stays opaque: the header is passed by address, never read through this name.
#pragma once

struct mach_header_64;

#ifdef __cplusplus
extern "C"
#else
extern
#endif
    __attribute__((visibility("hidden"))) const struct mach_header_64 _mh_execute_header __asm__("__ehdr_start");
