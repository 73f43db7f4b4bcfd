#pragma once

// How the process's heap treats large blocks, set once at start.
namespace MemoryPolicy {
// Blocks this large and larger come from the system and go back to it when freed.
constexpr long largeBlockBytes = 8L * 1024 * 1024;

// Large blocks (the buffers of a large copy) come from the system and go back to it when freed:
// glibc would otherwise raise its threshold as large blocks are freed, and keep later ones in the
// heap for good. Smaller blocks, such as the history list's rows, stay in the heap, where a list
// built anew at each keystroke reuses memory already mapped instead of faulting in fresh pages.
void configureHeap();

// Hands the heap's free pages back to the system, after memory that held large content was let
// go.
void returnFreeMemory();
} // namespace MemoryPolicy
