# Shorter builds: a compiler cache shared by every build folder and checkout,
# a fast linker, and line-level debug information only (enough for file:line
# in backtraces and sanitizer reports; full -g doubles the objects' size and
# the link time). Each is used when installed (scripts/setup installs both).

find_program(VELKORIN_CCACHE ccache)
if(VELKORIN_CCACHE)
  # Paths below the checkout are hashed relative to it, so a second checkout
  # (a work tree, a fresh clone) hits the cache the first one filled.
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=25G
    CCACHE_SLOPPINESS=pch_defines,time_macros ${VELKORIN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

find_program(VELKORIN_MOLD mold)
if(VELKORIN_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

# velkorin_test_code(<target>): the target's own sources (test programs:
# GoogleTest/GoogleMock templates, hardly any work of their own) compile at
# -O0 in every build, while the code under test keeps its level (-O2, or the
# sanitizer builds' own, see sanitizers.cmake). Their batches compile in half the time, and the suites
# run no slower.
function(velkorin_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# velkorin_unity(<target>): compiles the target's own C++ files in batches, each
# batch one translation unit, so the heavy headers (the JSON library, the test
# frameworks, the project's own) are read and instantiated once a batch rather
# than once a file: a third of the compile time for the test programs. The
# batch files include their sources by paths relative to the build folder, so
# they read the same in every checkout and the compiler cache serves them all.
# Files in one batch share a translation unit: names in anonymous namespaces
# must differ between the files of a target. A file with the source property
# SKIP_UNITY_BUILD_INCLUSION compiles alone.
set(VELKORIN_UNITY_BATCH 8 CACHE STRING "Source files per unity batch (below 2: each file alone)")
function(velkorin_unity target)
  if(VELKORIN_UNITY_BATCH LESS 2)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unity_dir ${binary_dir}/unity)
  set(content "")
  set(count 0)
  set(index 0)
  list(LENGTH sources total)
  foreach(source IN LISTS sources)
    math(EXPR total "${total} - 1")
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    get_source_file_property(alone ${path} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.cpp$" AND NOT alone)
      set_source_files_properties(${path} PROPERTIES HEADER_FILE_ONLY ON)
      file(RELATIVE_PATH relative ${unity_dir} ${path})
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR count "${count} + 1")
    endif()
    if(count GREATER_EQUAL VELKORIN_UNITY_BATCH OR (total EQUAL 0 AND count GREATER 0))
      set(batch ${unity_dir}/${target}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      target_sources(${target} PRIVATE ${batch})
      set(content "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
endfunction()

# Precompiled headers. Reading the standard library, the JSON and formatting
# libraries and the test frameworks is about 4 s of each test batch's
# compile. The test programs, all built with the same options, form a group:
# one target compiles those headers once (velkorin_header_group) and the
# programs load the result (velkorin_use_header_group). GCC ignores a
# precompiled header built with other options and reads the headers as usual,
# so a mismatch never makes a wrong build; it warns (-Winvalid-pch, which CMake
# adds), so CI, where warnings fail the build, notices a member that no longer
# matches. Each file still includes what it uses: a build with VELKORIN_PCH=OFF
# must compile too. The product's rooms compile without: through a
# precompiled header, GCC 12 reports its false alarms about the standard
# library's string copies at -O2 (-Warray-bounds) as if they were in our code.
option(VELKORIN_PCH "Compile the headers every test batch reads once" ON)
# Every file compiles with -pthread, as those using GTK and X11 do through
# their flags anyway: the macro it defines would otherwise set their tests
# apart from the group.
add_compile_options(-pthread)
set(VELKORIN_TEST_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <expected> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <string> <string_view> <thread> <utility> <vector>
  <fmt/format.h> <nlohmann/json.hpp> <gmock/gmock.h> <gtest/gtest.h>)

# velkorin_header_group(<name> HEADERS <header>... LINK <target>...): the
# target that compiles a group's headers, with the options of the targets
# that LINK brings (the group's members must be compiled the same way).
function(velkorin_header_group name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LINK")
  if(NOT VELKORIN_PCH)
    return()
  endif()
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/header_group.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LINK})
  velkorin_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

# velkorin_use_header_group(<target> <group>): `target` loads the group's headers.
function(velkorin_use_header_group target group)
  if(VELKORIN_PCH)
    target_precompile_headers(${target} REUSE_FROM ${group})
  endif()
endfunction()
