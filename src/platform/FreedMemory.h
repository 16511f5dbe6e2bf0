#pragma once

namespace brevicue
{

/** Hands the pages of memory the program has freed back to the system, where its allocator would
    otherwise keep them for later. For after a large buffer of a one-off job is freed: the allocator
    raises its threshold for serving blocks from fresh pages each time such a block is freed, so
    the next one of the same size comes from its heap and stays there once freed. */
void returnFreedMemoryToTheSystem();

} // namespace brevicue
