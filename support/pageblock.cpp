#include "support/pageblock.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {
constexpr std::size_t kHugePage = std::size_t {2} << 20;

// Mapped blocks and their lengths: the deleter stays stateless, so a block can travel in
// any unique_ptr or picture and still be unmapped with its own length.
struct MappedBlocks {
    std::mutex lock;
    std::unordered_map<void*, std::size_t> lengths;
};

MappedBlocks& Mapped()
{
    static MappedBlocks blocks;
    return blocks;
}

// Maps length + one huge page and gives back what lies outside the first aligned
// stretch of length bytes.
void* MapAligned(std::size_t length)
{
    void* mapping
            = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        ::munmap(mapping, aligned - start);
    if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // only a hint
#endif
    return reinterpret_cast<void*>(aligned);
}
}  // namespace

void ReleasePageBlock(void* block) noexcept
{
    if (block == nullptr)
        return;
    MappedBlocks& mapped = Mapped();
    std::size_t length = 0;
    {
        const std::lock_guard<std::mutex> guard(mapped.lock);
        const auto found = mapped.lengths.find(block);
        if (found != mapped.lengths.end()) {
            length = found->second;
            mapped.lengths.erase(found);
        }
    }
    if (length > 0)
        ::munmap(block, length);
    else
        std::free(block);
}

std::size_t PageBlockCapacity(const void* block) noexcept
{
    if (block == nullptr)
        return 0;
    MappedBlocks& mapped = Mapped();
    {
        const std::lock_guard<std::mutex> guard(mapped.lock);
        const auto found = mapped.lengths.find(const_cast<void*>(block));
        if (found != mapped.lengths.end())
            return found->second;
    }
    return malloc_usable_size(const_cast<void*>(block));
}

PageBlock AllocatePageBlock(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < kHugePage)
        return PageBlock(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    // Whole huge pages, so the last one is not split into small pages either.
    if (bytes > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = MapAligned(length);
    if (block == nullptr)
        return nullptr;
    try {
        const std::lock_guard<std::mutex> guard(Mapped().lock);
        Mapped().lengths.emplace(block, length);
    } catch (...) {
        ::munmap(block, length);
        return nullptr;
    }
    return PageBlock(static_cast<std::uint8_t*>(block));
}
