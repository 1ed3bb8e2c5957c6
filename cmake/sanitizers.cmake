# VELKORIN_SANITIZE builds every target with sanitizers, for the extra test
# builds scripts/test-sanitizers makes: "address,undefined" or "thread" (the
# two cannot share a build). Undefined behaviour aborts the test that hits it
# instead of printing and going on.
set(VELKORIN_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined | thread (empty: none)")

if(VELKORIN_SANITIZE)
  if(VELKORIN_SANITIZE STREQUAL "address,undefined" OR VELKORIN_SANITIZE STREQUAL "address"
     OR VELKORIN_SANITIZE STREQUAL "undefined" OR VELKORIN_SANITIZE STREQUAL "thread")
    # -O1, as the sanitizers advise: at -O0 running the suites took longer
    # than compiling them (with a warm compiler cache compiling is mostly
    # skipped), and -O1 keeps every check. The ThreadSanitizer suites run as
    # fast at -Og, which compiles in an eighth less time; the AddressSanitizer
    # ones run a fifth slower at -Og, so they keep -O1.
    # -g1 is enough for file:line in the reports, and the frame pointers for
    # whole stacks.
    if(VELKORIN_SANITIZE STREQUAL "thread")
      set(level -Og)
    else()
      set(level -O1)
    endif()
    add_compile_options(-fsanitize=${VELKORIN_SANITIZE} -fno-omit-frame-pointer ${level} -g1)
    # The instrumentation misleads GCC's flow analysis into false alarms inside
    # the standard library's own headers (std::regex); the unsanitized build
    # keeps this warning.
    add_compile_options(-Wno-maybe-uninitialized)
    add_link_options(-fsanitize=${VELKORIN_SANITIZE})
    if(VELKORIN_SANITIZE MATCHES "undefined")
      add_compile_options(-fno-sanitize-recover=all)
    endif()
  else()
    message(FATAL_ERROR "VELKORIN_SANITIZE must be address,undefined, address, undefined or thread, not '${VELKORIN_SANITIZE}'")
  endif()
endif()
