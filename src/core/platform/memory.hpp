#pragma once
// Handing freed heap memory back to the system.

namespace velkorin {

// Returns the free pages the C library's allocator keeps in its arenas. Worth
// calling after a burst of large, short-lived buffers that will not recur soon:
// otherwise they stay resident for the rest of the day.
void release_free_heap_memory();

}  // namespace velkorin
