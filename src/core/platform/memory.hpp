#pragma once
// Handing freed heap memory back to the system.

namespace velkorin {

// Returns the free pages the C library's allocator keeps in its arenas. Worth
// calling after a burst of large, short-lived buffers that will not recur soon:
// otherwise they stay resident for the rest of the day.
void release_free_heap_memory();

// Caps the C library's allocator at two arenas, shared by every thread. By
// default each thread that allocates may get an arena of its own, and each
// keeps its free pages and its own fragments resident; the program's threads
// mostly sleep and allocate little, so sharing costs no measurable time. Call
// first thing in main, before any thread starts.
void limit_heap_arenas();

}  // namespace velkorin
