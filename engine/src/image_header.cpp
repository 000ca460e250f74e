#include "image_header.h"

#include <link.h>

namespace {

// dl_iterate_phdr reports the executable first; its ELF header is where the segment that maps file
// offset 0 was loaded.
int findExecutableHeader(dl_phdr_info *info, size_t, void *result)
{
    for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[index];
        if (segment.p_type == PT_LOAD && segment.p_offset == 0) {
            *static_cast<const void **>(result) = reinterpret_cast<const void *>(info->dlpi_addr + segment.p_vaddr);
            break;
        }
    }
    return 1; // the executable alone
}

} // namespace

bool isExecutableImageHeader(const void *header)
{
    const void *executableHeader = nullptr;
    dl_iterate_phdr(findExecutableHeader, &executableHeader);
    return header != nullptr && header == executableHeader;
}
