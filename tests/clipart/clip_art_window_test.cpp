// Insert Clip Art in the real window: the organizer opens on the shipped
// clip art, a category shows its thumbnails, and a double click (or Enter)
// hands the clip to the command, which places it where the user clicks.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"
#include "../support/when_shown.h"
#include "clipart/clip_find.h"
#include "clipart/clip_organizer_dlg.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_item.h"
#include "platform/compound_file.h"
#include "platform/cstring_qt.h"
#include "platform/desktop_open.h"
#include "platform/dialog_controls.h"
#include "platform/wnd_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

namespace {

// Works the organizer from inside its own modal loop: a test first gives WhenModalShown a
// callback, then sends the Insert Clip Art command, and the callback clicks, types and closes the
// dialog while the command waits for it. What the callback sees goes into locals of the test and
// is mostly compared after the dialog is gone, since an ASSERT inside it ends the callback alone.
// The clip folder and the user's catalogue lie in the fixture's temporary directory, so files can
// be added, removed or replaced freely. A chosen clip enters the drawing with a further click, and
// PlacedClips reads it back from the document.
constexpr WORD kInsertClipArt = 10856;
constexpr QPoint kDropAt(300, 400);

// Closes the organizer when a check gave up before the test's own Close.
struct CloseWhenLeft {
    // A QPointer turns null when the widget is deleted, so the destructor can tell a closed and
    // destroyed window from one still open.
    QPointer<QWidget> window;
    ~CloseWhenLeft()
    {
        // Without this the command would wait for good on a dialog nobody closes. Callbacks that
        // hold this guard and press no Close themselves also rely on it for their normal end.
        if (window && window->isVisible())
            test_support::Press(window, "&Close");
    }
};

QListWidget* ListOf(CWnd* list)
{
    if (!list || !list->GetWidget())
        return nullptr;
    // The control's widget may contain the list or be the list itself, so its children are
    // searched first and the widget is tried after that. A control that is neither gives null,
    // which callers have to test.
    auto* view = list->GetWidget()->findChild<QListWidget*>();
    return view ? view : qobject_cast<QListWidget*>(list->GetWidget());
}

CClipArtOrganizerDlg* OrganizerOf(QWidget* window)
{
    auto* frame = dynamic_cast<WndWidget*>(window);
    // Null when the window is not one of the program's frames or belongs to another dialog; a
    // dynamic_cast of a null owner gives null too.
    return frame ? dynamic_cast<CClipArtOrganizerDlg*>(frame->owner()) : nullptr;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Takes the files of one folder without its subfolders. QFile::copy does not overwrite and its
    // result is not looked at, so a failed copy shows up later as a wrong clip count.
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + "/" + name, to + "/" + name);
}

// Gives the tests two known categories. The organizer lists them by name, so although Signs is
// copied first, Arrows is row 0 and Signs, with its six clips, row 1.
class ClipArtWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override
    {
        savedData = qgetenv("XDG_DATA_HOME");
        // The catalogue the organizer builds goes below this folder, in "tessaly/Clipart Etc",
        // where some tests look for files or put their own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        const QString shipped = QString(TESSALY_TEST_DATA) + "/../../resources/Clipart";
        for (const char* category : { "Signs", "Arrows" })
            CopyFolder(shipped + "/" + category, dir.filePath(QString("Clipart/") + category));
        app->paths[kClipArtDir] = FromQString(dir.filePath("Clipart"));
    }
    void TearDown() override
    {
        // The window goes down first, while the variable still names the test's folder.
        DrawingWindowTest::TearDown();
        qputenv("XDG_DATA_HOME", savedData);
    }
    // Clicks a row of a list as the user does.
    static void ClickRow(QListWidget* list, int row, bool twice = false)
    {
        // item() gives null for a row out of range, so a wrong row fails here. The ASSERT leaves
        // this helper and not the calling callback.
        ASSERT_TRUE(list && list->item(row));
        // The rectangle is in the viewport's coordinates, so the click must go to the viewport and
        // not to the list. A row scrolled out of sight has to be brought into view before this is
        // called.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        if (twice)
            test_support::UserDoubleClick(list->viewport(), at);
        else
            test_support::UserClick(list->viewport(), at);
        // Lets the change of selection take effect, so that a caller can read the other list on
        // its next line.
        QApplication::processEvents();
    }
    std::vector<CDrawItemEntity*> PlacedClips() const
    {
        std::vector<CDrawItemEntity*> placed;
        // Goes through the ids from 0 and keeps the entities that hold a placed item; an id with
        // no entity or one of another kind fails the cast and is skipped.
        for (int id = 0; id < doc->GetNextEntityID(); ++id) {
            if (auto* entity = dynamic_cast<CDrawItemEntity*>(doc->GetEntity(id)))
                placed.push_back(entity);
        }
        return placed;
    }

    QByteArray savedData;
};

} // namespace

