#pragma once
// A reusable block of bytes on huge-page aligned memory: fresh pages arrive one fault at
// a time and a fault can cost more than filling the page, so the PNG writer's piece
// buffers take one fault per 2 MiB and keep their memory from piece to piece.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "support/pageblock.h"

class ByteBlock {
public:
    // Room for at least size bytes (contents not kept when it grows); false without memory.
    bool Reserve(std::size_t size)
    {
        if (size <= PageBlockCapacity(memory_.get()))
            return true;
        memory_ = AllocatePageBlock(size);
        return memory_ != nullptr;
    }
    std::uint8_t* Data() { return memory_.get(); }
    const std::uint8_t* Data() const { return memory_.get(); }

private:
    PageBlock memory_;
};
