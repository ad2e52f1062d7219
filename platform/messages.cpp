#include "platform/messages.h"

#include <cstdio>

namespace {
void PrintLine(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
}  // namespace

MessageBoxes& Messages()
{
    static MessageBoxes boxes {PrintLine, PrintLine};
    return boxes;
}

void ShowMessage(const std::string& text) { Messages().showMessage(text); }
void ShowError(const std::string& text) { Messages().showError(text); }