TEST_F(ClipArtWindow, DoubleClickedClipIsPlacedWhereTheUserClicks)
{
    std::vector<std::string> categories;
    QImage thumbnails;
    CString chosen;
    // Counts how often the organizer was shown. Exactly one is expected, which also proves that
    // the callback ran at all.
    int shown = 0;
    test_support::WhenModalShown(
        "Clip Art Organizer",
        [&](QWidget* window) {
            CClipArtOrganizerDlg* organizer = OrganizerOf(window);
            ASSERT_TRUE(organizer);
            QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
            QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
            ASSERT_TRUE(list && clips);
            for (int i = 0; i < list->count(); ++i)
                categories.push_back(list->item(i)->text().toStdString());
            ClickRow(list, 1);
            ASSERT_EQ(clips->count(), 6);
            // Two by two cells of 86 by 89 pixels, the cell size the Find test uses for a single
            // thumbnail.
            thumbnails = test_support::ShownPicture(clips->viewport(), QRect(0, 0, 172, 178));
            // Read before the double click, because that ends the dialog and the organizer should
            // not be asked afterwards.
            chosen = organizer->ClipPath(3);
            ClickRow(clips, 3, true);
        },
        &shown);
    Command(kInsertClipArt);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(categories, (std::vector<std::string> { "Arrows", "Signs" }));
    test_support::ExpectPicture(thumbnails, "clipart/signs_thumbnails");
    // Choosing a clip puts nothing into the drawing yet; the command is still waiting for its
    // point.
    EXPECT_TRUE(PlacedClips().empty());

    Click(kDropAt);
    const std::vector<CDrawItemEntity*> placed = PlacedClips();
    ASSERT_EQ(placed.size(), 1u);
    auto* item = dynamic_cast<CEnhMetaItem*>(placed[0]->GetItem());
    ASSERT_TRUE(item);
    // The placed item must refer to the very file the organizer named for row 3.
    EXPECT_EQ(item->GetPath().str(), chosen.str());
    // The clip's bottom-left corner is the click; it is an inch (96 pixels)
    // across at the view's zoom.
    CPoint3D low, high;
    placed[0]->GetExtents(low, high);
    const CPoint3D at = WorldAt(kDropAt);
    // Screen y grows downwards and drawing y upwards, so the low corner has the larger screen y.
    // That is why the height below is low minus high and the width high minus low.
    const QPoint lowOnScreen = WidgetAt(CPoint3D(low.x, low.y, 0));
    const QPoint highOnScreen = WidgetAt(CPoint3D(high.x, high.y, 0));
    EXPECT_NEAR(low.x, at.x, 1e-6);
    EXPECT_NEAR(low.y, at.y, 1e-6);
    // At a zoom factor of 0.5, for example, the clip would be 48 pixels wide. One pixel of
    // tolerance allows for rounding both corners to whole pixels.
    const double side = 96 * view->GetZoomFactor();
    EXPECT_NEAR(highOnScreen.x() - lowOnScreen.x(), side, 1);
    EXPECT_NEAR(lowOnScreen.y() - highOnScreen.y(), side, 1);
    // The cut covers 250 to 449 in both directions, so it holds the click at (300, 400) with the
    // clip up and to the right of it.
    test_support::ExpectPicture(Shown().copy(250, 250, 200, 200), "clipart/placed_clip");
}

