#pragma once

namespace brevicue
{

/** Makes the program's large memory blocks (2 MiB and more: the images a window is drawn in) come
    from fresh pages and go back to the system as soon as they are freed, for the whole program.
    By default the C library on Linux raises that threshold to the size of each large block freed,
    so the next block of the same size comes from its heap and the heap keeps it once it is
    freed: a window drawn again at the same size would keep an image's worth of memory (14 MB at
    display scale 2) for good. Call it once, first thing. Does nothing where the C library has no
    such setting. */
void returnLargeBlocksToTheSystem();

} // namespace brevicue
