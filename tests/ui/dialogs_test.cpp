// The seams of the modal dialogs and Qt's dialogs behind them, the guard that turns an
// escaped error into a message box, and the display check at program start.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>

#include "platform/choicedialogs.h"
#include "platform/messages.h"
#include "platform/qtdialogs.h"
#include "tests/common/files.h"
#include "tests/common/scoped_state.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/velmoraapp.h"

namespace {
const std::string kViewerFilter
        = "Fits Dateien (*.fit,*.fits,*.fts)|*.fit;*.fits;*.fts|BMP Dateien (*.bmp)|*.bmp|Alle Dateien|*.*";

TEST(FileFilter, EntriesArePairsOfDescriptionAndPatterns)
{
    const std::vector<FileFilterEntry> entries = ParseFileFilter(kViewerFilter);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].description, "Fits Dateien (*.fit,*.fits,*.fts)");
    EXPECT_EQ(entries[0].patterns, (std::vector<std::string> {"*.fit", "*.fits", "*.fts"}));
    EXPECT_EQ(entries[2].patterns, (std::vector<std::string> {"*.*"}));

    EXPECT_TRUE(ParseFileFilter("").empty());
    const std::vector<FileFilterEntry> dangling = ParseFileFilter("Bilder|*.png|Rest");
    ASSERT_EQ(dangling.size(), 2u);
    EXPECT_TRUE(dangling[1].patterns.empty());
}

TEST(FileFilter, BecomesQtNameFiltersWithAllFilesAsStar)
{
    EXPECT_EQ(QtNameFilters(kViewerFilter),
              QStringList({"Fits Dateien (*.fit,*.fits,*.fts) (*.fit *.fits *.fts)",
                           "BMP Dateien (*.bmp) (*.bmp)", "Alle Dateien (*)"}));
}

TEST(OpenDialog, ExecuteHandsThePropertiesToTheChooserAndTakesItsAnswer)
{
    DialogAnswers answers;
    TOpenDialog dialog;
    dialog.Filter = kViewerFilter;
    dialog.InitialDir = "/data/fits/";
    dialog.FileName = "earlier.fit";
    EXPECT_FALSE(dialog.Execute()) << "a cancelled dialog";
    EXPECT_EQ(dialog.FileName, "earlier.fit");

    answers.Queue("/data/fits/m31.fit");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/data/fits/m31.fit");
    ASSERT_EQ(answers.Requests().size(), 2u);
    EXPECT_EQ(answers.Requests()[1].filter, kViewerFilter);
    EXPECT_EQ(answers.Requests()[1].filterIndex, 1);
    EXPECT_EQ(answers.Requests()[1].initialDir, "/data/fits/");
}

// Qt's dialogs installed as at program start, the previous seams put back afterwards so
// that no later test can block on a real dialog.
class QtDialogs : public ::testing::Test {
protected:
    void SetUp() override { SetUpApplication(); }

    PrivateConfigFolder config;  // the file dialog keeps a history in Qt's settings
    SavedSeams seams;
};

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
};

SeenBox ShowAndAnswer(void (*show)(const std::string&), const std::string& text)
{
    SeenBox seen;
    WhenModalShown([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), int(box->buttons().size()), box->isModal()};
        box->button(QMessageBox::Ok)->click();
    });
    show(text);
    return seen;
}

TEST_F(QtDialogs, MessageIsTitledVelmoraWithoutIconAndOneOkButton)
{
    const SeenBox seen = ShowAndAnswer(ShowMessage, "Kann FITS Datei nicht laden");
    EXPECT_EQ(seen.title, "Velmora");
    EXPECT_EQ(seen.text, "Kann FITS Datei nicht laden");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.modal);
}

TEST_F(QtDialogs, EscapedErrorIsTitledVelmoraWithTheErrorIcon)
{
    const SeenBox seen = ShowAndAnswer(ShowError, "Out of memory");
    EXPECT_EQ(seen.title, "Velmora");
    EXPECT_EQ(seen.text, "Out of memory");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
}

