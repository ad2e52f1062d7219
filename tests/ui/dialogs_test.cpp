// The seams of the modal dialogs and Qt's dialogs behind them, the guard that turns an
// escaped error into a message box, and the display check at program start.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <stdexcept>

#include "platform/bytenamedialog.h"
#include "platform/choicedialogs.h"
#include "platform/messages.h"
#include "platform/qtdialogs.h"
#include "tests/common/files.h"
#include "tests/common/fitsfiles.h"
#include "tests/common/scoped_state.h"
#include "tests/ui/mainform_fixture.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/velmoraapp.h"

namespace {
// Description and patterns alternate, separated by '|', and the patterns within a pair are
// separated by ';'. Three pairs here.
const std::string kViewerFilter
        = "Fits Dateien (*.fit,*.fits,*.fts)|*.fit;*.fits;*.fts|BMP Dateien (*.bmp)|*.bmp|Alle Dateien|*.*";

TEST(FileFilter, EntriesArePairsOfDescriptionAndPatterns)
{
    const std::vector<FileFilterEntry> entries = ParseFileFilter(kViewerFilter);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].description, "Fits Dateien (*.fit,*.fits,*.fts)");
    EXPECT_EQ(entries[0].patterns, (std::vector<std::string> {"*.fit", "*.fits", "*.fts"}));
    EXPECT_EQ(entries[2].patterns, (std::vector<std::string> {"*.*"}));

    // An empty filter gives no entries. A trailing description without patterns still gives an
    // entry, whose pattern list is empty.
    EXPECT_TRUE(ParseFileFilter("").empty());
    const std::vector<FileFilterEntry> dangling = ParseFileFilter("Bilder|*.png|Rest");
    ASSERT_EQ(dangling.size(), 2u);
    EXPECT_TRUE(dangling[1].patterns.empty());
}

TEST(FileFilter, BecomesQtNameFiltersWithAllFilesAsStar)
{
    // Each entry becomes "description (patterns joined by spaces)", and "*.*" is turned into "*".
    EXPECT_EQ(QtNameFilters(kViewerFilter),
              QStringList({"Fits Dateien (*.fit,*.fits,*.fts) (*.fit *.fits *.fts)",
                           "BMP Dateien (*.bmp) (*.bmp)", "Alle Dateien (*)"}));
}

TEST(OpenDialog, ExecuteHandsThePropertiesToTheChooserAndTakesItsAnswer)
{
    // With nothing queued, the answers act as a cancelled dialog.
    DialogAnswers answers;
    TOpenDialog dialog;
    dialog.Filter = kViewerFilter;
    dialog.InitialDir = "/data/fits/";
    dialog.FileName = "earlier.fit";
    EXPECT_FALSE(dialog.Execute()) << "a cancelled dialog";
    // A cancelled dialog keeps the earlier FileName.
    EXPECT_EQ(dialog.FileName, "earlier.fit");

    answers.Queue("/data/fits/m31.fit");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/data/fits/m31.fit");
    // Both calls made a request, the cancelled one too, so index 1 is the second call. filterIndex
    // 1 names the first filter.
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
    // Members are destroyed in reverse order, so the seams go back before the private
    // configuration folder goes.
    SavedSeams seams;
};

struct SeenBox {
    QString title;
    QString text;
    // Zero buttons and a non-modal box are what a box that never showed leaves behind, and the
    // checks below fail on them.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
};

