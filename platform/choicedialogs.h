#pragma once
// Two more modal dialogs behind seams, as the open-file dialog: a list to pick one row
// from, and a few text fields to fill in. The viewer installs Qt's, tests answer for the
// user; by default each is cancelled, so a program without windows never blocks. No Qt.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ListChoiceRequest {
    std::string title;
    std::string label;  // above the list
    std::vector<std::string> rows;
    int current = 0;  // the row selected when the dialog opens, from 0
};

// The row chosen (from 0), or nothing when the user cancels.
using ListChooser = std::function<std::optional<int>(const ListChoiceRequest&)>;
ListChooser& ListChoiceDialog();

struct TextField {
    std::string label;
    std::string text;  // shown for editing when the dialog opens
};

struct TextFieldsRequest {
    std::string title;
    std::vector<TextField> fields;
};

// The texts of the fields as the user left them, in their order, or nothing on cancel.
using TextFieldsEditor = std::function<std::optional<std::vector<std::string>>(const TextFieldsRequest&)>;
TextFieldsEditor& TextFieldsDialog();