TEST_F(QtDialogs, FileDialogOpensInTheInitialDirectoryWithTheFirstFilterSelected)
{
    const TempFolder dir;
    const QString chosen = QString::fromStdString(dir.Write("m31.fit", "x"));
    struct {
        QStringList filters;
        QString selected;
        QString directory;
        bool fileMode = false;
        QStringList shown;
        bool caseSensitive = true;
    } seen;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen.filters = dialog->nameFilters();
        seen.selected = dialog->selectedNameFilter();
        seen.directory = dialog->directory().absolutePath();
        seen.fileMode = dialog->fileMode() == QFileDialog::ExistingFile;
        if (const auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < types->count(); ++i)
                seen.shown << types->itemText(i);
        seen.caseSensitive = dialog->filter() & QDir::CaseSensitive;
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<std::string> answer = FileChooser()({kViewerFilter, 1, dir.Path() + "/"});
    EXPECT_EQ(seen.filters, QtNameFilters(kViewerFilter));
    // The user sees the descriptions exactly as the filter text words them.
    EXPECT_EQ(seen.shown,
              QStringList({"Fits Dateien (*.fit,*.fits,*.fts)", "BMP Dateien (*.bmp)", "Alle Dateien"}));
    EXPECT_EQ(seen.selected, "Fits Dateien (*.fit,*.fits,*.fts)");
    EXPECT_FALSE(seen.caseSensitive) << "M31.FIT must show under *.fit";
    EXPECT_EQ(seen.directory, QDir(QString::fromStdString(dir.Path())).absolutePath());
    EXPECT_TRUE(seen.fileMode);
    EXPECT_EQ(answer, chosen.toStdString());
}

TEST_F(QtDialogs, CancelledFileDialogGivesNothing)
{
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(FileChooser()({kViewerFilter, 1, ""}), std::nullopt);
}

// The list dialog opens with the row asked for selected and gives the row the user picks;
// the text-field dialog shows each label and text and gives the texts as edited.
TEST_F(QtDialogs, ListAndTextFieldDialogsGiveWhatTheUserChose)
{
    QStringList rows;
    int selected = -1;
    QString title;
    WhenModalShown([&](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        title = modal->windowTitle();
        for (int k = 0; k < list->count(); ++k)
            rows << list->item(k)->text();
        selected = list->currentRow();
        list->setCurrentRow(2);
        qobject_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(ListChoiceDialog()(
                      {"Erweiterung", "Bilder der Datei:", {"0: 5 × 7", "2 SCI: 33 × 17", "3 ERR"}, 1}),
              std::optional<int>(2));
    EXPECT_EQ(title, "Erweiterung");
    EXPECT_EQ(rows, QStringList({"0: 5 × 7", "2 SCI: 33 × 17", "3 ERR"}));
    EXPECT_EQ(selected, 1);

    QStringList texts;
    WhenModalShown([&](QWidget* modal) {
        const QList<QLineEdit*> edits = modal->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 2);
        for (const QLineEdit* edit : edits)
            texts << edit->text();
        edits[1]->setText(QStringLiteral("17,5"));
        qobject_cast<QDialog*>(modal)->accept();
    });
    const TextFieldsRequest request {"Grenzen eingeben", {{"Min:", "1"}, {"Max:", "2"}}};
    EXPECT_EQ(TextFieldsDialog()(request), (std::vector<std::string> {"1", "17,5"}));
    EXPECT_EQ(texts, QStringList({"1", "2"}));

    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ListChoiceDialog()({"Erweiterung", "", {"0"}, 0}), std::nullopt);
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(TextFieldsDialog()(request), std::nullopt);
}

// Every file below folder with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()]
                = entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : "folder";
    return files;
}

// The dialog's history and sizes stay in memory: however it is closed, Qt writes nothing
// into the configuration folder (no QtProject.conf beside the viewer's settings).
TEST_F(QtDialogs, FileDialogLeavesTheConfigurationFolderUnchanged)
{
    WriteFile(config.Path() + "/velmora.ini", "[File]\nStartupDir=/data\n");
    const auto before = FilesBelow(config.Path());
    const TempFolder dir;
    const QString chosen = QString::fromStdString(dir.Write("m31.fit", "x"));
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(FileChooser()({kViewerFilter, 1, dir.Path() + "/"}), chosen.toStdString());
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(FileChooser()({kViewerFilter, 1, ""}), std::nullopt);
    EXPECT_EQ(FilesBelow(config.Path()), before);
}

