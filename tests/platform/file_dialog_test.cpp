// The common dialogs driven by their widgets as a person drives them: typing
// a name, clicking a file, ticking an extra control, pressing Enter.
#include "platform/ddx.h"
#include "platform/document.h"
#include "platform/file_dialog.h"
#include "platform/print_dialog.h"
#include "platform/resources.h"

#include "../support/user_fields.h"
#include "../support/when_shown.h"
#include "wnd_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using test_support::WhenShown;

// Clicks a file in the dialog's list (the list or the detail view, the one
// the dialog shows) once the folder has been read.
void ClickFile(QFileDialog* dialog, const QString& name, Qt::KeyboardModifiers modifiers = {})
{
    // Both views exist in Qt's dialog under these object names, but only the one on screen can be
    // clicked.
    QAbstractItemView* list = nullptr;
    for (const char* view : { "listView", "treeView" })
        if (auto* shown = dialog->findChild<QAbstractItemView*>(view); shown && shown->isVisible())
            list = shown;
    ASSERT_TRUE(list);
    QModelIndex item;
    // The folder is read in the background, so rows may appear late. Each pass looks through the
    // rows under the view's root, and events run until the name turns up.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
            QModelIndex i = list->model()->index(r, 0, list->rootIndex());
            if (i.data().toString() == name)
                item = i;
        }
        return item.isValid();
    }));
    // An item view takes its mouse input on the viewport, and visualRect is in the viewport's
    // coordinates.
    test_support::UserClick(
        list->viewport(), list->visualRect(item).center(), Qt::LeftButton, modifiers);
}

QPushButton* AcceptButton(QFileDialog* dialog)
{
    // Takes the box's first button as the accepting one. With no button, value(0) is null and so
    // is the result, which callers must check.
    auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
    return box ? qobject_cast<QPushButton*>(box->buttons().value(0)) : nullptr;
}

// Types a name into the file name field and presses Enter.
void TypeNameAndEnter(QFileDialog* dialog, const QString& name)
{
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    test_support::UserClickInto(edit);
    test_support::UserTypeOver(edit, name);
    test_support::UserKey(edit, Qt::Key_Return);
}

// Gives each test a fresh folder with two drawings and a text file; names a test types are
// resolved against it.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenDpi(96);
        ASSERT_TRUE(dir.isValid());
        for (const char* name : { "a.tsy", "b.tsy", "notes.txt" }) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // A member, so it outlives the dialogs that get it as their initial folder.
        folder = dir.path().toUtf8().constData();
    }

    QTemporaryDir dir;
    CString folder;
};

// Pairs of a description and its pattern, split by bars and closed by a double bar.
constexpr char kDrawingFilter[] = "Drawings (*.tsy)|*.tsy|All Files (*.*)|*.*||";

TEST_F(FileDialogTest, OpenPicksTheFileTypedIn)
{
    CFileDialog dialog(TRUE, "tsy", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kDrawingFilter);
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = "Open Drawing";
    QStringList filters;
    QString title;
    // Must be set up before DoModal, which returns only once the dialog has closed; the lambda
    // runs in between, while the dialog is on screen.
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        TypeNameAndEnter(d, "b.tsy");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Open Drawing");
    // The pattern *.* arrives as a bare *, because Qt would match *.* only against names with a
    // dot in them.
    EXPECT_EQ(filters, (QStringList { "Drawings (*.tsy)", "All Files (*)" }));
    EXPECT_EQ(dialog.GetPathName(), CString(dir.filePath("b.tsy").toUtf8().constData()));
    EXPECT_EQ(dialog.GetFileName(), "b.tsy");
    EXPECT_EQ(dialog.GetFileExt(), "tsy");
    EXPECT_EQ(dialog.GetFileTitle(), "b");
    // Filters count from 1, so this is the drawings filter.
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileAndCancelChoosesNothing)
{
    RecordingMessageHandler messages;
    // The handler is a local object, so the previous one goes back right after DoModal, before any
    // assertion can leave the test.
    MessageHandler* previous = SetMessageHandler(&messages);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kDrawingFilter);
    dialog.m_ofn.lpstrInitialDir = folder;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        TypeNameAndEnter(d, "missing.tsy");
        // Read between the refused name and the Cancel click: the refusal must leave the dialog
        // open for another try.
        stillOpen = d->isVisible();
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    SetMessageHandler(previous);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.GetPathName(), "");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text,
        CString(dir.filePath("missing.tsy").toUtf8().constData())
            + "\nFile not found.\nCheck the file name and try again.");
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtension)
{
    // The extension is given here as a pattern, yet "plan" is still saved as plan.tsy, with no
    // star or second dot.
    CFileDialog dialog(
        FALSE, "*.tsy", "Untitled", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kDrawingFilter);
    dialog.m_ofn.lpstrInitialDir = folder;
    QString proposed;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        proposed = d->findChild<QLineEdit*>("fileNameEdit")->text();
        TypeNameAndEnter(d, "plan");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(proposed, "Untitled");
    EXPECT_EQ(dialog.GetPathName(), CString(dir.filePath("plan.tsy").toUtf8().constData()));
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAFile)
{
    RecordingMessageHandler messages;
    // Answers are used in order: No to the first question keeps the dialog open, Yes to the second
    // lets it close with the same name.
    messages.QueueAnswer(IDNO);
    messages.QueueAnswer(IDYES);
    MessageHandler* previous = SetMessageHandler(&messages);
    CFileDialog dialog(FALSE, "tsy", nullptr, OFN_OVERWRITEPROMPT, kDrawingFilter);
    dialog.m_ofn.lpstrInitialDir = folder;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        TypeNameAndEnter(d, "a");
        stillOpen = d->isVisible();
        TypeNameAndEnter(d, "a");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetMessageHandler(previous);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messages.requests().size(), 2u);
    // The question names a.tsy although only "a" was typed, so the default extension is added
    // before the dialog looks for an existing file.
    EXPECT_EQ(messages.requests()[0].text,
        CString(dir.filePath("a.tsy").toUtf8().constData())
            + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialog.GetFileName(), "a.tsy");
}

