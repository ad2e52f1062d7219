#include "platform/memory_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {
constexpr std::size_t kHugePage = std::size_t {2} << 20;
}  // namespace

void* AllocatePageAligned(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < kHugePage)
        return std::malloc(bytes);
    // Whole huge pages, so the last one is not split into small pages either.
    if (bytes > std::numeric_limits<std::size_t>::max() - kHugePage)
        return nullptr;
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, length) != 0)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(block, length, MADV_HUGEPAGE);  // only a hint: nothing changes if declined
#endif
    return block;
}

QImage PageAlignedImage(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Qt counts a row's bits in an int; it would refuse longer rows after the allocation.
    if (width <= 0 || height <= 0 || depth <= 0 || width > (std::numeric_limits<int>::max() - 31) / depth)
        return {};
    const auto bytesPerLine = static_cast<std::size_t>((std::int64_t {width} * depth + 31) / 32 * 4);
    if (bytesPerLine > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        return {};
    void* pixels = AllocatePageAligned(bytesPerLine * static_cast<std::size_t>(height));
    if (pixels == nullptr)
        return {};
    QImage image(
            static_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(bytesPerLine), format,
            [](void* memory) { std::free(memory); }, pixels);
    if (image.isNull())
        std::free(pixels);  // Qt refused the size and took no charge of the memory
    return image;
}
