#include "core/gzipunpack.h"

#include <isa-l/igzip_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "support/regularfile.h"

namespace {

constexpr std::size_t kReadChunk = std::size_t {1} << 20;

std::string LimitReason(std::size_t limit)
{
    return "Die gzip-Datei ist zu groß: entpackt mehr als " + std::to_string(limit >> 20)
            + " MiB (ein Bild darf höchstens 2 GiB haben)";
}

// The trailer's unpacked size of the last member (modulo 2^32); 0 when there is none.
std::size_t TrailerSize(int descriptor)
{
    struct stat file { };
    unsigned char tail[4] = {};
    if (::fstat(descriptor, &file) != 0 || file.st_size < 18
        || ReadFullyAt(descriptor, tail, 4, file.st_size - 4) != 4)
        return 0;
    return tail[0] | tail[1] << 8 | tail[2] << 16 | std::size_t {tail[3]} << 24;
}

// ISA-L's inflate: about twice zlib's speed on the same streams, with the same checks
// (each member's header, CRC-32 and length modulo 2^32 against its trailer).
struct Inflater {
    inflate_state state {};
    Inflater() { Restart(); }
    void Restart()
    {
        isal_inflate_init(&state);
        state.crc_flag = ISAL_GZIP;
    }
    bool Ended() const { return state.block_state == ISAL_BLOCK_FINISH; }
};

// Room for at least one more byte beyond used, growing to limit + 1 at most, so that a
// stream running past the limit is seen without holding more. Only a trailer that does
// not tell the size leads here.
bool Grow(UnpackedBytes& out, std::size_t& capacity, std::size_t limit)
{
    const std::size_t wanted = std::min(std::max(capacity * 2, std::size_t {1} << 16), limit + 1);
    PageBlock grown = AllocatePageBlock(wanted);
    if (!grown)
        return false;
    std::copy_n(static_cast<const std::uint8_t*>(out.bytes), out.size, grown.get());
    out.memory.reset(grown.release());
    out.bytes = out.memory.get();
    capacity = wanted;
    return true;
}

}  // namespace

std::unique_ptr<UnpackedBytes> UnpackGzip(int descriptor, std::size_t limit, std::string& reason)
{
    const std::size_t claimed = TrailerSize(descriptor);
    if (claimed > limit) {
        reason = LimitReason(limit);
        return nullptr;
    }
    auto out = std::make_unique<UnpackedBytes>();
    std::size_t capacity = 0;
    if (claimed > 0) {
        // An honest trailer lets the whole file land in one block, one byte over to see the
        // end; a page block takes its fresh pages in few faults.
        out->memory.reset(AllocatePageBlock(claimed + 1).release());
        out->bytes = out->memory.get();
        capacity = out->bytes != nullptr ? claimed + 1 : 0;
    }
    const auto inflaterHeld = std::make_unique<Inflater>();  // some 100 KiB of tables: not on the stack
    Inflater& inflater = *inflaterHeld;
    std::vector<unsigned char> packed(kReadChunk);
    std::int64_t offset = 0;
    for (;;) {
        if (inflater.state.avail_in == 0) {
            const std::size_t got = ReadFullyAt(descriptor, packed.data(), packed.size(), offset);
            offset += static_cast<std::int64_t>(got);
            if (got == 0)
                break;
            inflater.state.next_in = packed.data();
            inflater.state.avail_in = static_cast<std::uint32_t>(got);
        }
        // A new member only where the last one ended and another gzip start follows.
        if (inflater.Ended()) {
            if (inflater.state.next_in[0] != 0x1F)
                break;
            unsigned char* const next = inflater.state.next_in;
            const std::uint32_t available = inflater.state.avail_in;
            inflater.Restart();
            inflater.state.next_in = next;
            inflater.state.avail_in = available;
        }
        if (out->size == capacity && (capacity > limit || !Grow(*out, capacity, limit))) {
            reason = capacity > limit ? LimitReason(limit) : "Zu wenig Speicher zum Entpacken der gzip-Datei";
            return nullptr;
        }
        const std::size_t room = std::min<std::size_t>(capacity - out->size, 1u << 30);
        inflater.state.next_out = static_cast<std::uint8_t*>(out->bytes) + out->size;
        inflater.state.avail_out = static_cast<std::uint32_t>(room);
        const int status = isal_inflate(&inflater.state);
        out->size += room - inflater.state.avail_out;
        if (status != ISAL_DECOMP_OK) {
            reason = "Die gzip-Datei ist beschädigt: ihr gepackter Inhalt ist fehlerhaft";
            return nullptr;
        }
    }
    if (out->size > limit) {
        reason = LimitReason(limit);
        return nullptr;
    }
    if (!inflater.Ended()) {
        reason = "Die gzip-Datei ist beschädigt: ihr gepackter Inhalt bricht ab";
        return nullptr;
    }
    return out;
}