SeenBox ShowAndAnswer(void (*show)(const std::string&), const std::string& text)
{
    SeenBox seen;
    // Runs when the modal box shows: it records the box, then clicks Ok so that show returns.
    WhenModalShown([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), int(box->buttons().size()), box->isModal()};
        box->button(QMessageBox::Ok)->click();
    });
    // show blocks inside the modal loop until the callback clicks Ok.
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
        // Starts true so that a dialog that is never inspected fails the case check.
        bool caseSensitive = true;
    } seen;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen.filters = dialog->nameFilters();
        seen.selected = dialog->selectedNameFilter();
        seen.directory = dialog->directory().absolutePath();
        seen.fileMode = dialog->fileMode() == QFileDialog::ExistingFile;
        // The descriptions are read from the dialog's combo box, found by object name. Without it,
        // shown stays empty and the check below fails.
        if (const auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < types->count(); ++i)
                seen.shown << types->itemText(i);
        seen.caseSensitive = dialog->filter() & QDir::CaseSensitive;
        // Selecting the file and accepting ends the modal loop with that answer.
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    // The request gives the filter, the index of the first filter (1) and the start folder.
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
    // Rejecting the dialog yields no path.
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
        // The row selected when the dialog opens must be the requested row 1. The callback then
        // picks row 2.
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
        // The fields are found in order, so the second is the "Max:" field edited here.
        const QList<QLineEdit*> edits = modal->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 2);
        for (const QLineEdit* edit : edits)
            texts << edit->text();
        edits[1]->setText(QStringLiteral("17,5"));
        qobject_cast<QDialog*>(modal)->accept();
    });
    const TextFieldsRequest request {"Grenzen eingeben", {{"Min:", "1"}, {"Max:", "2"}}};
    // The dialog gives the texts as edited, with the first left untouched.
    EXPECT_EQ(TextFieldsDialog()(request), (std::vector<std::string> {"1", "17,5"}));
    EXPECT_EQ(texts, QStringList({"1", "2"}));

    // Rejecting either dialog gives std::nullopt.
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ListChoiceDialog()({"Erweiterung", "", {"0"}, 0}), std::nullopt);
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(TextFieldsDialog()(request), std::nullopt);
}

// Every file below folder with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // Folders are recorded with the marker text "folder", so a new empty folder also shows as a
    // change.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()]
                = entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : "folder";
    return files;
}

// The dialog's history and sizes stay in memory: however it is closed, Qt writes nothing
// into the configuration folder (no QtProject.conf beside the viewer's settings).
TEST_F(QtDialogs, FileDialogLeavesTheConfigurationFolderUnchanged)
{
    // A settings file is written first, so the comparison also shows it is left unchanged.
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
    // A cancelled dialog must leave the folder unchanged too.
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(FileChooser()({kViewerFilter, 1, ""}), std::nullopt);
    EXPECT_EQ(FilesBelow(config.Path()), before);
}

// Names that are not UTF-8 (Latin-1 bytes here): Qt's own listing leaves them out.
const std::string kLatin1Fits = "m31-\xe9.fits";

// Writes bytes to name in folder; false when the file system refuses the name.
bool WriteIfNameTaken(const TempFolder& folder, const std::string& name, std::string_view bytes)
{
    // A name the file system refuses fails the open, and the failed stream turns the write into
    // false.
    std::ofstream out(folder.PathOf(name), std::ios::binary);
    return static_cast<bool>(out.write(bytes.data(), std::streamsize(bytes.size())));
}

TEST(UndecodableFileNames, AreTheFilesQtLeavesOutUnderTheFilter)
{
    const TempFolder folder;
    // Skips on file systems that refuse the name.
    if (!WriteIfNameTaken(folder, kLatin1Fits, "x"))
        GTEST_SKIP() << "the file system refuses names that are not UTF-8";
    for (const std::string name :
         {"M51-\xff.FIT", "notes-\xe9.txt", ".hidden-\xe9.fits", "plain.fits", "gr\xc3\xbc\xc3\x9f.fits"})
        ASSERT_TRUE(WriteIfNameTaken(folder, name, "x")) << name;
    std::filesystem::create_directory(folder.PathOf("folder-\xe9.fits"));
    std::filesystem::create_symlink(folder.PathOf("missing"), folder.PathOf("link-\xe9.fits"));
    struct Case {
        QStringList patterns;
        std::vector<std::string> names;
    } cases[] = {
            {{"*.fit", "*.fits", "*.fts"}, {"M51-\xff.FIT", kLatin1Fits}},
            {{"*"}, {"M51-\xff.FIT", kLatin1Fits, "notes-\xe9.txt"}},
            {{"*.bmp"}, {}},
            {{}, {}},
    };
    // Matching ignores case, so the upper-case .FIT file is found under *.fit. Hidden files, the
    // folder, the dangling link, plain.fits and the last name are absent. "*" adds the text file.
    // The expected order is byte order: 'M' before 'm' before 'n'.
    for (const Case& c : cases)
        EXPECT_EQ(UndecodableFileNames(folder.Path(), c.patterns), c.names)
                << c.patterns.join(' ').toStdString();
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(UndecodableFileNames(folder.PathOf("missing"), {"*"}).empty());
}

