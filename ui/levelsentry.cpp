/*
 * Turns typed level text into a finite double and runs the two-field levels dialog until both
 * fields hold numbers or the user cancels. AskLevels passes each field's text through
 * ParseLevelText and, on a failure, reports one bad field and shows the dialog again holding the
 * texts as typed.
 */
#include "ui/levelsentry.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/choicedialogs.h"
#include "platform/messages.h"

std::optional<double> ParseLevelText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    // Blanks and tabs are trimmed at both ends, so " 12,5 " becomes "12,5"; the first search found
    // a character, so the second cannot fail.
    std::string number = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // Only the first comma becomes a point: "1,2,3" turns into "1.2,3", which from_chars stops
    // short of, so it is refused.
    if (const std::size_t comma = number.find(','); comma != std::string::npos)
        number[comma] = '.';
    if (number.front() == '+')  // from_chars takes no plus sign
        number.erase(0, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string NotANumberMessage(const std::string& text) { return "„" + text + "“ ist keine Zahl"; }

std::optional<PhysicalLevels> AskLevels(PhysicalLevels current)
{
    TextFieldsRequest request {"Grenzen eingeben",
                               {{"Untere Grenze (Min):", LevelText(current.lower)},
                                {"Obere Grenze (Max):", LevelText(current.upper)}}};
    for (;;) {
        const std::optional<std::vector<std::string>> texts = TextFieldsDialog()(request);
        if (!texts || texts->size() != request.fields.size())
            return std::nullopt;
        const std::optional<double> lower = ParseLevelText((*texts)[0]);
        const std::optional<double> upper = ParseLevelText((*texts)[1]);
        if (lower && upper)
            return PhysicalLevels {*lower, *upper};
        // When both fields fail, the lower field's text is the one reported.
        ShowMessage(NotANumberMessage(lower ? (*texts)[1] : (*texts)[0]));
        request.fields[0].text = (*texts)[0];
        request.fields[1].text = (*texts)[1];
    }
}
