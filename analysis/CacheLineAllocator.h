#pragma once
// An allocator that gives every block whole cache lines of its own. The scratch buffers of
// threads that work side by side are written constantly; were two of them to share a cache
// line, the cores would hand that line back and forth at every write, and two threads would be
// slower than one. Use it as std::vector<T, CacheLineAllocator<T>> for such buffers.

#include <cstddef>
#include <new>
#include <vector>

inline constexpr std::size_t kCacheLine = 64;

template <class T>
struct CacheLineAllocator {
    using value_type = T;

    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > (static_cast<std::size_t>(-1) - kCacheLine) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = (n * sizeof(T) + kCacheLine - 1) / kCacheLine * kCacheLine;
        return static_cast<T*>(::operator new (bytes, std::align_val_t{kCacheLine}));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{kCacheLine}); }

    template <class U>
    bool operator==(const CacheLineAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector for one thread's scratch.
template <class T>
using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;