// What the dialog lists below Qt's views, and the Open button's answer for a listed file.
struct ListedChoice {
    QStringList listed;
    bool shown = false;
    std::optional<std::string> answer;
};

// Selects the first listed file and presses Open; cancels when there is none (or no list).
ListedChoice ChooseFirstListed(const std::string& folder, int filterIndex)
{
    ListedChoice seen;
    WhenModalShown([&](QWidget* modal) {
        // Both widgets are found by object name. A dialog without them, or with nothing listed, is
        // rejected and gives no answer.
        auto* list = modal->findChild<QListWidget*>("byteNameList");
        auto* buttons = modal->findChild<QDialogButtonBox*>("buttonBox");
        if (list == nullptr || buttons == nullptr || list->count() == 0)
            return qobject_cast<QDialog*>(modal)->reject();
        // shown records whether the byte-name list is visible below Qt's views.
        seen.shown = list->isVisible();
        for (int i = 0; i < list->count(); ++i)
            seen.listed << list->item(i)->text();
        list->setCurrentRow(0);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        // Open must be enabled once a listed row is current. If it is not, the dialog is rejected
        // so that the call still returns.
        EXPECT_TRUE(open->isEnabled());
        open->isEnabled() ? open->click() : qobject_cast<QDialog*>(modal)->reject();
    });
    seen.answer = FileChooser()({kViewerFilter, filterIndex, folder + "/"});
    return seen;
}

