# One place for the project's warning set; applied per target.
# CI turns warnings into errors (scripts/build and scripts/test-sanitizers set
# this when CI=true), so a warning cannot slip into main unseen.
option(VELKORIN_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(velkorin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(VELKORIN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
