# Shared build settings and the helpers every folder's CMakeLists uses.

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
target_include_directories(kestrel_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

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

# kestrel_library(NAME [RECURSE] [LINK targets...])
# One static library made of the .cc files of the calling folder (with RECURSE, of its
# subfolders too).
function(kestrel_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "LINK" ${ARGN})
  kestrel_sources(sources ${ARG_RECURSE})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC kestrel_options ${ARG_LINK})
  else()
    # A folder of headers only (or one not yet filled) still gives its users the same target.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kestrel_options ${ARG_LINK})
  endif()
endfunction()

# kestrel_test(NAME [RECURSE] [LINK targets...])
# One GoogleTest executable made of the .cc files of the calling folder (with RECURSE, of its
# subfolders too); each test is a CTest case. Shared fixtures and doubles are included from
# tests/support as "support/X.h"; those with sources come from linking kestrel_test_support.
function(kestrel_test name)
  cmake_parse_arguments(ARG "RECURSE" "" "LINK" ${ARGN})
  kestrel_sources(sources ${ARG_RECURSE})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE kestrel_options ${ARG_LINK} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KESTREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
