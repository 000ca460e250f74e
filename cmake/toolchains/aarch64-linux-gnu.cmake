# Cross build for AArch64 Linux with Debian's cross compilers (g++-aarch64-linux-gnu) against Debian's
# arm64 multiarch packages (libplist-dev:arm64, libgtest-dev:arm64); scripts/install-aarch64-dependencies
# installs all of it. Built programs and tests run under qemu-user.
#
# There is no sysroot: the cross toolchain's own files (libc, libstdc++, libobjc) live in
# /usr/aarch64-linux-gnu, and the arm64 packages in the multiarch folders /usr/lib/aarch64-linux-gnu and
# /usr/include, which the cross compiler searches by itself.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_ASM_COMPILER aarch64-linux-gnu-gcc)

# The cross toolchain's folder first, then the host's tree, where the multiarch arm64 packages are: with
# CMAKE_LIBRARY_ARCHITECTURE set, CMake looks in <prefix>/lib/aarch64-linux-gnu and never in the host's
# x86_64 folders, so nothing of the build machine's architecture is picked up.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for arm64 (libplist-2.0.pc), not for the build machine.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# qemu-user runs what we build (ctest, gtest_discover_tests, add_custom_command with a target's file).
# Built programs load Debian's arm64 packages from the multiarch folders, loader and C library included,
# exactly as on an arm64 Debian system. Not the cross toolchain's copies in /usr/aarch64-linux-gnu
# (`-L /usr/aarch64-linux-gnu`): that loader would still find the multiarch libc.so.6 through
# /etc/ld.so.cache, and a loader and C library from two different glibc builds disagree on the loader's
# private data; fork() in the child then loops for ever (every gtest death test hangs). `-L /` turns
# qemu's path remapping off, whatever QEMU_LD_PREFIX says.
find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_AARCH64};-L;/")