TEST_F(ClipArtWindow, EnterInsertsTheSelectedClipAndCloseInsertsNothing)
{
    CString chosen;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        // No category is clicked here: the organizer opens with the first one selected and its
        // clips already listed.
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        ClickRow(clips, 2);
        chosen = organizer->ClipPath(2);
        // The key goes to the clip list itself, so it is the list's handling of Enter that is
        // tested and not a button's.
        test_support::UserKey(clips, Qt::Key_Return);
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    Click(kDropAt);
    std::vector<CDrawItemEntity*> placed = PlacedClips();
    ASSERT_EQ(placed.size(), 1u);
    auto* item = dynamic_cast<CEnhMetaItem*>(placed[0]->GetItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetPath().str(), chosen.str());

    // The callback is set again because each opening of the organizer needs its own.
    test_support::WhenModalShown(
        "Clip Art Organizer", [&](QWidget* window) { test_support::Press(window, "&Close"); });
    Command(kInsertClipArt);
    QApplication::processEvents();
    // A click that would place a clip if the closed organizer had still handed one over; the count
    // must stay at the one from before.
    Click(QPoint(600, 300));
    EXPECT_EQ(PlacedClips().size(), 1u);
    EXPECT_NE(doc->GetCurrentCommand(), kInsertClipArt);
}

// A picture imported into a category is listed with the category's clips and
// can be inserted at once; importing it again selects it and adds nothing.
TEST_F(ClipArtWindow, ImportedPictureIsListedAndInserted)
{
    // A bitmap picture, unlike the shipped clips, so the placed item is expected to be a
    // CPictureItem and not a CEnhMetaItem.
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(0xFF2080C0);
    ASSERT_TRUE(photo.save(dir.filePath("photo.png")));
    // The import dialog starts in the pictures' folder.
    app->paths[kBmpDir] = FromQString(dir.path());
    int before = 0;
    int after = 0;
    int again = 0;
    QString selected;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        ASSERT_TRUE(clips);
        before = clips->count();
        // Set before the button is pressed, because the file dialog runs inside the press and
        // nothing else could answer it. The bare name is enough, as the dialog starts in the
        // folder that kBmpDir names.
        test_support::WhenFileDialogShownType("photo.png");
        test_support::Press(window, "Import Clips...");
        QApplication::processEvents();
        after = clips->count();
        // The same file a second time: the count must not grow, and the entry already there
        // becomes the current one.
        test_support::WhenFileDialogShownType("photo.png");
        test_support::Press(window, "Import Clips...");
        QApplication::processEvents();
        again = clips->count();
        if (clips->currentItem())
            selected = clips->currentItem()->text();
        // Insert takes the current clip, so it works here only if the second import really
        // selected the picture.
        test_support::Press(window, "&Insert");
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(again, after);
    EXPECT_EQ(selected.toStdString(), "photo.png");
    // The import makes a copy in the user's own catalogue, under the category that was open, which
    // is Arrows.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("data/tessaly/Clipart Etc/Arrows/photo.png")));
    Click(kDropAt);
    const std::vector<CDrawItemEntity*> placed = PlacedClips();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(dynamic_cast<CPictureItem*>(placed[0]->GetItem()));

    // Opened again, the category lists the imported picture after its own clips.
    std::vector<std::string> listed;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        for (int i = 0; clips && i < clips->count(); ++i)
            listed.push_back(clips->item(i)->text().toStdString());
        test_support::Press(window, "&Close");
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    // Counted against the number before the import, so the two import attempts must have left a
    // single entry behind.
    ASSERT_EQ(listed.size(), std::size_t(before + 1));
    EXPECT_EQ(listed.back(), "photo.png");
}

