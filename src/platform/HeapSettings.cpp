#include "HeapSettings.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace brevicue
{

void applyHeapSettings()
{
#if defined(__GLIBC__)
    // Setting either threshold turns off the library's own raising of both. The heap is trimmed
    // once 512 KiB are free at its top: at the library's default of 128 KiB it shrinks and grows
    // again through start-up's many short-lived blocks (the font files read, the images decoded).
    constexpr int largeBlockBytes = 2 * 1024 * 1024;
    constexpr int trimBytes = 512 * 1024;
    mallopt (M_MMAP_THRESHOLD, largeBlockBytes);
    mallopt (M_TRIM_THRESHOLD, trimBytes);
    mallopt (M_ARENA_MAX, 1);
#endif
}

} // namespace brevicue
