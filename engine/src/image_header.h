#pragma once

// Whether header is the address of the running executable's own ELF header.
bool isExecutableImageHeader(const void *header);