// Find: a keyword typed in any case finds the clips whose names hold it; the
// organizer then shows them as "(Results of Last Find)", drawn from their
// files, and the keyword is remembered.
TEST_F(ClipArtWindow, FindShowsTheClipsWhoseNamesHoldTheKeyword)
{
    std::vector<std::string> categories;
    std::vector<std::string> found;
    QImage thumbnail;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        // The Find dialog opens within the organizer's press of "&Find", so its callback has to be
        // waiting beforehand, nested in the one for the organizer.
        test_support::WhenModalShown("Find Clip", [&](QWidget* find) {
            auto* keyword = find->findChild<QComboBox*>();
            ASSERT_TRUE(keyword && keyword->lineEdit());
            // In capitals on purpose: the file is named stop.wmf, so a match shows that case is
            // ignored.
            test_support::UserTypeInto(keyword->lineEdit(), "STOP");
            test_support::Press(find, "&Find");
        });
        test_support::Press(window, "&Find");
        QApplication::processEvents();
        // The lists are read after the search, which puts the results category in front of the two
        // others and selects it.
        QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        ASSERT_TRUE(list && clips);
        for (int i = 0; i < list->count(); ++i)
            categories.push_back(list->item(i)->text().toStdString());
        for (int i = 0; i < clips->count(); ++i)
            found.push_back(clips->item(i)->text().toStdString());
        thumbnail = test_support::ShownPicture(clips->viewport(), QRect(0, 0, 86, 89));
        test_support::Press(window, "&Close");
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    EXPECT_EQ(
        categories, (std::vector<std::string> { "(Results of Last Find)", "Arrows", "Signs" }));
    // Results are listed by their whole path, unlike the clips of a category, which go by their
    // bare file name.
    EXPECT_EQ(
        found, (std::vector<std::string> { dir.filePath("Clipart/Signs/stop.wmf").toStdString() }));
    // Drawn from the file: the sign's red in the cell.
    int red = 0;
    // Counts the pixels that match the red exactly, with the alpha byte masked off. A cell has 86
    // * 89 = 7654 pixels, so more than 1000 red ones cannot be a stray edge or a placeholder's
    // outline.
    for (int y = 0; y < thumbnail.height(); ++y)
        for (int x = 0; x < thumbnail.width(); ++x)
            red += (thumbnail.pixel(x, y) & 0xFFFFFF) == 0xC81E1Eu;
    EXPECT_GT(red, 1000);
    const std::vector<CString> history = KeywordsNewestFirst(*app->LockKeywordList());
    ASSERT_FALSE(history.empty());
    // Kept as the user typed it, in capitals, even though the search ignores case.
    EXPECT_EQ(history.front().str(), "STOP");
}

