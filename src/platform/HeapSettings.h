#pragma once

namespace brevicue
{

/** Sets how the C library's heap serves the program, for the whole program; call it once, first
    thing. Does nothing where the C library has no such settings.

    - Large blocks (2 MiB and more: the images a window is drawn in) come from fresh pages and go
      back to the system as soon as they are freed. By default the C library on Linux raises that
      threshold to the size of each large block freed, so the next block of the same size comes
      from its heap and the heap keeps it once it is freed: a window drawn again at the same size
      would keep an image's worth of memory (14 MB at display scale 2) for good.
    - Every thread allocates from the one heap. By default each thread that allocates gets a heap
      of its own, with its own free space at the top; the program's few worker threads (the
      backdrop, the embedded faces, the tempo search) allocate little, and their heaps held
      about 380 KiB that the main heap could have served. */
void applyHeapSettings();

} // namespace brevicue
