#include "platform/inifile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <utility>
#include <vector>

#include "support/regularfile.h"
#include "support/textutil.h"

namespace {

const std::string kUtf8Mark = "\xEF\xBB\xBF";

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", or empty for a last line without one
};

struct IniText {
    std::string byteOrderMark;
    std::vector<Line> lines;
    std::string newLineEnd = "\n";  // for added lines: the file's own first line end
};

IniText SplitLines(std::string content)
{
    IniText ini;
    if (content.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0) {
        ini.byteOrderMark = kUtf8Mark;
        content.erase(0, kUtf8Mark.size());
    }
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t newline = content.find('\n', start);
        Line line {content.substr(start, newline == std::string::npos ? std::string::npos : newline - start),
                   ""};
        if (newline != std::string::npos)
            line.end = "\n";
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r" + line.end;
        }
        ini.lines.push_back(std::move(line));
        start = newline == std::string::npos ? content.size() : newline + 1;
    }
    if (!ini.lines.empty() && ini.lines.front().end == "\r\n")
        ini.newLineEnd = "\r\n";
    return ini;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The name of a "[name]" line; nullopt for any other line.
std::optional<std::string> SectionName(const std::string& line)
{
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const std::size_t close = trimmed.find(']');
    return Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

bool IsComment(const std::string& line)
{
    const std::string trimmed = Trim(line);
    return !trimmed.empty() && trimmed.front() == ';';
}

// The key of a "key=value" line; nullopt for a line without "=" and for comments.
std::optional<std::string> KeyName(const std::string& line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || IsComment(line))
        return std::nullopt;
    return Trim(line.substr(0, equals));
}

std::string ValueOf(const std::string& line)
{
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, kMaxIniValueLength);
}

// Lines [first, last) of the first section named section (first = its header line);
// nullopt when there is none.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const IniText& ini, const std::string& section)
{
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const auto name = SectionName(ini.lines[i].text);
        if (!name || !SameIgnoringCase(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < ini.lines.size() && !SectionName(ini.lines[end].text))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const IniText& ini, std::pair<std::size_t, std::size_t> range,
                                   const std::string& key)
{
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
        const auto name = KeyName(ini.lines[i].text);
        if (name && SameIgnoringCase(*name, key))
            return i;
    }
    return std::nullopt;
}

void InsertLine(IniText& ini, std::size_t at, std::string text)
{
    // A last line without a line feed (no end, or a lone CR, which is a line end only at
    // the end of the file) gets a full one; otherwise the added line would join it.
    if (at > 0 && ini.lines[at - 1].end.find('\n') == std::string::npos)
        ini.lines[at - 1].end = ini.newLineEnd;
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     Line {std::move(text), ini.newLineEnd});
}

// A new key goes after the last non-blank line of its section, before blank lines
// that separate it from the next section.
std::size_t EndOfContent(const IniText& ini, std::pair<std::size_t, std::size_t> range)
{
    std::size_t end = range.second;
    while (end > range.first + 1 && Trim(ini.lines[end - 1].text).empty())
        --end;
    return end;
}

std::string JoinLines(const IniText& ini)
{
    std::string content = ini.byteOrderMark;
    for (const Line& line : ini.lines)
        content += line.text + line.end;
    return content;
}

// Only a regular file (existing or new) is written; the write is checked to the end.
bool WriteWholeFile(const std::string& fileName, const std::string& content)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info { };
    bool written = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::size_t done = 0;
    while (written && done < content.size()) {
        const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
        if (put > 0)
            done += static_cast<std::size_t>(put);
        else if (!(put < 0 && errno == EINTR))
            written = false;
    }
    return ::close(fd) == 0 && written;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) { }

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    // Only a regular file is read: a folder, FIFO or device under the settings name counts
    // as missing, and opening never waits for a FIFO's writer.
    const std::optional<std::string> content = ReadWholeRegularFile(fileName_);
    if (!content)
        return defaultValue;
    const IniText ini = SplitLines(*content);
    const auto range = FindSection(ini, section);
    if (!range)
        return defaultValue;
    const auto line = FindKey(ini, *range, key);
    return line ? ValueOf(ini.lines[*line].text) : defaultValue;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) const
{
    IniText ini = SplitLines(ReadWholeRegularFile(fileName_).value_or(std::string()));
    const std::string keyLine = key + "=" + value;
    if (const auto range = FindSection(ini, section)) {
        if (const auto line = FindKey(ini, *range, key))
            ini.lines[*line].text = keyLine;
        else
            InsertLine(ini, EndOfContent(ini, *range), keyLine);
    } else {
        InsertLine(ini, ini.lines.size(), "[" + section + "]");
        InsertLine(ini, ini.lines.size(), keyLine);
    }
    return WriteWholeFile(fileName_, JoinLines(ini));
}