TEST_F(QtDialogs, FileDialogListsNamesThatAreNotUtf8AndGivesTheirBytes)
{
    const TempFolder dir;
    if (!WriteIfNameTaken(dir, kLatin1Fits, "x"))
        GTEST_SKIP() << "the file system refuses names that are not UTF-8";
    dir.Write("m31.fits", "x");
    // A snapshot of the configuration folder, compared after all three dialogs.
    const auto before = FilesBelow(config.Path());

    const ListedChoice fits = ChooseFirstListed(dir.Path(), 1);
    EXPECT_TRUE(fits.shown);
    // The listed text is the byte name read as UTF-8, while the answer is the path with its
    // original bytes.
    EXPECT_EQ(fits.listed, QStringList({QString::fromUtf8(kLatin1Fits)}));
    EXPECT_EQ(fits.answer, dir.PathOf(kLatin1Fits));

    // A file picked in Qt's own list afterwards is the one opened.
    const QString plain = QString::fromStdString(dir.PathOf("m31.fits"));
    WhenModalShown([&](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>("byteNameList");
        if (list != nullptr && list->count() > 0)
            list->setCurrentRow(0);
        // A row in the byte list is made current first, and the file then selected in Qt's own
        // view must win.
        qobject_cast<QFileDialog*>(modal)->selectFile(plain);
        qobject_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(FileChooser()({kViewerFilter, 1, dir.Path() + "/"}), plain.toStdString());

    // Filter 2 is the BMP filter, under which nothing is listed, so the helper cancels.
    const ListedChoice bmp = ChooseFirstListed(dir.Path(), 2);
    EXPECT_TRUE(bmp.listed.isEmpty()) << "nothing to list under *.bmp";
    EXPECT_EQ(bmp.answer, std::nullopt);
    EXPECT_EQ(FilesBelow(config.Path()), before);
}

// The viewer's load command through Qt's dialog opens the listed file.
using DialogLoad = MainFormTest;

TEST_F(DialogLoad, OpensAFileListedByItsBytes)
{
    // A 3 × 2 image, written under the undecodable name.
    const FitsImage image {8, 3, 2, {1, 2, 3, 4, 5, 6}, {}, std::nullopt};
    if (!WriteIfNameTaken(files, kLatin1Fits, FitsBytes(image)))
        GTEST_SKIP() << "the file system refuses names that are not UTF-8";
    Load(WriteFits("first.fits", image));  // the dialog then opens in the files' folder
    ASSERT_EQ(form->LastDir(), files.Path() + "/");
    // The fixture's seams are saved before Qt's dialogs are installed and are put back when this
    // object goes out of scope at the end of the test.
    const SavedSeams seams;
    InstallQtDialogs();
    // Records message boxes while Qt's dialogs are installed.
    const MessageRecorder recorded;
    WhenModalShown([](QWidget* modal) {
        auto* list = modal->findChild<QListWidget*>("byteNameList");
        // The dialog must list exactly one byte name, the image's. Otherwise it is rejected and
        // the checks below fail.
        if (list == nullptr || list->count() != 1)
            return qobject_cast<QDialog*>(modal)->reject();
        list->setCurrentRow(0);
        emit list->itemActivated(list->item(0));  // as a double click does
    });
    QTest::mouseClick(Button("Loadbutton"), Qt::LeftButton);
    // front() is streamed only when the assertion fails, that is, when the list is not empty.
    EXPECT_TRUE(recorded.messages.empty()) << recorded.messages.front();
    EXPECT_TRUE(form->Document().HasImage());
    EXPECT_EQ(form->ImageBuffer().FileName, files.PathOf(kLatin1Fits));
    EXPECT_EQ(form->ImageBuffer().Width, 3);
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
    // The first argument is the box text and the second its informative text, which is shown
    // unchanged, line break included.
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
        // Mnemonic ampersands are removed before comparing.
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
    // No English button text may be left.
    EXPECT_FALSE(buttons.contains("Cancel"));
}

// A start folder that is not an existing folder opens the dialog at home, not at the root
// with the missing name as a file name; none leaves it to the dialog.
TEST(DialogStartFolder, IsTheFolderWhenItExistsElseHome)
{
    const TempFolder dir;
    const std::string file = dir.Write("m31.fit", "x");
    // For example, the temporary folder comes back as given, while its missing child or the file
    // inside it gives the home path.
    EXPECT_EQ(DialogStartFolder(dir.Path()), QString::fromStdString(dir.Path()));
    EXPECT_EQ(DialogStartFolder(dir.Path() + "/missing"), QDir::homePath());
    EXPECT_EQ(DialogStartFolder(file), QDir::homePath()) << "a file is no start folder";
    EXPECT_EQ(DialogStartFolder(""), QString());
}

TEST(ErrorGuard, ShowsTheEscapedErrorAndGoesOn)
{
    // Each case gives what the dispatch does, the error boxes expected and the result.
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
        // A fresh recorder per case. Without a throw, the dispatch's result comes back; each
        // throwing case gives false and one error box.
        EXPECT_EQ(DispatchGuarded(c.dispatch), c.result) << c.name;
        EXPECT_EQ(boxes.errors, c.errors) << c.name;
        // No case raises a plain message.
        EXPECT_TRUE(boxes.messages.empty()) << c.name;
    }
}

TEST(DisplayCheck, NeedsOneOfTheWindowingVariables)
{
    // All three variables are removed for the test and put back when the scoped objects end.
    const ScopedEnvironmentVariable noDisplay("DISPLAY", std::nullopt);
    const ScopedEnvironmentVariable noWayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnvironmentVariable noPlatform("QT_QPA_PLATFORM", std::nullopt);
    EXPECT_FALSE(HasDisplayEnvironment());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        {
            // The inner block undoes the empty value before the same variable is set.
            const ScopedEnvironmentVariable empty(name, std::string());
            EXPECT_FALSE(HasDisplayEnvironment()) << name << " empty";
        }
        // The set value lives to the end of the iteration, so each pass tests one variable alone.
        const ScopedEnvironmentVariable set(name, std::string(":0"));
        EXPECT_TRUE(HasDisplayEnvironment()) << name;
    }
}
}  // namespace
