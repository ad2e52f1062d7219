/*
 * Builds Qt dialogs for a list choice and for a set of labelled text fields, and installs them
 * into the choice-dialog seams. Each dialog is modal, parented to the active window and closed by
 * OK or Cancel through OkCancelButtons. Its widgets are children of the dialog, so they are
 * destroyed with it when the function returns. Results come back as the chosen row index or the
 * edited texts, and as nothing on cancel.
 */
#include "platform/qtchoicedialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/choicedialogs.h"

namespace {
QDialogButtonBox* OkCancelButtons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

std::optional<int> RunListDialog(const ListChoiceRequest& request)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(request.title));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(request.label), &dialog));
    auto* list = new QListWidget(&dialog);
    for (const std::string& row : request.rows)
        list->addItem(QString::fromStdString(row));
    list->setCurrentRow(request.current);
    // A double click chooses the row as OK would.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(list);
    layout->addWidget(OkCancelButtons(dialog));
    // currentRow is -1 when the list has no current row, as with an empty list, so OK then counts
    // as a cancel.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

std::optional<std::vector<std::string>> RunTextFieldsDialog(const TextFieldsRequest& request)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(request.title));
    auto* layout = new QFormLayout(&dialog);
    std::vector<QLineEdit*> edits;
    for (const TextField& field : request.fields) {
        edits.push_back(new QLineEdit(QString::fromStdString(field.text), &dialog));
        layout->addRow(QString::fromStdString(field.label), edits.back());
    }
    layout->addRow(OkCancelButtons(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> texts;
    // The texts come back in the order of request.fields, one per field.
    for (const QLineEdit* edit : edits)
        texts.push_back(edit->text().toStdString());
    return texts;
}
}  // namespace

void InstallQtChoiceDialogs()
{
    // Both seams are replaced outright, and any earlier dialogs are dropped.
    ListChoiceDialog() = RunListDialog;
    TextFieldsDialog() = RunTextFieldsDialog;
}
