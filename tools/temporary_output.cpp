/*
 * Writes each output into a temporary file beside its final name and moves it into place only when
 * complete. Create picks a random hidden name, makes the file exclusively without following links,
 * registers it for interrupt cleanup, locks it and checks that it is still the file under that
 * name. It then wraps a duplicated descriptor in a stdio stream. Commit closes the stream and
 * renames; the destructor removes any uncommitted file and closes the locked descriptor last.
 * RemoveStaleTemporaries uses the same lock: a temporary it can lock without waiting belongs to no
 * live run.
 */
#include "tools/temporary_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/interrupt_cleanup.h"

namespace {
constexpr std::string_view kPart = ".part-";
// Sixteen hex digits come from eight random bytes, two digits per byte.
constexpr std::size_t kSuffixDigits = 16;
constexpr int kAttempts = 64;  // names taken by chance, or by someone planting them

// The trailing slash is kept, so "out/a.png" gives "out/" and "a.png" gives an empty folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An empty text is false, so an empty part never matches as hex or digits.
bool AllOf(std::string_view text, int (*test)(int))
{
    for (const char c : text)
        if (test(static_cast<unsigned char>(c)) == 0)
            return false;
    return !text.empty();
}

// Only lower-case letters pass, matching what RandomNameSuffix produces.
int IsLowerHex(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ? 1 : 0; }

int IsDigit(int c) { return c >= '0' && c <= '9' ? 1 : 0; }

// Test seam: VELMORA_RENDER_FAULT=kill-before-rename ends the process as kill -9 would,
// hold-before-rename waits there until a signal ends it.
void FaultBeforeRename()
{
    const char* fault = std::getenv("VELMORA_RENDER_FAULT");
    if (fault == nullptr)
        return;
    if (std::strcmp(fault, "kill-before-rename") == 0)
        ::raise(SIGKILL);
    if (std::strcmp(fault, "hold-before-rename") == 0)
        for (;;)
            ::pause();
}

// The file at descriptor is the one still under name (nothing replaced or removed it).
bool StillNamed(int descriptor, const std::string& name)
{
    struct stat opened { };
    struct stat named { };
    // st_nlink of 0 catches a file unlinked while open. lstat compares a link placed under the
    // name by the link's own inode, not its target's.
    return ::fstat(descriptor, &opened) == 0 && opened.st_nlink > 0 && ::lstat(name.c_str(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
}  // namespace

std::string RandomNameSuffix()
{
    unsigned char bytes[kSuffixDigits / 2];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may fill fewer bytes than asked, so the loop continues from where it stopped.
        // An interrupted call is retried.
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
        else if (errno != EINTR)
            std::abort();  // no kernel random source: no safe name either
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix;
    // High nibble first, so the byte 0x3c becomes "3c".
    for (const unsigned char b : bytes) {
        suffix += kHex[b >> 4];
        suffix += kHex[b & 15];
    }
    return suffix;
}

std::string TemporaryNameFor(const std::string& finalName, const std::string& suffix)
{
    const std::string folder = FolderOf(finalName);
    // "out/a.png" with suffix S gives "out/.a.png.part-S", which stays in the same folder so the
    // later rename does not cross file systems.
    return folder + "." + finalName.substr(folder.size()) + std::string(kPart) + suffix;
}

bool IsTemporaryName(std::string_view name)
{
    const std::size_t part = name.rfind(kPart);
    // rfind finds the last ".part-". Requiring at least position 2 leaves at least one character
    // of NAME after the leading dot, as in ".x.part-".
    if (name.size() < 2 || name.front() != '.' || part == std::string_view::npos || part < 2)
        return false;
    const std::string_view suffix = name.substr(part + kPart.size());
    if (suffix.size() == kSuffixDigits && AllOf(suffix, IsLowerHex))
        return true;
    const std::size_t dash = suffix.find('-');
    // The older form needs digits on both sides of a dash: ".a.png.part-123-4" matches,
    // ".a.png.part-123-" does not.
    return dash != std::string_view::npos && AllOf(suffix.substr(0, dash), IsDigit)
            && AllOf(suffix.substr(dash + 1), IsDigit);
}

TemporaryOutput::TemporaryOutput(std::string finalName, std::string name, int descriptor, std::FILE* stream)
    : finalName_(std::move(finalName)), name_(std::move(name)), descriptor_(descriptor), stream_(stream)
{ }

std::unique_ptr<TemporaryOutput> TemporaryOutput::Create(const std::string& finalName, std::string& error,
                                                         const std::function<std::string()>& suffixes)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = TemporaryNameFor(finalName, suffixes());
        const int descriptor
                = CreateRegisteredFile(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only an existing name moves on to the next suffix. Any other creation error ends the
        // attempt at once.
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0) {
            error = std::strerror(errno);
            return nullptr;
        }
        // A run cleaning up may have taken the file for a stale one before it was locked.
        if (::flock(descriptor, LOCK_EX) != 0 || !StillNamed(descriptor, name)) {
            ::close(descriptor);
            ForgetRegisteredFile(name);
            continue;
        }
        // The stream gets its own duplicated descriptor so that fclose in Commit leaves
        // descriptor_ open. The flock lock then lasts through the rename until the destructor
        // closes it.
        const int streamDescriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        std::FILE* stream = streamDescriptor < 0 ? nullptr : ::fdopen(streamDescriptor, "wb");
        if (stream == nullptr) {
            error = std::strerror(errno);
            if (streamDescriptor >= 0)
                ::close(streamDescriptor);
            ::unlink(name.c_str());
            ::close(descriptor);
            ForgetRegisteredFile(name);
            return nullptr;
        }
        return std::unique_ptr<TemporaryOutput>(new TemporaryOutput(finalName, name, descriptor, stream));
    }
    error = "no free temporary name beside it";
    return nullptr;
}

TemporaryOutput::~TemporaryOutput()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    // A stream already closed by Commit is nullptr here and is skipped.
    if (!committed_)
        ::unlink(name_.c_str());
    ForgetRegisteredFile(name_);
    ::close(descriptor_);
}

std::string TemporaryOutput::Commit()
{
    const bool closed = std::fclose(stream_) == 0;
    // errno is saved straight after fclose, before anything else can change it.
    const int closeError = errno;
    stream_ = nullptr;
    // On a failed close or rename, committed_ stays false, so the destructor removes the temporary
    // and the final name is untouched.
    if (!closed)
        return std::strerror(closeError);
    FaultBeforeRename();
    if (std::rename(name_.c_str(), finalName_.c_str()) != 0)
        return std::strerror(errno);
    committed_ = true;
    return {};
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder, std::string_view forName)
{
    std::vector<std::string> removed;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return removed;
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    // With forName "a.png" only names starting with ".a.png.part-" are considered. An empty
    // forName takes every temporary in the folder.
    const std::string wanted
            = forName.empty() ? std::string() : "." + std::string(forName) + std::string(kPart);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!IsTemporaryName(name) || (!wanted.empty() && !name.starts_with(wanted)))
            continue;
        const std::string path = prefix + std::string(name);
        // Links and other files that merely carry the name are not ours to remove.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat info { };
        // LOCK_NB fails at once on a file a live run holds locked, so it is skipped. StillNamed,
        // checked after locking, rejects a name that now points to another file.
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)
            && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && StillNamed(descriptor, path)
            && ::unlink(path.c_str()) == 0)
            removed.push_back(path);
        ::close(descriptor);
    }
    ::closedir(listing);
    return removed;
}
