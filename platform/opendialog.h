#pragma once
// The open-file dialog, behind a seam: the viewer installs Qt's dialog, tests install
// a chooser that answers for the user. No Qt here.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a dialog is asked to show. The filter is written as pairs of
// "description|patterns", pairs joined by "|", patterns within a pair joined by ";".
struct OpenFileRequest {
    std::string filter;
    int filterIndex = 1;     // the entry selected when the dialog opens, counted from 1
    std::string initialDir;  // empty: the dialog's own default directory
};

// Runs a dialog: the full name of the chosen file, or nothing when the user cancels.
using OpenFileChooser = std::function<std::optional<std::string>(const OpenFileRequest&)>;

// The chooser in force; by default it cancels, so a program without windows never blocks.
OpenFileChooser& FileChooser();

// One filter entry in the dialog's terms.
struct FileFilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};

// The entries of a "description|patterns|..." filter text; a trailing description
// without patterns gets none.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// An open-file dialog object as the forms use it: set its properties, Execute it, read
// FileName.
class TOpenDialog {
public:
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;  // the file chosen by the last successful Execute

    // Runs the installed chooser; true with FileName set when a file was chosen.
    bool Execute();
};