// A folder typed into the name field and Enter goes into the folder, as the
// dialog's own list does; nothing is asked about replacing it. A full path
// typed then names the file in its own folder.
TEST_F(FileDialogTest, SaveEntersAFolderTypedInAndTakesAFullPath)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("plans"));
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    CFileDialog dialog(FALSE, "tsy", nullptr, OFN_OVERWRITEPROMPT, kDrawingFilter);
    dialog.m_ofn.lpstrInitialDir = folder;
    QString entered;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        TypeNameAndEnter(d, "plans");
        stillOpen = d->isVisible();
        // Read before the second name is typed, to show that the first Enter only changed the
        // folder.
        entered = d->directory().absolutePath();
        // Lies outside the folder just entered, so the full path has to win over it. Only
        // notes.txt exists there, so no replace question is due.
        TypeNameAndEnter(d, dir.filePath("notes.tsy"));
    });
    const int result = dialog.DoModal();
    SetMessageHandler(previous);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(entered, dir.filePath("plans"));
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(dialog.GetPathName(), CString(dir.filePath("notes.tsy").toUtf8().constData()));
}

TEST_F(FileDialogTest, SeveralFilesFillTheCallersBuffer)
{
    CFileDialog dialog(
        TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kDrawingFilter);
    dialog.m_ofn.lpstrInitialDir = folder;
    // Zeroed throughout, so bytes the dialog does not write compare as nulls below.
    char buffer[600] = "";
    dialog.m_ofn.lpstrFile = buffer;
    dialog.m_ofn.nMaxFile = sizeof buffer;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        ClickFile(d, "a.tsy");
        // Control adds the second file to the selection; a plain click would replace the first.
        ClickFile(d, "b.tsy", Qt::ControlModifier);
        ASSERT_TRUE(AcceptButton(d));
        test_support::UserPressButton(AcceptButton(d));
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The folder, then each bare name, separated by nulls. The explicit length keeps the embedded
    // nulls: 1 + 5 + 1 + 5 makes 12 bytes up to the end of b.tsy, and three nulls follow, the last
    // being the literal's own terminator.
    const std::string expected
        = std::string(folder.GetString()) + std::string("\0a.tsy\0b.tsy\0\0", 15);
    EXPECT_EQ(std::string(buffer, expected.size()), expected);
    // The chosen files are walked with the position the document's view
    // list uses.
    static_assert(std::is_same_v<decltype(dialog.GetStartPosition()),
        decltype(std::declval<CDocument&>().GetFirstViewPosition())>);
    std::vector<std::string> walked;
    // GetNextPathName moves pos on and leaves it null after the last file. It gives full paths,
    // though the buffer holds the folder only once.
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        walked.emplace_back(dialog.GetNextPathName(pos).GetString());
    EXPECT_EQ(walked,
        (std::vector<std::string> {
            dir.filePath("a.tsy").toStdString(), dir.filePath("b.tsy").toStdString() }));
}

// A child dialog with a check box, 7026, and an empty label, 1103, that PreviewFileDialog fills
// with the selected name.
constexpr char kPreviewTemplate[] = R"(DIALOG 9201
SIZE 200 30
STYLE WS_CHILD
BUTTON 7026 "&Preview" 5 5 60 10 BS_AUTOCHECKBOX | WS_TABSTOP
STATIC 1103 "" 70 5 120 20
)";

// A dialog with a preview switch beside the list: it follows the selection
// and reads its switch when the file is taken.
class PreviewFileDialog : public CFileDialog {
public:
    PreviewFileDialog()
        : CFileDialog(TRUE, "tsy", nullptr, OFN_FILEMUSTEXIST | OFN_ENABLETEMPLATE, kDrawingFilter)
    {
        CString error;
        // The template is parsed at run time; if that fails, the test is marked failed with the
        // parser's message and the dialog goes on without the extra controls.
        auto t = ParseDialogTemplate(kPreviewTemplate, "preview", error);
        EXPECT_TRUE(t) << error.GetString();
        if (t)
            SetTemplate(*t);
        // The box switches itself before the handler runs, so the state recorded is the one after
        // the click.
        OnClicked(7026, [this] { clicks.push_back(IsDlgButtonChecked(7026)); });
    }

