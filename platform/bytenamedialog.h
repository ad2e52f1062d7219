#pragma once
// Qt's open-file dialog with the files it cannot list: Qt leaves out every name that is not
// UTF-8, so a file named in another encoding (Latin-1 bytes, say) could neither be seen
// nor chosen. Below Qt's own parts the dialog lists such files of the folder shown, under
// the filter chosen, and hands back the chosen one by its bytes.
#include <QFileDialog>

#include <optional>
#include <string>
#include <vector>

#include "platform/opendialog.h"

class QLabel;
class QListWidget;

// The names in folder (bytes) of the regular files whose names are not UTF-8 and match one
// of the wildcard patterns, case-insensitive as the dialog's filters are; hidden (dot) files
// left out as the dialog leaves them out. Sorted by their bytes; none when the folder
// cannot be read.
std::vector<std::string> UndecodableFileNames(const std::string& folder, const QStringList& patterns);

class ByteNameFileDialog : public QFileDialog {
public:
    // Opens in request's folder with its filters, the request's entry selected.
    ByteNameFileDialog(QWidget* parent, const OpenFileRequest& request);

    // The full name of the chosen file as the system knows it, after the dialog was accepted.
    std::optional<std::string> ChosenFile() const;

    void accept() override;

private:
    void ListUndecodableNames();
    void TakeListedName();
    QStringList PatternsOfSelectedFilter() const;

    struct Filter {
        QString description;
        QStringList patterns;
    };
    std::vector<Filter> filters_;  // in the dialog's order
    QLabel* label_ = nullptr;
    QListWidget* list_ = nullptr;
    std::optional<std::string> listedChoice_;  // a file of the list, when one is chosen
};
