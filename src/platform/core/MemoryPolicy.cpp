#include "MemoryPolicy.h"

#include <malloc.h>

namespace MemoryPolicy {

void configureHeap()
{
    mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes));
    // Free space at the heap's top is kept up to twice that, as glibc's own adjustment would:
    // trimming less leaves a list built at every keystroke to fault its pages in again.
    mallopt(M_TRIM_THRESHOLD, int(2 * largeBlockBytes));
}

void returnFreeMemory()
{
    malloc_trim(0);
}

} // namespace MemoryPolicy
