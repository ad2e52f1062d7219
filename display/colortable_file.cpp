// The colour-table reader. A table file is read a character at a time, so a line of any
// length is judged without being held in memory.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "display/colortable.h"
#include "support/regularfile.h"
#include "support/textutil.h"

namespace {
using Colour = std::array<std::uint8_t, 3>;  // red, green, blue
using Colours = std::array<Colour, kPaletteEntries>;

constexpr std::size_t kFirstLineCompared = 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TextFile = std::unique_ptr<std::FILE, FileCloser>;

// Relative names lie in the program directory; a name from the root is taken as it is.
std::string TablePath(const std::string& name, const std::string& programDir)
{
    return name.front() == '/' ? name : programDir + name;
}

// Opens a regular file for reading; null for anything else, without waiting on a FIFO.
TextFile OpenRegularFile(const std::string& path)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return nullptr;
    TextFile file(::fdopen(fd, "rb"));
    if (file == nullptr)
        ::close(fd);
    return file;
}

// Lines end in LF or CR LF; a lone CR is an ordinary character. A last line without an
// ending still counts.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file) { }

    // Hands each character of the next line to take; false when no line is left.
    template <typename Take> bool Next(Take&& take)
    {
        int c = Get();
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = Get()) {
            if (c == '\r') {
                const int next = Get();
                if (next == '\n')
                    break;
                if (next != EOF)
                    std::ungetc(next, file_);
            }
            take(static_cast<char>(c));
        }
        return true;
    }

private:
    int Get()
    {
        const int c = std::getc(file_);
        if (c == EOF && std::ferror(file_))
            throw std::system_error(errno, std::generic_category(), "reading a colour table");
        return c;
    }

    std::FILE* file_;
};

// One number field as the run time's integer conversion reads it: blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits, and nothing after them.
class NumberField {
public:
    void Take(char c)
    {
        switch (state_) {
            case State::Blanks:
                if (c == ' ')
                    return;
                if (c == '+' || c == '-') {
                    negative_ = c == '-';
                    state_ = State::Sign;
                    return;
                }
                [[fallthrough]];
            case State::Sign:
                if (c == '$')
                    state_ = State::Dollar;
                else
                    TakeDigit(c, 10, State::Decimal);
                return;
            case State::Dollar:
            case State::Hex:
                TakeDigit(c, 16, State::Hex);
                return;
            case State::Decimal:
                TakeDigit(c, 10, State::Decimal);
                return;
            case State::Invalid:
                return;
        }
    }

    // The value when the field converted and lies in 0 to 255.
    std::optional<std::uint8_t> ColourValue() const
    {
        const bool converted = state_ == State::Decimal || state_ == State::Hex;
        if (!converted || magnitude_ > kLargest || (negative_ && magnitude_ != 0))
            return std::nullopt;
        return static_cast<std::uint8_t>(magnitude_);
    }

private:
    enum class State { Blanks, Sign, Dollar, Decimal, Hex, Invalid };
    static constexpr int kLargest = 255;

    void TakeDigit(char c, int base, State next)
    {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base) {
            state_ = State::Invalid;
            return;
        }
        // Anything above 255 is out of range whatever follows; stop counting there.
        magnitude_ = std::min(magnitude_ * base + digit, kLargest + 1);
        state_ = next;
    }

    static int DigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    State state_ = State::Blanks;
    bool negative_ = false;
    int magnitude_ = 0;
};

// "red,green,blue": the text before the first comma, between the first and the second,
// and the rest of the line (where a further comma makes the field invalid).
class ColourLine {
public:
    void Take(char c)
    {
        if (c == ',' && field_ < 2)
            ++field_;
        else
            fields_[field_].Take(c);
    }

    std::optional<Colour> Result() const
    {
        Colour colour {};
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const std::optional<std::uint8_t> value = fields_[i].ColourValue();
            if (!value)
                return std::nullopt;
            colour[i] = *value;
        }
        return colour;
    }

private:
    std::array<NumberField, 3> fields_;
    std::size_t field_ = 0;
};

Colours GreyRamp()
{
    Colours colours {};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = Colour {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                             static_cast<std::uint8_t>(i)};
    return colours;
}

// The header line, an ignored second line, then 256 colour lines; later lines are not read.
std::optional<Colours> ReadColourFile(const std::string& path)
{
    const TextFile file = OpenRegularFile(path);
    if (file == nullptr)
        return std::nullopt;
    LineReader lines(file.get());
    std::string head;
    const auto keepHead = [&head](char c) {
        if (head.size() < kFirstLineCompared)
            head.push_back(c);
    };
    if (!lines.Next(keepHead) || UpperShortString(head) != kColorTableFirstLine)
        return std::nullopt;
    if (!lines.Next([](char) {}))
        return std::nullopt;
    Colours colours {};
    for (Colour& colour : colours) {
        ColourLine line;
        if (!lines.Next([&line](char c) { line.Take(c); }))
            return std::nullopt;
        const std::optional<Colour> parsed = line.Result();
        if (!parsed)
            return std::nullopt;
        colour = *parsed;
    }
    return colours;
}

void WriteTable(const Colours& colours, bool reversed, PaletteColours& destination)
{
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Colour& c = colours[reversed ? colours.size() - 1 - i : i];
        destination[i] = qRgb(c[0], c[1], c[2]);
    }
}
}  // namespace

bool ReadColorTable(const std::string& name, PaletteColours& destination, bool reversed,
                    const std::string& programDir)
{
    const std::optional<Colours> colours
            = name.empty() ? GreyRamp() : ReadColourFile(TablePath(name, programDir));
    if (!colours)
        return false;
    WriteTable(*colours, reversed, destination);
    return true;
}
