#pragma once
// The program's modal message boxes, behind a seam: the viewer installs Qt's boxes,
// tests install a recorder, and programs without a window print to standard error.
#include <functional>
#include <string>

struct MessageBoxes {
    // A fixed message: titled with the application title, no icon, one OK button.
    std::function<void(const std::string& text)> showMessage;
    // An error that escaped a command: the error's text, an error icon.
    std::function<void(const std::string& text)> showError;
    // A fixed message as showMessage shows it, with details (what and why) as secondary
    // text below it.
    std::function<void(const std::string& text, const std::string& details)> showDetailedMessage;
};

// The boxes in force; by default each prints to standard error: the text on one line,
// and for the detailed box the details on a second.
MessageBoxes& Messages();
void ShowMessage(const std::string& text);
void ShowError(const std::string& text);
void ShowDetailedMessage(const std::string& text, const std::string& details);
