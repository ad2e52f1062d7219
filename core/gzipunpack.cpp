#include "core/gzipunpack.h"

#include <sys/stat.h>
#include <zlib.h>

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

struct Inflater {
    z_stream stream {};
    bool ready = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK;
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

// Room for at least one more byte beyond used, growing to limit + 1 at most, so that a
// stream running past the limit is seen without holding more.
bool Grow(UnpackedBytes& out, std::size_t& capacity, std::size_t limit)
{
    const std::size_t wanted = std::min(std::max(capacity * 2, std::size_t {1} << 16), limit + 1);
    void* grown = std::realloc(out.memory.get(), wanted);
    if (grown == nullptr)
        return false;
    out.memory.release();
    out.memory.reset(grown);
    out.bytes = grown;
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
        // An honest trailer lets the whole file land in one block, one byte over to see the end.
        out->memory.reset(std::malloc(claimed + 1));
        out->bytes = out->memory.get();
        capacity = out->bytes != nullptr ? claimed + 1 : 0;
    }
    Inflater inflater;
    if (!inflater.ready) {
        reason = "Die gzip-Datei kann nicht entpackt werden";
        return nullptr;
    }
    std::vector<unsigned char> packed(kReadChunk);
    std::int64_t offset = 0;
    bool ended = false;
    for (;;) {
        if (inflater.stream.avail_in == 0) {
            const std::size_t got = ReadFullyAt(descriptor, packed.data(), packed.size(), offset);
            offset += static_cast<std::int64_t>(got);
            if (got == 0)
                break;
            inflater.stream.next_in = packed.data();
            inflater.stream.avail_in = static_cast<uInt>(got);
        }
        // A new member only where the last one ended and another gzip start follows.
        if (ended) {
            if (inflater.stream.next_in[0] != 0x1F)
                break;
            inflateReset(&inflater.stream);
            ended = false;
        }
        if (out->size == capacity && (capacity > limit || !Grow(*out, capacity, limit))) {
            reason = capacity > limit ? LimitReason(limit) : "Zu wenig Speicher zum Entpacken der gzip-Datei";
            return nullptr;
        }
        const std::size_t room = std::min<std::size_t>(capacity - out->size, 1u << 30);
        inflater.stream.next_out = static_cast<Bytef*>(out->bytes) + out->size;
        inflater.stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&inflater.stream, Z_NO_FLUSH);
        out->size += room - inflater.stream.avail_out;
        if (status == Z_STREAM_END)
            ended = true;
        else if (status != Z_OK) {  // both sides have room here, so anything else is damage
            reason = "Die gzip-Datei ist beschädigt: ihr gepackter Inhalt ist fehlerhaft";
            return nullptr;
        }
    }
    if (out->size > limit) {
        reason = LimitReason(limit);
        return nullptr;
    }
    if (!ended) {
        reason = "Die gzip-Datei ist beschädigt: ihr gepackter Inhalt bricht ab";
        return nullptr;
    }
    return out;
}
