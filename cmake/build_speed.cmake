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
