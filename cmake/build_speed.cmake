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
