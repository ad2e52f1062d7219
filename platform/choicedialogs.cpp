/*
 * Each seam is a function-local static, so assigning through the returned reference replaces it
 * for every later caller; both defaults cancel.
 */
#include "platform/choicedialogs.h"

ListChooser& ListChoiceDialog()
{
    static ListChooser chooser = [](const ListChoiceRequest&) -> std::optional<int> { return std::nullopt; };
    return chooser;
}

TextFieldsEditor& TextFieldsDialog()
{
    static TextFieldsEditor editor = [](const TextFieldsRequest&) -> std::optional<std::vector<std::string>> {
        return std::nullopt;
    };
    return editor;
}
