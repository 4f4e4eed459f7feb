// The open dialog's preview: a drawing's stored preview, raster pictures and
// metafiles fitted beside the list; files that do not read show none and keep
// the name the user chose.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/metafile_builder.h"
#include "../support/when_shown.h"
#include "app/file_dialogs.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "platform/cstring_qt.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace {

// Checks MakeFilePreview directly on small files, then works the program's own file dialogs and
// reads the preview label beside their list. Window tests put their files into a folder that the
// application's paths point to, register a callback with WhenShown, and only then send the command
// that opens the dialog. The callback has to come first, because it acts while the dialog is open
// and also closes it. What it sees is kept in local variables, which are mostly checked after the
// command has returned.
constexpr WORD kFileOpen = 57601;

// Imports one of the program's own clips and saves it as a drawing. If the import brings in
// nothing, && stops before the save, so no empty drawing is left behind and the caller gets false.
bool MakeDrawing(const QString& clip, const QString& path)
{
    CKrdDoc document;
    document.OnNewDocument();
    document.SetCreatedNew(FALSE);
    CKdImport importer(&document);
    const QString shipped = QString(TESSALY_TEST_DATA) + "/../../resources/Clipart/" + clip;
    return importer.ImportWmfPath(shipped.toUtf8().constData()) > 0
        && document.SaveDrawingFile(path.toUtf8().constData());
}

// ASSERT_TRUE leaves only this function, so a caller goes on after a failed write. The file is
// closed when the QFile goes out of scope.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Bytes(const test_support::Bytes& bytes)
{
    // QByteArray copies the data, so the argument may be a temporary.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Pixels of the colour in the picture.
int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    // Each comparison adds 0 or 1. The alpha byte is masked off, so only the colour has to match.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

test_support::Bytes GreenSquare()
{
    test_support::WmfBuilder wmf;
    wmf.WindowOrg(0, 0);
    wmf.WindowExt(100, 100);
    wmf.Pen(5, 0, 0);
    wmf.Brush(0, 0x00FF00);
    wmf.Select(0);
    wmf.Select(1);
    // One unit past the window, since the right and bottom edges do not belong to the fill.
    wmf.Rectangle(0, 0, 101, 101);
    return wmf.Placeable(0, 0, 100, 100);
}

class FilePreviewWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override
    {
        // The outcome is only noted here; the test that needs the drawing asserts it.
        made = MakeDrawing("Signs/stop.wmf", dir.filePath("stop.tsy"));
        Write(dir.filePath("broken.tsy"), "not a drawing");
        // Points the open dialog at the folder with the two drawings just written.
        app->paths[kDrawingDir] = FromQString(dir.path());
    }
    // Clicks the entry `name` of the dialog's list once the folder is read.
    static void ClickEntry(QFileDialog* dialog, const QString& name)
    {
        auto* list = dialog->findChild<QListView*>("listView");
        ASSERT_TRUE(list);
        QModelIndex found;
        // One limit of five seconds is shared by both waits below: for the entry to appear, and
        // for it to come to rest in view.
        QDeadlineTimer limit(5000);
        while (!found.isValid() && !limit.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            // The rows are gone through afresh on each pass, because the dialog fills its list
            // while events are being processed.
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex at = model->index(row, 0, list->rootIndex());
                if (at.data().toString() == name)
                    found = at;
            }
        }
        // Fails with the entry's name if it never appeared, before an invalid index is used for
        // the click.
        ASSERT_TRUE(found.isValid()) << name.toStdString();
        // The folder is read on another thread: the list settles before the click.
        while (!limit.hasExpired()
            && (list->visualRect(found).isEmpty()
                || !list->viewport()->rect().contains(list->visualRect(found).center())))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        test_support::LetTheLoopRun();
        test_support::UserClick(list->viewport(), list->visualRect(found).center());
        QApplication::processEvents();
        // Makes sure the click chose the intended entry. Like any ASSERT it ends only this helper,
        // not the test that called it.
        ASSERT_EQ(list->currentIndex().data().toString(), name);
    }
    bool made = false;
};

} // namespace

