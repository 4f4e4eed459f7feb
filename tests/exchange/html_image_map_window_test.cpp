// File > Export > HTML Image Map and File > Preview HTML Image Map as a user
// reaches them: the menu command through the main frame's command gate, the
// page's name typed into the save dialog, the picture format chosen in
// Graphics Format. The browser is the test's own opener: it sees the page's
// address instead of a browser starting.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"
#include "../support/user_fields.h"
#include "../support/user_input.h"
#include "../support/when_shown.h"
#include "commands/dispatch/image_map_commands.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/cstring_qt.h"
#include "platform/desktop_open.h"
#include "platform/menu.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <string>
#include <vector>

namespace {

// Sends the two image map commands to a live frame window and checks what reaches the disk, the
// message list and the browser opener. Modal dialogs hold a command until they are answered, so a
// test first queues its answers, then sends the command, then lets pending events run and checks.
// The fixture swaps the program-wide opener for a recorder and puts the old one back afterwards.
// Kept preview folders and map numbers outlive a single test, so they are mostly compared with
// earlier values, and the last test starts the program anew to see what its end leaves behind.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kHtmlImageMap = 10966;
constexpr WORD kPreviewImageMap = 10964;

// A file that cannot be opened and an empty file both give an empty array, so a caller that cares
// checks isEmpty() first.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pop-up of `menu` (or one below it) that holds `id`.
CMenu* PopupHolding(CMenu* menu, UINT id)
{
    const int count = int(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        // The item's own ID is compared before any sub-menu is searched, so the result is the
        // pop-up that holds the item directly, not one of its parents. Greyed() needs that very
        // pop-up for its message.
        if (menu->GetMenuItemID(pos) == id)
            return menu;
        if (CMenu* sub = menu->GetSubMenu(pos))
            if (CMenu* found = PopupHolding(sub, id))
                return found;
    }
    return nullptr;
}

class HtmlImageMapWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it has to be
        // asked for here before the members it prepares are used.
        if (HasFatalFailure())
            return;
        // The opener keeps a pointer to this fixture, so it must not outlive it; TearDown() puts
        // the previous one back. It reads browserAnswers at the time of the call, which lets a
        // test change the answer after SetUp().
        previousOpener = SetDefaultProgramOpener([this](const std::string& url) {
            opened.push_back(url);
            return browserAnswers;
        });
        // The HTML folder setting starts in the test's own temporary folder, so pages from a test
        // do not land in a user's folder.
        app->paths[kHtmlDir] = dir.path().toUtf8().constData();
    }
    void TearDown() override
    {
        SetDefaultProgramOpener(previousOpener);
        DrawingWindowTest::TearDown();
    }
    // A red filled rectangle linked to next.htm, drawn and shown.
    void DrawLinkedBox()
    {
        // The four corners, then the first corner twice more: six points, matching the count
        // passed to AddEntity().
        CPoint3D box[]
            = { { 0, 0, 0 }, { 80, 0, 0 }, { 80, 50, 0 }, { 0, 50, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
        ASSERT_TRUE(doc->AddEntity(kHatchType, box, 6, "WIN_SOLID"));
        Entities().back()->SetColor(RGB(255, 0, 0));
        Entities().back()->SetHyperlink("next.htm");
        view->Invalidate();
        test_support::LetTheLoopRun();
    }
    // The next Graphics Format dialog: `format` chosen with the arrow keys,
    // then OK; or Cancel when `format` is empty.
    void AnswerFormat(const QString& format)
    {
        // This returns before the dialog exists, so `format` is captured by value; the parameter
        // is gone by the time the answer runs. The count in `formats` lets a test tell that the
        // dialog came up as often as expected.
        test_support::WhenModalShown(
            "Graphics Format",
            [format](QWidget* window) {
                if (format.isEmpty()) {
                    test_support::Press(window, "Cancel");
                    return;
                }
                auto* combo = window->findChild<QComboBox*>();
                ASSERT_TRUE(combo);
                // findText() gives -1 for a format the list does not offer, which the next check
                // turns into a failure before any key is pressed.
                const int wanted = combo->findText(format);
                ASSERT_GE(wanted, 0);
                // The direction is worked out anew before each key: from entry 0 to entry 2 it
                // takes two presses of Down. The limit of three ends the loop even if the keys
                // have no effect, and the check after it then reports the wrong entry.
                for (int presses = 0; presses < 3 && combo->currentIndex() != wanted; ++presses)
                    test_support::UserKeyInto(
                        combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
                ASSERT_EQ(combo->currentText(), format);
                test_support::Press(window, "OK");
            },
            &formats);
    }
    // Whether the item shows greyed when its pop-up opens.
    bool Greyed(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        EXPECT_TRUE(popup) << id;
        // The failed expectation above has already marked the test; this return just keeps the
        // null pop-up from being used.
        if (!popup)
            return true;
        // The frame gets the same message as when a user opens the pop-up, so it can update the
        // items first. SendMessage() returns after the handling, so the state read next is the
        // updated one.
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // The map number a page names.
    static int MapNumber(const QByteArray& page)
    {
        // A page with usemap="#map201" gives 201; a page without a map gives -1.
        const QRegularExpressionMatch match
            = QRegularExpression("usemap=\"#map(\\d+)\"").match(QString::fromUtf8(page));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    DefaultProgramOpener previousOpener;
    std::vector<std::string> opened;
    bool browserAnswers = true;
    int formats = 0;
};

TEST_F(HtmlImageMapWindowTest, ExportThroughTheMenuWritesThePageAndThePicture)
{
    EXPECT_TRUE(Greyed(kHtmlImageMap)); // nothing drawn yet
    DrawLinkedBox();
    EXPECT_FALSE(Greyed(kHtmlImageMap));
    EXPECT_FALSE(Greyed(kPreviewImageMap));
    // The title taken from the path keeps its extension, so the page's title reads Plan.tsy while
    // the proposed file name is Plan.htm.
    doc->SetPathName((dir.path() + "/Plan.tsy").toUtf8().constData());
    ASSERT_EQ(std::string(doc->GetTitle().GetString()), "Plan.tsy");

    // The dialog opens in the HTML folder setting, which the chosen folder
    // becomes.
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    // The setting is given a trailing slash here on purpose of the later check, which expects the
    // folder without it.
    app->paths[kHtmlDir] = (target.path() + "/").toUtf8().constData();
    QString proposed;
    QString opensIn;
    test_support::WhenShown<QFileDialog>(
        [&proposed, &opensIn](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            proposed = edit->text();
            opensIn = dialog->directory().absolutePath();
            test_support::UserClickInto(edit);
            test_support::UserTypeOver(edit, "Plan.htm");
            test_support::UserKey(edit, Qt::Key_Return);
        },
        {}, 5000);
    AnswerFormat("PNG");
    Command(kHtmlImageMap);
    QApplication::processEvents();

    EXPECT_EQ(proposed, "Plan.htm");
    EXPECT_EQ(opensIn, target.path());
    EXPECT_EQ(formats, 1);
    // Each message box that came up becomes a failure showing its text, which tells more than a
    // bare count.
    for (const auto& request : messages.requests())
        ADD_FAILURE() << request.text.GetString();
    // The value stored before the command ended in a slash, so a setting the command left
    // untouched would fail here.
    EXPECT_EQ(QString::fromUtf8(app->paths[kHtmlDir].GetString()), target.path());
    const QByteArray page = ReadAll(target.path() + "/Plan.htm");
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains("<title> (Plan.tsy) </title>\r\n"));
    EXPECT_TRUE(page.contains("src=Planimg0.png usemap=")) << page.toStdString();
    EXPECT_TRUE(page.contains("<area shape=\"poly\" coords=\"")) << page.toStdString();
    EXPECT_TRUE(page.contains("\" href = \"next.htm\">\r\n</map>\r\n")) << page.toStdString();
    const QImage picture(target.path() + "/Planimg0.png");
    ASSERT_FALSE(picture.isNull());
    // The page's size is compared with the decoded picture rather than with fixed numbers, so the
    // two must agree whatever the drawing's extent.
    EXPECT_TRUE(page.contains(QString("<img width=%1 height=%2 border=0 ")
                                  .arg(picture.width())
                                  .arg(picture.height())
                                  .toUtf8()));
    EXPECT_TRUE(opened.empty());
}

// Cancel anywhere writes nothing and says nothing; a cancelled save dialog
// keeps the HTML folder.
TEST_F(HtmlImageMapWindowTest, CancelIsQuiet)
{
    DrawLinkedBox();
    const QString folder = dir.path();
    struct Case {
        const char* name;
        WORD command;
        bool cancelFile; // the save dialog's Cancel, else Graphics Format's
    };
    for (const Case c : { Case { "save dialog", kHtmlImageMap, true },
             Case { "format of the export", kHtmlImageMap, false },
             Case { "format of the preview", kPreviewImageMap, false } }) {
        SCOPED_TRACE(c.name);
        // Earlier tests in the same process may have kept folders, so the count is compared with
        // this starting value and not with zero.
        const int kept = KeptPreviewFolderCount();
        // The member lives through all three cases, so it is reset for each one.
        formats = 0;
        int files = 0;
        if (c.command == kHtmlImageMap) {
            if (c.cancelFile)
                test_support::WhenShown<QFileDialog>(
                    [&files](QFileDialog* dialog) {
                        ++files;
                        test_support::Press(dialog, "Cancel");
                    },
                    {}, 5000);
            else
                test_support::WhenFileDialogShownType("Plan.htm", &files);
        }
        // When the save dialog is cancelled no format answer is queued, since Graphics Format must
        // not appear at all.
        if (!c.cancelFile)
            AnswerFormat(QString());
        Command(c.command);
        QApplication::processEvents();
        EXPECT_EQ(files, c.command == kHtmlImageMap ? 1 : 0);
        EXPECT_EQ(formats, c.cancelFile ? 0 : 1);
        // The message text is evaluated only when the check fails, and then the list has a first
        // entry.
        EXPECT_TRUE(messages.requests().empty()) << messages.requests()[0].text.GetString();
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(KeptPreviewFolderCount(), kept);
        EXPECT_EQ(QString::fromUtf8(app->paths[kHtmlDir].GetString()), folder);
        EXPECT_TRUE(QDir(folder).entryList({ "*.htm", "*img0.*" }, QDir::Files).isEmpty())
            << QDir(folder).entryList().join(" ").toStdString();
    }
}

// The preview writes the page into a folder of its own, hands its address
// to the desktop and keeps the folder; each page takes the next map.
TEST_F(HtmlImageMapWindowTest, PreviewOpensThePageAndKeepsItsFolder)
{
    DrawLinkedBox();
    std::vector<int> maps;
    // Two rounds show that a second preview gets its own folder and the next map number while the
    // first folder stays.
    for (int i = 0; i < 2; ++i) {
        const int kept = KeptPreviewFolderCount();
        AnswerFormat("JPG");
        Command(kPreviewImageMap);
        QApplication::processEvents();
        ASSERT_EQ(opened.size(), std::size_t(i + 1));
        EXPECT_EQ(KeptPreviewFolderCount(), kept + 1);
        const QUrl url(QString::fromStdString(opened.back()));
        ASSERT_TRUE(url.isLocalFile()) << opened.back();
        const QString page = url.toLocalFile();
        const QFileInfo info(page);
        EXPECT_EQ(info.fileName(), ToQString(ImageMapPageName(*doc)));
        // New folders go to the end of the list, so the count from before the command is the index
        // of the new one: with 0 kept before, it is folder 0.
        EXPECT_EQ(info.absolutePath(), QString::fromUtf8(KeptPreviewFolder(kept).GetString()));
        const QByteArray text = ReadAll(page);
        maps.push_back(MapNumber(text));
        EXPECT_TRUE(text.contains("href = \"next.htm\"")) << text.toStdString();
        QString picture = info.completeBaseName() + "img0.jpg";
        EXPECT_FALSE(QImage(info.absolutePath() + "/" + picture).isNull()) << picture.toStdString();
    }
    // The map counter runs on through the whole process, so the step between the pages is checked
    // and not the numbers themselves.
    EXPECT_EQ(maps[1], maps[0] + 1);
    EXPECT_TRUE(messages.requests().empty());
    // The folders stay while the program runs.
    for (int i = 0; i < KeptPreviewFolderCount(); ++i)
        EXPECT_TRUE(QFileInfo::exists(KeptPreviewFolder(i).GetString()));
}

TEST_F(HtmlImageMapWindowTest, PreviewWithoutABrowserSaysSoAndKeepsNothing)
{
    DrawLinkedBox();
    browserAnswers = false;
    const int kept = KeptPreviewFolderCount();
    AnswerFormat("PNG");
    Command(kPreviewImageMap);
    QApplication::processEvents();
    // The opener is asked once even though it answers no; its refusal is what leads to the message
    // and to the folder's removal.
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "You don't have a default web browser installed.");
    EXPECT_EQ(KeptPreviewFolderCount(), kept);
    EXPECT_FALSE(QFileInfo::exists(QUrl(QString::fromStdString(opened[0])).toLocalFile()));
}

// The folders of the previews are gone when the program has ended.
TEST_F(HtmlImageMapWindowTest, PreviewFoldersGoWhenTheProgramEnds)
{
    // This branch runs in the child process, which the parent marks with the environment variable;
    // without the mark the test would start itself without end.
    if (!qEnvironmentVariableIsEmpty("TESSALY_PREVIEW_CHILD")) {
        DrawLinkedBox();
        AnswerFormat("PNG");
        Command(kPreviewImageMap);
        QApplication::processEvents();
        ASSERT_EQ(KeptPreviewFolderCount(), 1);
        // The parent finds the folder by this line's text, so the wording must match the pattern
        // used below.
        std::printf("kept folder: %s\n", KeptPreviewFolder(0).GetString());
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TESSALY_PREVIEW_CHILD", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=HtmlImageMapWindowTest.PreviewFoldersGoWhenTheProgramEnds" });
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    const QRegularExpressionMatch kept = QRegularExpression("kept folder: (\\S+)").match(out);
    ASSERT_TRUE(kept.hasMatch()) << out.toStdString();
    // A badly read path would not exist either, so the path must first prove to lie in the
    // temporary folder before its absence means anything.
    EXPECT_TRUE(kept.captured(1).startsWith(QDir::tempPath())) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept.captured(1))) << out.toStdString();
}

} // namespace
