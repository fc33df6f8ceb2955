# Shared build settings and the helpers every folder's CMakeLists uses.

include(GNUInstallDirs)

# Where the public headers go: one folder of ours, so a consumer's own engine/ or ui/ folders never
# meet them. They are included as "kestrel/<path below src>", in the tree as in the installed
# package: the tree's include root holds kestrel/ as a link to src/ (scripts/prefix-includes turns
# other forms into that one).
set(KESTREL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kestrel)
set(KESTREL_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${KESTREL_INCLUDE_ROOT})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src ${KESTREL_INCLUDE_ROOT}/kestrel SYMBOLIC)
set(KESTREL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrel)
set(KESTREL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kestrel)

# The project's own compile settings: warnings, -Werror, sanitizers, IEEE floats. Linked PRIVATE and
# only in the build tree, so a consumer's sources never get them.
add_library(kestrel_options INTERFACE)
target_compile_options(kestrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
if(KESTREL_WERROR)
  target_compile_options(kestrel_options INTERFACE -Werror)
endif()
if(KESTREL_SANITIZE)
  target_compile_options(kestrel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kestrel_options INTERFACE -fsanitize=address,undefined)
endif()
if(KESTREL_TSAN)
  target_compile_options(kestrel_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kestrel_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(kestrel_options INTERFACE ${KESTREL_INCLUDE_ROOT})

# kestrel_precompile(TARGET [headers...]) gives TARGET, with KESTREL_PCH, a precompiled header of
# the standard headers most files include, and of the extra headers named. Parsing them is most
# of the time a typical file of ours takes to compile.
set(KESTREL_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <deque> <functional>
  <map> <memory> <mutex> <optional> <set> <span> <sstream> <string> <string_view> <thread>
  <unordered_map> <unordered_set> <utility> <variant> <vector>)
function(kestrel_precompile target)
  if(KESTREL_PCH)
    target_precompile_headers(${target} PRIVATE ${KESTREL_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# The .cc files of the calling folder, or of its whole subtree when recurse is true.
macro(kestrel_sources out recurse)
  if(${recurse})
    file(GLOB_RECURSE ${out} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  else()
    file(GLOB ${out} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  endif()
endmacro()

function(kestrel_add_dir dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# The target kestrel_package builds what the install copies (the exported libraries, the tools
# and the data they name), and no test or benchmark.
function(kestrel_package_needs target)
  if(NOT TARGET kestrel_package)
    add_custom_target(kestrel_package)
  endif()
  add_dependencies(kestrel_package ${target})
endfunction()

# kestrel_export(TARGET) makes a library part of the installed package as Kestrel::<name without
# "kestrel_">, and gives the tree the same alias, so add_subdirectory and find_package users name
# it alike.
function(kestrel_export target)
  kestrel_package_needs(${target})
  string(REGEX REPLACE "^kestrel_" "" short ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${short})
  add_library(Kestrel::${short} ALIAS ${target})
  install(TARGETS ${target} EXPORT KestrelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# kestrel_library(NAME [RECURSE] [LINK targets...])
# One static library made of the .cc files of the calling folder (with RECURSE, of its
# subfolders too). A library under src/ is public: it is installed and exported (kestrel_export)
# with the headers of the same files, under include/kestrel/ by their path below src/.
function(kestrel_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "LINK" ${ARGN})
  kestrel_sources(sources ${ARG_RECURSE})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:kestrel_options> PUBLIC ${ARG_LINK})
    kestrel_precompile(${name})
    set(scope PUBLIC)
  else()
    # A folder of headers only (or one not yet filled) still gives its users the same target.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
    set(scope INTERFACE)
  endif()
  target_compile_features(${name} ${scope} cxx_std_20)
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${KESTREL_INCLUDE_ROOT}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  file(RELATIVE_PATH below_src ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(below_src MATCHES "^\\.\\.")
    return()
  endif()
  kestrel_export(${name})
  if(ARG_RECURSE)
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${KESTREL_INSTALL_INCLUDEDIR}/${below_src}
      FILES_MATCHING PATTERN "*.h" PATTERN "CMakeLists.txt" EXCLUDE)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    install(FILES ${headers} DESTINATION ${KESTREL_INSTALL_INCLUDEDIR}/${below_src})
  endif()
endfunction()

# kestrel_tool(NAME) installs a program of the tree into bin/.
function(kestrel_tool name)
  kestrel_package_needs(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# kestrel_test(NAME [RECURSE] [LINK targets...])
# One GoogleTest executable made of the .cc files of the calling folder (with RECURSE, of its
# subfolders too); each test is a CTest case. Shared fixtures and doubles are included from
# tests/support as "support/X.h"; those with sources come from linking kestrel_test_support.
# The target kestrel_tests builds every test executable (and what they run), and nothing else.
function(kestrel_test name)
  cmake_parse_arguments(ARG "RECURSE" "" "LINK" ${ARGN})
  kestrel_sources(sources ${ARG_RECURSE})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(NOT TARGET kestrel_tests)
    add_custom_target(kestrel_tests)
  endif()
  add_dependencies(kestrel_tests ${name})
  target_link_libraries(${name} PRIVATE kestrel_options ${ARG_LINK} GTest::gmock GTest::gtest_main)
  kestrel_precompile(${name} <gmock/gmock.h> <gtest/gtest.h>)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KESTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# The package a consumer finds with find_package(Kestrel CONFIG): the exported targets, the
# dependencies they name found again, and the version file. Called once, after every folder.
function(kestrel_install_package)
  include(CMakePackageConfigHelpers)
  install(EXPORT KestrelTargets NAMESPACE Kestrel:: DESTINATION ${KESTREL_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestrelConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KestrelConfig.cmake
    INSTALL_DESTINATION ${KESTREL_INSTALL_CMAKEDIR}
    PATH_VARS KESTREL_INSTALL_DATADIR)
  # 0.x: a minor version may break what the one before it offered.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrelConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/KestrelConfig.cmake ${PROJECT_BINARY_DIR}/KestrelConfigVersion.cmake
    DESTINATION ${KESTREL_INSTALL_CMAKEDIR})
endfunction()
