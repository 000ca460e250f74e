# Finds Debian's GNU Objective-C runtime (libobjc-NN-dev). Its headers live in GCC's private include
# folder, which clang++ does not search, so the folder is found here and each of our wrapper headers
# includes the GNU header by its absolute path (see objc/gnu_runtime_headers.h.in).
#
# Defines GNUObjC_HEADER_DIR (the folder that holds objc/runtime.h) and the imported target GNUObjC::objc.

set(_gnu_objc_arch "${CMAKE_LIBRARY_ARCHITECTURE}")
if(NOT _gnu_objc_arch)
  set(_gnu_objc_arch "${CMAKE_SYSTEM_PROCESSOR}-linux-gnu")
endif()

file(GLOB _gnu_objc_candidates
  "${CMAKE_SYSROOT}/usr/lib/gcc/${_gnu_objc_arch}/*/include/objc/runtime.h"
  "${CMAKE_SYSROOT}/usr/lib/gcc-cross/${_gnu_objc_arch}/*/include/objc/runtime.h")
# Newest GCC first.
list(SORT _gnu_objc_candidates COMPARE NATURAL ORDER DESCENDING)
set(_gnu_objc_hints "")
foreach(_header IN LISTS _gnu_objc_candidates)
  get_filename_component(_dir "${_header}" DIRECTORY)
  get_filename_component(_dir "${_dir}" DIRECTORY)
  list(APPEND _gnu_objc_hints "${_dir}")
endforeach()

# The hints already carry the sysroot; a cross toolchain's find-root settings must not move them again.
find_path(GNUObjC_HEADER_DIR NAMES objc/runtime.h HINTS ${_gnu_objc_hints} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

set(_gnu_objc_lib_hints "")
foreach(_dir IN LISTS _gnu_objc_hints)
  get_filename_component(_libdir "${_dir}" DIRECTORY)
  list(APPEND _gnu_objc_lib_hints "${_libdir}")
endforeach()
find_library(GNUObjC_LIBRARY NAMES objc HINTS ${_gnu_objc_lib_hints} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GNUObjC REQUIRED_VARS GNUObjC_HEADER_DIR GNUObjC_LIBRARY)

if(GNUObjC_FOUND AND NOT TARGET GNUObjC::objc)
  add_library(GNUObjC::objc SHARED IMPORTED)
  set_target_properties(GNUObjC::objc PROPERTIES IMPORTED_LOCATION "${GNUObjC_LIBRARY}")
endif()
