/*
 * Keeps the replaceable open-file chooser, which cancels by default, splits pipe-separated filter
 * texts into entries, and lets TOpenDialog hand its properties to the chooser and keep the chosen
 * name.
 */
#include "platform/opendialog.h"

#include <cstddef>

namespace {
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each separator closes a part, so empty parts stay: "a||b" gives "a", "" and "b".
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<std::string> Cancel(const OpenFileRequest&) { return std::nullopt; }
}  // namespace

OpenFileChooser& FileChooser()
{
    static OpenFileChooser chooser = Cancel;
    return chooser;
}

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter)
{
    std::vector<FileFilterEntry> entries;
    if (filter.empty())
        return entries;
    const std::vector<std::string> fields = Split(filter, '|');
    // Fields go in pairs, so an odd count leaves a last description with no patterns:
    // "All|*.*|Text" gives two entries.
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        FileFilterEntry entry {fields[i], {}};
        if (i + 1 < fields.size())
            entry.patterns = Split(fields[i + 1], ';');
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool TOpenDialog::Execute()
{
    const std::optional<std::string> chosen = FileChooser()({Filter, FilterIndex, InitialDir});
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}
