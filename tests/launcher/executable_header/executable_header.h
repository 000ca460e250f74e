// The running executable's ELF header as the dynamic loader reports it, independently of the linker's
// __ehdr_start: the start of the segment that maps file offset 0 of the first object dl_iterate_phdr
// lists, which is the executable.
#pragma once

const void *executableHeaderFromTheDynamicLoader();