TEST(FilePreview, EachKindIsFittedIntoTheArea)
{
    const bool qt = test_support::RegisterQtEnvironment();
    ASSERT_TRUE(qt && QCoreApplication::instance());
    QTemporaryDir dir;
    // Twice as wide as high, so the width limits the fit: 200 x 100 becomes 100 x 50 in the square
    // area.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(0xFFFF0000);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    // The capital extension checks that the kind of file is recognised in either case.
    ASSERT_TRUE(wide.save(dir.filePath("wide.BMP"), "BMP"));
    Write(dir.filePath("square.wmf"), Bytes(GreenSquare()));
    test_support::Bytes overlong = GreenSquare();
    // The offset is the 22 bytes of the placeable header plus 6, where the standard header keeps
    // the file size in words.
    test_support::Set32(overlong, 22 + 6, 100000); // more words than the file holds
    Write(dir.filePath("long.wmf"), Bytes(overlong));
    Write(dir.filePath("notes.txt"), "not a picture");
    const QSize area(100, 100);
    // A raster picture keeps its proportions: 100 x 50, centred.
    for (const char* name : { "wide.png", "wide.BMP" }) {
        const QImage shown = MakeFilePreview(FromQString(dir.filePath(name)), area);
        ASSERT_EQ(shown.size(), area) << name;
        // The count is exact: all 5000 pixels must be pure red, so scaling must neither blend the
        // edges nor lose a row.
        EXPECT_EQ(Count(shown, 0xFFFF0000), 100 * 50) << name;
        // The picture takes up rows 25 to 74, so row 50 lies inside it and row 10 in the empty
        // band above.
        EXPECT_EQ(shown.pixel(50, 50) & 0xFFFFFF, 0xFF0000u) << name;
        EXPECT_NE(shown.pixel(50, 10) & 0xFFFFFF, 0xFF0000u) << name;
    }
    // A metafile inside a margin of 10 pixels.
    const QImage square = MakeFilePreview(FromQString(dir.filePath("square.wmf")), area);
    ASSERT_EQ(square.size(), area);
    EXPECT_EQ(square.pixel(50, 50) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(square.pixel(5, 50) & 0xFFFFFF, 0x00FF00u);
    // The margin leaves 80 x 80 = 6400 pixels. Asking for more than 4900 allows for uneven edges
    // but not for a square that is clearly too small.
    EXPECT_GT(Count(square, 0xFF00FF00), 70 * 70);
    // A file that does not read gives a null image, not an empty picture of the area's size.
    // "none.png" is never written and stands for a missing file.
    for (const char* name : { "long.wmf", "notes.txt", "none.png" })
        EXPECT_TRUE(MakeFilePreview(FromQString(dir.filePath(name)), area).isNull()) << name;
}

TEST_F(FilePreviewWindow, OpenShowsTheChosenDrawingsPreviewBesideTheList)
{
    ASSERT_TRUE(made);
    QImage shown;
    bool clearedOnBroken = false;
    QString nameAfterBroken;
    int dialogs = 0;
    test_support::WhenShown<QFileDialog>(
        [&](QFileDialog* dialog) {
            ++dialogs;
            auto* preview = dialog->findChild<QLabel*>("filePreview");
            ASSERT_TRUE(preview);
            ClickEntry(dialog, "stop.tsy");
            // Taken right after the click: a drawing's stored preview is expected without the
            // delay that pictures have in the next test.
            shown = test_support::ShownPicture(preview);
            // The entry above, by the keyboard.
            auto* list = dialog->findChild<QListView*>("listView");
            ASSERT_TRUE(list);
            // "broken.tsy" sorts directly above "stop.tsy", so one key press reaches it.
            test_support::UserKeyInto(list, Qt::Key_Up);
            QApplication::processEvents();
            // A null pixmap shows that the preview of the drawing chosen before has not been left
            // standing.
            clearedOnBroken = preview->pixmap().isNull();
            // If the name field is not found, the name stays empty and the comparison at the end
            // fails.
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                nameAfterBroken = edit->text();
            // Closes the dialog without opening anything, so that the command sent below can
            // return.
            dialog->reject();
        },
        {}, 5000);
    Command(kFileOpen);
    QApplication::processEvents();
    // Also catches a callback that never ran, in which case the values recorded above would mean
    // nothing.
    EXPECT_EQ(dialogs, 1);
    test_support::ExpectPicture(shown, "clipart/open_preview");
    EXPECT_TRUE(clearedOnBroken);
    EXPECT_EQ(nameAfterBroken.toStdString(), "broken.tsy");
}

// A picture's preview waits until the choice has rested: it is not drawn
// with the click, and is drawn once the loop has run to the delay's end; the
// next picture chosen clears it and waits again.
TEST_F(FilePreviewWindow, PicturePreviewIsDrawnOnceTheChoiceHasRested)
{
    constexpr WORD kInsertPicture = 10855;
    // Listed blue.png, red.png: the user clicks red.png, then goes up.
    const std::pair<const char*, QRgb> pictures[]
        = { { "red.png", 0xFFFF0000 }, { "blue.png", 0xFF0000FF } };
    for (const auto& [name, colour] : pictures) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(dir.filePath(name)));
    }
    app->paths[kBmpDir] = FromQString(dir.path());
    std::vector<bool> drawnAtOnce;
    std::vector<int> colourPixels;
    test_support::WhenShown<QFileDialog>(
        [&](QFileDialog* dialog) {
            auto* preview = dialog->findChild<QLabel*>("filePreview");
            ASSERT_TRUE(preview);
            auto* list = dialog->findChild<QListView*>("listView");
            ASSERT_TRUE(list);
            for (const auto& [name, colour] : pictures) {
                // Only the first picture is clicked; the second is reached by the keyboard from
                // there, so the order of the table matters.
                if (colour == pictures[0].second)
                    ClickEntry(dialog, name);
                else
                    test_support::UserKeyInto(list, Qt::Key_Up);
                QApplication::processEvents();
                // Confirms that the click or key reached the intended picture, before its preview
                // is judged.
                ASSERT_EQ(list->currentIndex().data().toString().toStdString(), name);
                // For the second picture this also shows that the first one's preview was cleared,
                // since a leftover would count as drawn.
                drawnAtOnce.push_back(!preview->pixmap().isNull());
                QDeadlineTimer limit(5000);
                // The loop runs until the preview appears, so the test does not depend on the
                // length of the delay, only on its being under five seconds.
                while (preview->pixmap().isNull() && !limit.hasExpired())
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
                // If no preview came, the null pixmap gives an empty image and a count of 0, which
                // fails the size checks below.
                colourPixels.push_back(Count(preview->pixmap().toImage(), colour));
            }
            dialog->reject();
        },
        {}, 5000);
    Command(kInsertPicture);
    QApplication::processEvents();
    // Neither picture may be drawn at the moment it is chosen.
    EXPECT_EQ(drawnAtOnce, (std::vector<bool> { false, false }));
    ASSERT_EQ(colourPixels.size(), 2u);
    // Each fitted into the area (156 pixels square inside its frame).
    EXPECT_GT(colourPixels[0], 150 * 150);
    EXPECT_GT(colourPixels[1], 150 * 150);
}