// A category of more than one preview page: the list's cells are copied from
// the pages (the clip files are not opened), the second page read when the
// user reaches its clips.
TEST_F(ClipArtWindow, CellsOfManyPagesComeFromTheirPages)
{
    const QString folder = dir.filePath("Many/Trees");
    QDir().mkpath(folder);
    // Each clip has a single colour made from its own number, so one pixel tells which clip a cell
    // shows: clip 204 is (204, 51, 40). The names are padded to three digits so that sorting by
    // name keeps the order of the numbers.
    for (int i = 0; i < 205; ++i) {
        QImage clip(8, 8, QImage::Format_RGB32);
        clip.fill(qRgb(i, 255 - i, 40));
        ASSERT_TRUE(clip.save(folder + QString("/tree%1.png").arg(i, 3, 10, QChar('0'))));
    }
    // Changed before the organizer opens, so its only category is Trees and no category has to be
    // clicked.
    app->paths[kClipArtDir] = FromQString(dir.filePath("Many"));
    std::vector<QRgb> centres;
    int count = 0;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        ASSERT_TRUE(clips);
        // Taken before the files of clips 0, 203 and 204 are removed. Those are the clips sampled
        // below, so their colours can come from the stored pages alone.
        count = clips->count();
        // The catalogue is made: the clip files are no longer needed to show them.
        for (int i : { 0, 203, 204 })
            QFile::remove(folder + QString("/tree%1.png").arg(i, 3, 10, QChar('0')));
        // Puts the focus and the current row at the start of the list; End then moves to row 204
        // and scrolls the last clips into view.
        ClickRow(clips, 0);
        test_support::UserKeyInto(clips, Qt::Key_End);
        QApplication::processEvents();
        // Row 204 comes first, so centres[0] belongs to it and centres[1] to 203.
        for (int row : { 204, 203 }) {
            const QRect cell = clips->visualItemRect(clips->item(row));
            centres.push_back(
                test_support::ShownPicture(clips->viewport(), QRect(cell.center(), QSize(1, 1)))
                    .pixel(0, 0));
        }
        // Back to the start, to see that clip 0 is still right after a later page has been read.
        test_support::UserKeyInto(clips, Qt::Key_Home);
        QApplication::processEvents();
        const QRect first = clips->visualItemRect(clips->item(0));
        centres.push_back(
            test_support::ShownPicture(clips->viewport(), QRect(first.center(), QSize(1, 1)))
                .pixel(0, 0));
        test_support::Press(window, "&Close");
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    EXPECT_EQ(count, 205);
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_EQ(centres[0] & 0xFFFFFF, qRgb(204, 51, 40) & 0xFFFFFF);
    EXPECT_EQ(centres[1] & 0xFFFFFF, qRgb(203, 52, 40) & 0xFFFFFF);
    EXPECT_EQ(centres[2] & 0xFFFFFF, qRgb(0, 255, 40) & 0xFFFFFF);
}

// A search whose results cannot be written is said once, and Find Clip stays
// open rather than ending as if the search had run.
TEST_F(ClipArtWindow, FindWhoseResultsCannotBeWrittenStaysOpen)
{
    bool openAfterFind = false;
    std::size_t told = 0;
    std::vector<std::string> categories;
    // A folder bearing the name of the results table makes it impossible to write that file, and
    // unlike a read-only flag this also holds for a user with full rights.
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        // A folder where the results table goes.
        QDir().mkpath(dir.filePath(
            "data/tessaly/Clipart Etc/(Results of Last Find)/(Results of Last Find).tbl"));
        test_support::WhenModalShown("Find Clip", [&](QWidget* find) {
            auto* keyword = find->findChild<QComboBox*>();
            ASSERT_TRUE(keyword && keyword->lineEdit());
            test_support::UserTypeInto(keyword->lineEdit(), "stop");
            // The handler collects messages for the whole test, so the count before the press is
            // taken away to leave those of this search.
            const std::size_t before = messages.requests().size();
            test_support::Press(find, "&Find");
            QApplication::processEvents();
            told = messages.requests().size() - before;
            // Still open a moment later, the user cancels it.
            QPointer<QWidget> guard(find);
            QTimer::singleShot(100, [guard, &openAfterFind] {
                openAfterFind = guard && guard->isVisible();
                // Someone has to cancel the dialog that stayed open, or the organizer's press of
                // "&Find" would not return.
                if (openAfterFind)
                    test_support::Press(guard, "Cancel");
            });
        });
        test_support::Press(window, "&Find");
        QApplication::processEvents();
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
        for (int i = 0; list && i < list->count(); ++i)
            categories.push_back(list->item(i)->text().toStdString());
        test_support::Press(window, "&Close");
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    // One message exactly: neither silence nor one for each clip that was found.
    EXPECT_EQ(told, 1u);
    EXPECT_TRUE(openAfterFind);
    // Cancelled after the failure: the organizer shows no search results.
    EXPECT_EQ(categories, (std::vector<std::string> { "Arrows", "Signs" }));
}

