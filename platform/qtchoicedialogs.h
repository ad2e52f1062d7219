#pragma once
// Qt's dialogs behind the list and text-field seams (platform/choicedialogs.h).

// Installs a list dialog into ListChoiceDialog() and a dialog of labelled line edits into
// TextFieldsDialog(), each titled as asked, with OK and Cancel. Needs the QApplication.
void InstallQtChoiceDialogs();
