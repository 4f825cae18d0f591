#include "memorypolicy.h"

// The C library names itself (__GLIBC__) only once one of its headers is in.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantrel
{

bool keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the most the allocator would ever raise its own
    // threshold to) come from the heap rather than from mappings of their
    // own, and the heap gives memory back only past 128 MB free at its top.
    // Setting these also stops the allocator moving them by itself, which
    // made the same operation fault its pages in on one run and not the next.
    const bool mappings = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024) == 1;
    return mappings && trim;
#else
    return false;
#endif
}

}  // namespace vantrel
