# Helpers that lay out bundles in the build tree the way the platform lays them out on disk:
#
#   <App>.app/<Executable>, <App>.app/Info.plist
#   <App>.app/Frameworks/<Name>.framework/<Name>, .../Info.plist
#
# Info.plist files are written from bundle/Info.plist.in, in XML unless asked for the binary form. A
# bundle finds the platform libraries in lib/ beside it (<App>.app/../lib), in the build tree as in the
# installed tree.

# The search path of an executable whose engine framework is named by its location (link_engine_framework):
# only lib/ beside the bundle, for the platform libraries.
set(BUNDLE_EXECUTABLE_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set(BUNDLE_FRAMEWORK_LINK_STUB_SOURCE "${CMAKE_CURRENT_LIST_DIR}/bundle/framework_link_stub.cpp")

# link_engine_framework(<executable> <framework target>)
# Makes the framework a required dependent library of an executable that sits at the top of an
# application bundle, named by its place in that bundle, as the real platform names an embedded
# framework by its install name: the executable records
# $ORIGIN/Frameworks/EngineFramework.framework/EngineFramework, so the dynamic loader opens that one file
# and searches no folder for it (nor the framework folder for every other library). A missing framework
# still stops the process in the dynamic loader, before main. The executable names none of the
# framework's symbols, so --as-needed would drop it: it must be mapped (and its classes registered)
# before main. The name comes from an empty link stub whose SONAME is that location; the framework
# itself keeps its own SONAME.
function(link_engine_framework executable framework)
  set(stub ${framework}LinkStub)
  if(NOT TARGET ${stub})
    add_library(${stub} SHARED "${BUNDLE_FRAMEWORK_LINK_STUB_SOURCE}")
    set_target_properties(${stub} PROPERTIES
      NO_SONAME ON
      OUTPUT_NAME EngineFramework
      PREFIX ""
      SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/link-stubs/${framework}")
    # Through an option file, so that no shell or build tool expands the $ of $ORIGIN.
    set(soname_option "${CMAKE_CURRENT_BINARY_DIR}/link-stubs/${framework}/soname.option")
    file(WRITE "${soname_option}" "-soname=$ORIGIN/Frameworks/EngineFramework.framework/EngineFramework\n")
    target_link_options(${stub} PRIVATE "LINKER:@${soname_option}")
  endif()
  target_link_libraries(${executable} PRIVATE "-Wl,--push-state,--no-as-needed" ${stub} "-Wl,--pop-state")
  add_dependencies(${executable} ${framework})
  set_target_properties(${executable} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${BUNDLE_EXECUTABLE_RPATH}")
endfunction()

set(BUNDLE_INFO_PLIST_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/bundle/Info.plist.in")

# bundle_info_plist(<output file> EXECUTABLE <name> [PRINCIPAL_CLASS <class>] [IDENTIFIER <id>]
#                   [PACKAGE_TYPE APPL|FMWK] [BINARY])
# BINARY writes the binary property list format, as the real platform's build does, with Debian's
# plistutil (package libplist-utils); XML otherwise.
function(bundle_info_plist output)
  cmake_parse_arguments(ARG "BINARY" "EXECUTABLE;PRINCIPAL_CLASS;IDENTIFIER;PACKAGE_TYPE" "" ${ARGN})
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
  if(NOT ARG_BINARY)
    configure_file("${BUNDLE_INFO_PLIST_TEMPLATE}" "${output}" @ONLY)
    return()
  endif()
  find_program(PLISTUTIL_EXECUTABLE plistutil REQUIRED)
  # The XML text is kept beside the build files; the binary form replaces the output only when it
  # changes, so a reconfigure does not make installed or copied Info.plist files look new.
  string(SHA1 output_key "${output}")
  set(xml "${CMAKE_CURRENT_BINARY_DIR}/InfoPlists/${output_key}.xml")
  configure_file("${BUNDLE_INFO_PLIST_TEMPLATE}" "${xml}" @ONLY)
  execute_process(COMMAND "${PLISTUTIL_EXECUTABLE}" -f bin -i "${xml}" -o "${xml}.bin"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "plistutil cannot write ${output} in binary form: ${error}")
  endif()
  get_filename_component(output_dir "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${output_dir}")
  file(COPY_FILE "${xml}.bin" "${output}" ONLY_IF_DIFFERENT)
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
  # Binary, as the platform's own build writes it: the launcher reads it on every start.
  bundle_info_plist("${ARG_BUNDLE_DIR}/Info.plist" EXECUTABLE EngineFramework ${principal}
                    IDENTIFIER org.example.EngineFramework BINARY)
endfunction()
