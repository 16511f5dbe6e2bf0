#include "LargeBlocks.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace brevicue
{

void returnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__)
    // Setting either threshold turns off the library's own raising of both; the trim threshold
    // is set back to its default, in case a large block was freed before this call.
    constexpr int largeBlockBytes = 2 * 1024 * 1024;
    constexpr int trimBytes = 128 * 1024;
    mallopt (M_MMAP_THRESHOLD, largeBlockBytes);
    mallopt (M_TRIM_THRESHOLD, trimBytes);
#endif
}

} // namespace brevicue
