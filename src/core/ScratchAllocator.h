#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
    #include <sys/mman.h>
#endif

namespace brevicue
{

/** Allocator for large scratch arrays that are filled once and read a few times. On Linux, blocks
    of 2 MiB and more are asked for as transparent huge pages: filling fresh memory costs a page
    fault per page, and one per 2 MiB is far cheaper than one per 4 KiB, above all on virtual
    machines. Smaller blocks, and other systems, use the ordinary heap. */
template <typename T>
class ScratchAllocator
{
public:
    using value_type = T;

    ScratchAllocator() = default;
    template <typename U>
    ScratchAllocator (const ScratchAllocator<U>&) noexcept // NOLINT: rebinding converts implicitly
    {
    }

    T* allocate (std::size_t count)
    {
        const auto bytes = count * sizeof (T);
        if (! isHuge (bytes))
            return static_cast<T*> (::operator new (bytes));
        void* block = std::aligned_alloc (hugePage, roundedToHugePages (bytes));
        if (block == nullptr)
            throw std::bad_alloc();
#if defined(__linux__)
        ::madvise (block, roundedToHugePages (bytes), MADV_HUGEPAGE); // a hint: failure is harmless
#endif
        return static_cast<T*> (block);
    }

    void deallocate (T* block, std::size_t count) noexcept
    {
        if (isHuge (count * sizeof (T)))
            std::free (block);
        else
            ::operator delete (block);
    }

    template <typename U>
    bool operator== (const ScratchAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const ScratchAllocator<U>&) const noexcept
    {
        return false;
    }

private:
    static constexpr std::size_t hugePage = std::size_t { 2 } << 20;

    static bool isHuge (std::size_t bytes) noexcept
    {
#if defined(__linux__)
        return bytes >= hugePage;
#else
        (void) bytes;
        return false;
#endif
    }

    static std::size_t roundedToHugePages (std::size_t bytes) noexcept
    {
        return (bytes + hugePage - 1) / hugePage * hugePage;
    }
};

template <typename T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;

} // namespace brevicue
