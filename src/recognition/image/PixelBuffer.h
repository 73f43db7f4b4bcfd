#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <vector>

// An allocator for the buffers of text recognition that hold a value per pixel of a screenshot:
// a 4K screenshot's are tens of megabytes each, and several are made for every image. Those of
// a few megabytes or more are asked to be backed by huge pages, which the kernel sets up with a
// fraction of the page faults, and which spare the processor's address translation as a pass
// walks them.
template<typename T>
class PixelAllocator
{
public:
    using value_type = T;

    PixelAllocator() = default;
    template<typename U>
    PixelAllocator(const PixelAllocator<U> &)
    { }

    T *allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < hugeThreshold)
            return std::allocator<T>().allocate(count);
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        void *memory = std::aligned_alloc(hugePage, rounded);
        if (!memory)
            throw std::bad_alloc();
        ::madvise(memory, rounded, MADV_HUGEPAGE);
        return static_cast<T *>(memory);
    }

    void deallocate(T *memory, std::size_t count)
    {
        if (count * sizeof(T) < hugeThreshold)
            std::allocator<T>().deallocate(memory, count);
        else
            std::free(memory);
    }

    friend bool operator==(const PixelAllocator &, const PixelAllocator &) { return true; }

private:
    static constexpr std::size_t hugePage = std::size_t(2) << 20;
    static constexpr std::size_t hugeThreshold = 2 * hugePage;
};

template<typename T>
using PixelBuffer = std::vector<T, PixelAllocator<T>>;
