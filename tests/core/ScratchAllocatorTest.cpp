#include "ScratchAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

using brevicue::ScratchVector;

// Huge pages can only back a 2 MiB-aligned range; smaller arrays come from the ordinary heap.
TEST (ScratchAllocator, LargeArraysStartOnAHugePageAndKeepTheirContents)
{
    for (const std::size_t count :
         { std::size_t { 10 }, std::size_t { 1 } << 18, (std::size_t { 3 } << 20) / 4 + 7 })
    {
        SCOPED_TRACE (count);
        ScratchVector<std::uint32_t> values (count);
        std::iota (values.begin(), values.end(), 0u);
        values.push_back (42); // a regrowth moves the contents to a new block
        EXPECT_EQ (values[count / 2], count / 2);
        EXPECT_EQ (values.back(), 42u);
#if defined(__linux__)
        const auto address = reinterpret_cast<std::uintptr_t> (values.data());
        if (values.capacity() * sizeof (std::uint32_t) >= (std::size_t { 2 } << 20))
        {
            EXPECT_EQ (address % (std::size_t { 2 } << 20), 0u);
        }
#endif
    }
}