// The catalogue follows the clip-art folder: a category added to it and a
// clip added to a category show the next time the organizer opens.
TEST_F(ClipArtWindow, NewCategoriesAndClipsShowWhenTheOrganizerOpensAgain)
{
    // Opens the organizer once, notes its categories and the number of clips in Signs, and closes
    // it. Names are appended, so each call needs a fresh vector.
    auto open = [&](std::vector<std::string>& categories, int& signs) {
        test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
            CClipArtOrganizerDlg* organizer = OrganizerOf(window);
            ASSERT_TRUE(organizer);
            QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
            QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
            ASSERT_TRUE(list && clips);
            for (int i = 0; i < list->count(); ++i)
                categories.push_back(list->item(i)->text().toStdString());
            // Signs is looked up by name, because its row moves from 1 to 2 once Furniture is
            // there. Were it missing, the index would be past the end and ClickRow would fail.
            ClickRow(list,
                int(std::find(categories.begin(), categories.end(), "Signs") - categories.begin()));
            signs = clips->count();
            test_support::Press(window, "&Close");
        });
        Command(kInsertClipArt);
        QApplication::processEvents();
    };
    std::vector<std::string> first;
    int signsFirst = 0;
    open(first, signsFirst);
    EXPECT_EQ(first, (std::vector<std::string> { "Arrows", "Signs" }));
    EXPECT_EQ(signsFirst, 6);

    const QString shipped = QString(TESSALY_TEST_DATA) + "/../../resources/Clipart";
    // Both changes are made on disk between two openings in the same run of the program, with the
    // catalogue from the first opening already in place.
    CopyFolder(shipped + "/Furniture", dir.filePath("Clipart/Furniture"));
    ASSERT_TRUE(QFile::copy(shipped + "/Arrows/up.wmf", dir.filePath("Clipart/Signs/up.wmf")));
    std::vector<std::string> second;
    int signsSecond = 0;
    open(second, signsSecond);
    // The new category takes its place in the order of names, not at the end.
    EXPECT_EQ(second, (std::vector<std::string> { "Arrows", "Furniture", "Signs" }));
    EXPECT_EQ(signsSecond, 7);
}

// The clip list's keys: Left and Right step four clips and stay at the ends,
// Up and Down step one and wrap; Enter then inserts the clip the keys chose.
TEST_F(ClipArtWindow, ClipListKeysStepFourSidewaysAndWrapUpAndDown)
{
    // One key press: the row clicked first, the key, and the row expected after it. With six
    // clips, Left from 5 gives 5 - 4 = 1, but from 2 it would give -2, so the row stays 2. Right
    // from 2 would give 6, past the last row 5, and stays as well. Down from 5 wraps to 0 and Up
    // from 0 to 5. Space moves nothing.
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // Signs holds six clips.
    const Case cases[] = {
        { 2, Qt::Key_Left, 2 },
        { 5, Qt::Key_Left, 1 },
        { 1, Qt::Key_Right, 5 },
        { 2, Qt::Key_Right, 2 },
        { 5, Qt::Key_Down, 0 },
        { 3, Qt::Key_Down, 4 },
        { 0, Qt::Key_Up, 5 },
        { 3, Qt::Key_Up, 2 },
        { 4, Qt::Key_Space, 4 },
    };
    std::vector<int> reached;
    CString chosen;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        ASSERT_TRUE(list && clips);
        ClickRow(list, 1);
        ASSERT_EQ(clips->count(), 6);
        for (const Case& c : cases) {
            // The user scrolls the clip to sight and clicks it.
            clips->scrollToItem(clips->item(c.from));
            // Each case begins with its own click, so a wrong step in one does not carry over into
            // the next.
            ClickRow(clips, c.from);
            test_support::UserKey(clips, c.key);
            reached.push_back(clips->currentRow());
        }
        ClickRow(clips, 0);
        test_support::UserKey(clips, Qt::Key_Right);
        // Right from row 0 leads to row 4. The path of that row is read before Enter closes the
        // dialog, and the placed clip is compared with it.
        chosen = organizer->ClipPath(4);
        test_support::UserKey(clips, Qt::Key_Return);
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    // Fewer rows than cases would mean that the callback gave up early; the loop below would then
    // pass on a part of them.
    ASSERT_EQ(reached.size(), std::size(cases));
    for (std::size_t i = 0; i < reached.size(); ++i)
        EXPECT_EQ(reached[i], cases[i].to) << "from " << cases[i].from << " key " << cases[i].key;
    Click(kDropAt);
    const std::vector<CDrawItemEntity*> placed = PlacedClips();
    ASSERT_EQ(placed.size(), 1u);
    auto* item = dynamic_cast<CEnhMetaItem*>(placed[0]->GetItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetPath().str(), chosen.str());
}

