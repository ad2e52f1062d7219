#pragma once
// Large blocks of memory laid out for the system's page handling. Fresh pages arrive one
// fault at a time, and on some machines a fault costs more than filling the page. A
// block that starts on a 2 MiB boundary, covers whole 2 MiB ranges and carries the
// transparent-huge-page hint takes one fault per 2 MiB instead of one per 4 KiB page.
// Small blocks come from calloc, so memory checkers watch them like any other.
#include <cstddef>
#include <cstdint>
#include <memory>

// Releases a block from AllocatePageBlock; memory from malloc's family is freed as usual.
void ReleasePageBlock(void* block) noexcept;

// The bytes a block from AllocatePageBlock can hold (at least the bytes asked for); 0
// for null.
std::size_t PageBlockCapacity(const void* block) noexcept;

struct PageBlockDeleter {
    void operator()(void* block) const noexcept { ReleasePageBlock(block); }
};
using PageBlock = std::unique_ptr<std::uint8_t[], PageBlockDeleter>;

// A zeroed block of bytes bytes, huge-page aligned when it holds at least one huge page;
// empty when bytes is 0 or there is no memory for it. Fresh pages are zero already, so a
// large block costs no writing until it is used.
PageBlock AllocatePageBlock(std::size_t bytes);
