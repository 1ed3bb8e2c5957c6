#include "core/platform/memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velkorin {

void release_free_heap_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void limit_heap_arenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace velkorin
