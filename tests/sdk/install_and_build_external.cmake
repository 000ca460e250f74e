# cmake -DBUILD_TREE=... -DEXTERNAL_SOURCE=... -DWORK_ROOT=... -DGENERATOR=... -DCXX_COMPILER=...
#       [-DC_COMPILER=...] [-DBUILD_CONFIG=...] [-DSANITIZE=...] [-DTOOLCHAIN_FILE=...]
#       [-DEMULATOR=a|b|c] -P install_and_build_external.cmake
#
# 1. cmake --install BUILD_TREE into a fresh prefix;
# 2. configure and build EXTERNAL_SOURCE against that prefix only;
# 3. run its check program with no environment variables at all.
# Everything happens in a fresh folder under WORK_ROOT that is removed at the end, pass or fail.
cmake_minimum_required(VERSION 3.25)

foreach(required BUILD_TREE EXTERNAL_SOURCE WORK_ROOT GENERATOR CXX_COMPILER)
  if(NOT ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

string(RANDOM LENGTH 12 ALPHABET abcdefghijklmnopqrstuvwxyz0123456789 run_id)
set(work "${WORK_ROOT}/sdk-check-${run_id}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(prefix "${work}/prefix")
set(external_build "${work}/external-build")

set(failure "")

# Runs a step; on failure keeps what it printed as the reason and skips the steps after it.
macro(run_step description)
  if(NOT failure)
    execute_process(${ARGN} RESULT_VARIABLE step_status OUTPUT_VARIABLE step_output ERROR_VARIABLE step_output)
    if(NOT step_status EQUAL 0)
      set(failure "${description} failed (${step_status}):\n${step_output}")
    endif()
  endif()
endmacro()

set(install_config "")
if(BUILD_CONFIG)
  set(install_config --config "${BUILD_CONFIG}")
endif()
run_step("installing ${BUILD_TREE}"
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_TREE}" --prefix "${prefix}" ${install_config})

set(configure_arguments
  -S "${EXTERNAL_SOURCE}" -B "${external_build}" -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_PREFIX_PATH=${prefix}"
  "-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON"
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
if(C_COMPILER)
  list(APPEND configure_arguments "-DCMAKE_C_COMPILER=${C_COMPILER}")
endif()
if(BUILD_CONFIG)
  list(APPEND configure_arguments "-DCMAKE_BUILD_TYPE=${BUILD_CONFIG}")
endif()
if(TOOLCHAIN_FILE)
  list(APPEND configure_arguments "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
if(SANITIZE)
  # Sanitized platform libraries need the sanitizer runtime loaded first: the program must be built so.
  set(sanitize_flags "-fsanitize=${SANITIZE} -fno-omit-frame-pointer")
  list(APPEND configure_arguments "-DCMAKE_CXX_FLAGS=${sanitize_flags}"
       "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=${SANITIZE}" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=${SANITIZE}")
endif()
run_step("configuring the external project" COMMAND "${CMAKE_COMMAND}" ${configure_arguments})
run_step("building the external project" COMMAND "${CMAKE_COMMAND}" --build "${external_build}")

set(emulator "")
if(EMULATOR)
  string(REPLACE "|" ";" emulator "${EMULATOR}")
endif()
run_step("running the check program with an empty environment"
  COMMAND env -i ${emulator} "${external_build}/check_external_framework")
if(NOT failure)
  message(STATUS "check program: ${step_output}")
endif()

file(REMOVE_RECURSE "${work}")
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