// A failed load names the file and the reason below the fixed text.
TEST_F(QtDialogs, DetailedMessageShowsTheDetailsAsSecondaryText)
{
    QString text, details;
    QMessageBox::Icon icon = QMessageBox::Critical;
    WhenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        details = box->informativeText();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    ShowDetailedMessage("Kann FITS Datei nicht laden", "/data/m31.fit\nDie Datei existiert nicht");
    EXPECT_EQ(text, "Kann FITS Datei nicht laden");
    EXPECT_EQ(details, "/data/m31.fit\nDie Datei existiert nicht");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
}

// Qt's own texts (buttons, labels of the file dialog) speak German like the rest.
TEST_F(QtDialogs, FileDialogSpeaksGerman)
{
    QStringList buttons;
    QStringList labels;
    WhenModalShown([&](QWidget* modal) {
        for (const QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            buttons << button->text().remove('&');
        for (const QLabel* label : modal->findChildren<QLabel*>())
            labels << label->text().remove('&');
        qobject_cast<QDialog*>(modal)->reject();
    });
    FileChooser()({kViewerFilter, 1, ""});
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join('|').toStdString();
    EXPECT_TRUE(buttons.contains("Öffnen")) << buttons.join('|').toStdString();
    EXPECT_TRUE(labels.contains("Suchen in:")) << labels.join('|').toStdString();
    EXPECT_FALSE(buttons.contains("Cancel"));
}

// A start folder that is not an existing folder opens the dialog at home, not at the root
// with the missing name as a file name; none leaves it to the dialog.
TEST(DialogStartFolder, IsTheFolderWhenItExistsElseHome)
{
    const TempFolder dir;
    const std::string file = dir.Write("m31.fit", "x");
    EXPECT_EQ(DialogStartFolder(dir.Path()), QString::fromStdString(dir.Path()));
    EXPECT_EQ(DialogStartFolder(dir.Path() + "/missing"), QDir::homePath());
    EXPECT_EQ(DialogStartFolder(file), QDir::homePath()) << "a file is no start folder";
    EXPECT_EQ(DialogStartFolder(""), QString());
}

TEST(ErrorGuard, ShowsTheEscapedErrorAndGoesOn)
{
    struct {
        const char* name;
        std::function<bool()> dispatch;
        std::vector<std::string> errors;
        bool result;
    } cases[] = {
            {"handled", [] { return true; }, {}, true},
            {"exhausted memory",
             []() -> bool { throw std::bad_alloc(); },
             {"Nicht genügend Arbeitsspeicher"},
             false},
            {"standard error",
             []() -> bool { throw std::runtime_error("Datei verschwunden"); },
             {"Datei verschwunden"},
             false},
            {"anything else", []() -> bool { throw 42; }, {"Unbekannter Fehler"}, false},
    };
    for (const auto& c : cases) {
        MessageRecorder boxes;
        EXPECT_EQ(DispatchGuarded(c.dispatch), c.result) << c.name;
        EXPECT_EQ(boxes.errors, c.errors) << c.name;
        EXPECT_TRUE(boxes.messages.empty()) << c.name;
    }
}

TEST(DisplayCheck, NeedsOneOfTheWindowingVariables)
{
    const ScopedEnvironmentVariable noDisplay("DISPLAY", std::nullopt);
    const ScopedEnvironmentVariable noWayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnvironmentVariable noPlatform("QT_QPA_PLATFORM", std::nullopt);
    EXPECT_FALSE(HasDisplayEnvironment());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        {
            const ScopedEnvironmentVariable empty(name, std::string());
            EXPECT_FALSE(HasDisplayEnvironment()) << name << " empty";
        }
        const ScopedEnvironmentVariable set(name, std::string(":0"));
        EXPECT_TRUE(HasDisplayEnvironment()) << name;
    }
}
}  // namespace
