# Helpers that lay out bundles in the build tree the way the platform lays them out on disk:
#
#   <App>.app/<Executable>, <App>.app/Info.plist
#   <App>.app/Frameworks/<Name>.framework/<Name>, .../Info.plist
#
# Info.plist files are written in XML from bundle/Info.plist.in. A bundle finds the platform libraries
# in lib/ beside it (<App>.app/../lib), in the build tree as in the installed tree.

# The search path of an application bundle's executable: its own engine framework, then lib/ beside it.
set(GAME_EXECUTABLE_RPATH "$ORIGIN/Frameworks/EngineFramework.framework;$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

set(BUNDLE_INFO_PLIST_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/bundle/Info.plist.in")

# bundle_info_plist(<output file> EXECUTABLE <name> [PRINCIPAL_CLASS <class>] [IDENTIFIER <id>]
#                   [PACKAGE_TYPE APPL|FMWK])
function(bundle_info_plist output)
  cmake_parse_arguments(ARG "" "EXECUTABLE;PRINCIPAL_CLASS;IDENTIFIER;PACKAGE_TYPE" "" ${ARGN})
  set(BUNDLE_EXECUTABLE "${ARG_EXECUTABLE}")
  set(BUNDLE_PACKAGE_TYPE "${ARG_PACKAGE_TYPE}")
  if(NOT BUNDLE_PACKAGE_TYPE)
    set(BUNDLE_PACKAGE_TYPE FMWK)
  endif()
  set(BUNDLE_IDENTIFIER "${ARG_IDENTIFIER}")
  if(NOT BUNDLE_IDENTIFIER)
    set(BUNDLE_IDENTIFIER "org.example.${ARG_EXECUTABLE}")
  endif()
  if(ARG_PRINCIPAL_CLASS)
    set(BUNDLE_PRINCIPAL_CLASS_ENTRY
        "<key>NSPrincipalClass</key>\n\t<string>${ARG_PRINCIPAL_CLASS}</string>")
  else()
    set(BUNDLE_PRINCIPAL_CLASS_ENTRY "")
  endif()
  configure_file("${BUNDLE_INFO_PLIST_TEMPLATE}" "${output}" @ONLY)
endfunction()

# add_engine_framework(<target> BUNDLE_DIR <dir> [PRINCIPAL_CLASS <class>] SOURCES <files>...)
# Builds a shared library named EngineFramework (the name executables link against, so also its
# SONAME) inside <dir>, beside its Info.plist.
function(add_engine_framework target)
  cmake_parse_arguments(ARG "" "BUNDLE_DIR;PRINCIPAL_CLASS" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/../../../${CMAKE_INSTALL_LIBDIR}"
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME EngineFramework
    LIBRARY_OUTPUT_DIRECTORY "${ARG_BUNDLE_DIR}")
  target_link_libraries(${target} PRIVATE ObjCPlatform::objc ObjCPlatform::Foundation ObjCPlatform::mach_o)
  set(principal "")
  if(ARG_PRINCIPAL_CLASS)
    set(principal PRINCIPAL_CLASS ${ARG_PRINCIPAL_CLASS})
  endif()
  bundle_info_plist("${ARG_BUNDLE_DIR}/Info.plist" EXECUTABLE EngineFramework ${principal}
                    IDENTIFIER org.example.EngineFramework)
endfunction()
