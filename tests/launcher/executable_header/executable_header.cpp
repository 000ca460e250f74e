/*
 * Asks the dynamic loader, through dl_iterate_phdr, where file offset 0 of the first listed object
 * is mapped.
 */
#include "executable_header.h"

#include <link.h>

namespace {

int findFirstObjectsHeader(dl_phdr_info *info, size_t, void *result)
{
    for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[index];
        if (segment.p_type == PT_LOAD && segment.p_offset == 0) {
            *static_cast<const void **>(result) = reinterpret_cast<const void *>(info->dlpi_addr + segment.p_vaddr);
            break;
        }
    }
    // Nonzero stops the iteration after the first object; without a match the result stays null.
    return 1; // the executable alone
}

} // namespace

const void *executableHeaderFromTheDynamicLoader()
{
    const void *header = nullptr;
    dl_iterate_phdr(findFirstObjectsHeader, &header);
    return header;
}