    int m_preview = 0;
    std::vector<std::string> seen;
    std::vector<UINT> clicks;
    bool initialised = false;

protected:
    BOOL OnInitDialog() override
    {
        // Records whether the template's controls already exist when OnInitDialog is called,
        // before the base class does its part.
        initialised = GetDlgItem(7026) != nullptr;
        return CFileDialog::OnInitDialog();
    }
    // Works both ways: it sets the box from m_preview, and stores the box's state back in
    // m_preview when the data is saved.
    void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, 7026, m_preview); }
    void OnFileNameChange() override
    {
        // Keeps the history of names for the test and shows the current one in the label, so both
        // the callback and the control can be checked.
        seen.emplace_back(GetFileName().GetString());
        SetDlgItemText(1103, GetFileName());
    }
};

TEST_F(FileDialogTest, ExtraControlsSitBesideTheListAndFollowTheSelection)
{
    PreviewFileDialog dialog;
    dialog.m_ofn.lpstrInitialDir = folder;
    CString shownName;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        auto* box = d->findChild<QCheckBox*>();
        ASSERT_TRUE(box);
        test_support::UserPressButton(box);
        ClickFile(d, "a.tsy");
        // The label has to be read while the dialog is open; its window is gone after DoModal, as
        // the last check of this test shows.
        dialog.GetDlgItemText(1103, shownName);
        test_support::UserPressButton(AcceptButton(d));
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.clicks, std::vector<UINT> { BST_CHECKED });
    ASSERT_FALSE(dialog.seen.empty());
    // Only the last name is compared, as the selection may be reported more than once on the way.
    EXPECT_EQ(dialog.seen.back(), "a.tsy");
    EXPECT_EQ(shownName, "a.tsy");
    EXPECT_EQ(dialog.m_preview, 1);
    EXPECT_EQ(dialog.GetFileName(), "a.tsy");
    EXPECT_FALSE(dialog.GetSafeHwnd());
}

TEST_F(FileDialogTest, TheFolderChoiceGivesTheFolder)
{
    QDir(dir.path()).mkdir("plans");
    CFolderDialog dialog("Drawings Folder", folder);
    // The bare name is taken relative to the initial folder, so the result is the full path of
    // "plans" inside it.
    WhenShown<QFileDialog>([&](QFileDialog* d) { TypeNameAndEnter(d, "plans"); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFolderPath(), CString(dir.filePath("plans").toUtf8().constData()));
}

TEST(ColorDialog, StartsAtTheGivenColourAndReturnsTheChosenOne)
{
    // CC_RGBINIT makes the dialog start from the colour passed in.
    CColorDialog dialog(RGB(10, 20, 30), CC_RGBINIT | CC_FULLOPEN);
    QColor initial;
    WhenShown<QColorDialog>([&](QColorDialog* d) {
        // Read before the colour is changed, so it holds what the dialog opened with.
        initial = d->currentColor();
        auto* html = d->findChild<QLineEdit*>();
        ASSERT_TRUE(html);
        d->setCurrentColor(QColor(200, 100, 50));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(initial, QColor(10, 20, 30));
    EXPECT_EQ(dialog.GetColor(), RGB(200, 100, 50));
}

} // namespace

namespace {

TEST_F(FileDialogTest, ThePrintDialogChoosesAPdfFileThatAPrinterContextWrites)
{
    CPrintDialog dialog(FALSE);
    PrintSetup start = dialog.GetPrintSetup();
    // The PDF file field is what this test fills in, so it is skipped where a named printer is the
    // starting choice.
    if (!start.printerName.IsEmpty())
        GTEST_SKIP() << "a printer is set up; the test needs the PDF choice";
    const QString target = dir.filePath("printed.pdf");
    WhenShown<QPrintDialog>([&](QPrintDialog* d) {
        auto* file = d->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(file);
        test_support::UserClickInto(file);
        test_support::UserTypeOver(file, target);
        auto* box = d->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(box);
        // The first button of the box accepts the dialog.
        test_support::UserPressButton(box->buttons().value(0));
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const PrintSetup& chosen = dialog.GetPrintSetup();
    // An empty printer name together with an output file is how the PDF choice comes back.
    EXPECT_EQ(chosen.printerName, "");
    EXPECT_EQ(chosen.outputFile, CString(target.toUtf8().constData()));
    EXPECT_EQ(chosen.paperWidth, 2100);
    EXPECT_TRUE(dialog.PrintAll());

    CDC dc;
    ASSERT_TRUE(dialog.CreatePrinterDC(dc));
    // The calls must nest: the document around the page, the page around the drawing. Each gives a
    // positive value on success, and the assertions stop at the first failure so that no later
    // step runs on a broken job.
    ASSERT_GT(dc.StartDoc("Drawing"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.Rectangle(100, 100, 1000, 1000);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    // Checked after EndDoc, when the document has been finished and written.
    EXPECT_TRUE(QFile::exists(target));
}

} // namespace
