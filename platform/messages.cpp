/*
 * Routes the program's message calls through the replaceable MessageBoxes held by Messages();
 * until something installs other boxes, each call prints to standard error.
 */
#include "platform/messages.h"

#include <cstdio>

namespace {
void PrintLine(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
void PrintLines(const std::string& text, const std::string& details)
{
    std::fprintf(stderr, "%s\n%s\n", text.c_str(), details.c_str());
}
}  // namespace

MessageBoxes& Messages()
{
    // Built once on first use; callers replace its members in place, so every later call sees the
    // new boxes.
    static MessageBoxes boxes {PrintLine, PrintLine, PrintLines};
    return boxes;
}

void ShowMessage(const std::string& text) { Messages().showMessage(text); }
void ShowError(const std::string& text) { Messages().showError(text); }
void ShowDetailedMessage(const std::string& text, const std::string& details)
{
    Messages().showDetailedMessage(text, details);
}