// "Magnify" shows the selected clip in a larger cell over the list, kept
// inside the list, following the selection; switched off it goes away.
TEST_F(ClipArtWindow, MagnifierShowsTheSelectedClipOverTheList)
{
    // The flags start at the opposite of what is expected, so a callback that did not run cannot
    // pass.
    bool shownAtStart = true;
    bool shownOn = false;
    bool shownOff = true;
    QRect first;
    QRect second;
    QRect listBox;
    QImage magnified;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CloseWhenLeft closing { window };
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        CWnd* magnifier = organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_MAGNIFIER);
        CWnd* magnify = organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_MAGNIFY);
        ASSERT_TRUE(list && clips && magnifier && magnify && magnify->GetWidget());
        // The magnifier is there from the start but hidden; switching it on changes its visibility
        // and does not create it.
        QWidget* lens = magnifier->GetWidget();
        ClickRow(list, 1);
        ClickRow(clips, 0);
        shownAtStart = lens->isVisible();
        // As with the lists, the check box may be the control's widget or lie inside it.
        auto* box = magnify->GetWidget()->findChild<QCheckBox*>();
        QWidget* check = box ? box : magnify->GetWidget();
        test_support::UserPressButton(check);
        QApplication::processEvents();
        shownOn = lens->isVisible();
        // Both rectangles are taken in the window's coordinates; the magnifier and the list could
        // have different parents, and their own positions could not be compared.
        first = QRect(lens->mapTo(window, QPoint()), lens->size());
        listBox = QRect(clips->mapTo(window, QPoint()), clips->size());
        magnified = test_support::ShownPicture(lens, lens->rect());
        // Selecting another clip while the magnifier is on must move it, which the differing
        // corners checked below confirm.
        ClickRow(clips, 3);
        second = QRect(lens->mapTo(window, QPoint()), lens->size());
        // The same box pressed again switches the magnifier off.
        test_support::UserPressButton(check);
        QApplication::processEvents();
        shownOff = lens->isVisible();
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    EXPECT_FALSE(shownAtStart);
    EXPECT_TRUE(shownOn);
    EXPECT_FALSE(shownOff);
    // Within a few pixels of the list's edges.
    EXPECT_TRUE(listBox.adjusted(-2, 0, 0, 0).contains(first)) << "magnifier outside the list";
    EXPECT_TRUE(listBox.adjusted(-2, 0, 0, 0).contains(second)) << "magnifier outside the list";
    EXPECT_NE(first.topLeft(), second.topLeft());
    test_support::ExpectPicture(magnified, "clipart/magnified_clip");
}

// The web gallery button hands the program's own gallery address to the
// desktop's browser; when the desktop takes nothing, the user is told once.
TEST_F(ClipArtWindow, WebGalleryOpensTheProgramsGalleryAddress)
{
    std::vector<std::string> opened;
    bool accept = true;
    // Takes the place of the desktop while the test runs: the address is noted and no browser
    // starts. The answer follows the accept flag, which the callback changes between the two
    // presses.
    const DefaultProgramOpener previous = SetDefaultProgramOpener([&](const std::string& url) {
        opened.push_back(url);
        return accept;
    });
    std::size_t toldWhenTaken = 0;
    std::size_t toldWhenRefused = 0;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CloseWhenLeft closing { window };
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        CWnd* button = organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_WEB_GALLERY);
        ASSERT_TRUE(button && button->GetWidget());
        std::size_t before = messages.requests().size();
        test_support::UserPressButton(button->GetWidget());
        QApplication::processEvents();
        toldWhenTaken = messages.requests().size() - before;
        // From here the desktop refuses, and the same button must now lead to one message.
        accept = false;
        before = messages.requests().size();
        test_support::UserPressButton(button->GetWidget());
        QApplication::processEvents();
        toldWhenRefused = messages.requests().size() - before;
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    // Put back before the first ASSERT that could leave the test, since the replacement refers to
    // locals that end with it.
    SetDefaultProgramOpener(previous);
    CString address;
    // The address is read from the program's own string table, so the test holds no copy of it and
    // checks just how it begins.
    ASSERT_TRUE(LoadString(CClipArtOrganizerDlg::IDS_WEB_GALLERY, address));
    EXPECT_EQ(address.Left(8).str(), "https://");
    // Twice, because the refused press also handed the address over, and once per press: there is
    // no second attempt after a refusal.
    EXPECT_EQ(opened, (std::vector<std::string> { address.str(), address.str() }));
    EXPECT_EQ(toldWhenTaken, 0u);
    EXPECT_EQ(toldWhenRefused, 1u);
}

// A packed catalogue beside the text forms is the one read: its category
// list and its category's clip table.
TEST_F(ClipArtWindow, PackedCatalogueIsReadWhenItIsThere)
{
    const QString catalogue = dir.filePath("data/tessaly/Clipart Etc");
    QDir().mkpath(catalogue + "/Signs");
    // Writes a compound file holding one named stream. Commit comes last, once the stream has been
    // added.
    const auto pack = [](const QString& path, const char* stream, const std::string& text) {
        CCompoundFileWriter writer;
        ASSERT_TRUE(writer.Create(path.toUtf8().constData()));
        ASSERT_TRUE(writer.AddStream(stream, text.data(), text.size()));
        ASSERT_TRUE(writer.Commit());
    };
    // Names Signs alone although the clip folder also holds Arrows, so a list without Arrows must
    // have come from this file.
    pack(catalogue + "/ClipArt.stg", "(Allcategory)", "Signs\n");
    // The table starts with the number of clips, then one name a line. The folder holds six clips,
    // so finding just these two shows that the table was read and not the folder.
    pack(catalogue + "/Signs/Signs.stg", "Signs.tbl", "2\nstop.wmf\nyield.wmf\n");
    std::vector<std::string> categories;
    std::vector<std::string> clipNames;
    test_support::WhenModalShown("Clip Art Organizer", [&](QWidget* window) {
        CloseWhenLeft closing { window };
        CClipArtOrganizerDlg* organizer = OrganizerOf(window);
        ASSERT_TRUE(organizer);
        QListWidget* list = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CATEGORIES));
        // Signs is the first category and so already selected; its clips can be read without a
        // click.
        QListWidget* clips = ListOf(organizer->GetDlgItem(CClipArtOrganizerDlg::IDC_CLIPS));
        ASSERT_TRUE(list && clips);
        for (int i = 0; i < list->count(); ++i)
            categories.push_back(list->item(i)->text().toStdString());
        for (int i = 0; i < clips->count(); ++i)
            clipNames.push_back(clips->item(i)->text().toStdString());
    });
    Command(kInsertClipArt);
    QApplication::processEvents();
    EXPECT_EQ(categories, (std::vector<std::string> { "Signs" }));
    EXPECT_EQ(clipNames, (std::vector<std::string> { "stop.wmf", "yield.wmf" }));
}
