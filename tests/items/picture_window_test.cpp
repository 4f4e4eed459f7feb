// Pictures in the real drawing window: placed through the item API, the
// window shows them; saved and opened again with File > Open from the menu,
// the window shows the same picture.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/metafile_builder.h"

#include "entities/group.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "items/picture_item.h"
#include "platform/compound_file.h"
#include "platform/dc.h"
#include "raster/dib_image.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr WORD kFileOpen = 57601;
constexpr WORD kFileClose = 57602;
constexpr WORD kRegenerateAllViews = 10350;
// The frame the tests place pictures in, as points in the window: 280 wide and 210 high. That is
// the 4:3 shape of the 40 x 30 pictures and the 400 x 300 metafiles, so they fill it without
// distortion.
constexpr QPoint kTopLeft(180, 120);
constexpr QPoint kBottomRight(460, 330);

class PictureWindow : public test_support::DrawingWindowTest {
protected:
    // The drawing folder of the settings, where the Open dialog starts.
    void PrepareApplication() override
    {
        // The tests answer the Open dialog with a bare file name and save their drawings in this
        // same folder, so the name resolves only while the two agree.
        app->paths[kDrawingDir] = dir.path().toUtf8().constData();
    }
    void PlacePicture(const std::string& path)
    {
        Place(new CPictureItem(CString(path.c_str()), doc));
    }
    void PlaceMetafile(const std::string& path)
    {
        // The kind is worked out from the file, so q.wmf and q.emf go through the same call.
        Place(new CEnhMetaItem(
            CString(path.c_str()), doc, CEnhMetaItem::MetafileKindOfFile(path.c_str())));
    }
    void Place(CDrawItem* item)
    {
        // Window points are turned into world points first, so the frame lands on the same pixels
        // that QuadrantColours samples later. The corners run round the frame from top left
        // through top right and bottom right to bottom left.
        const CPoint3D a = WorldAt(kTopLeft);
        const CPoint3D c = WorldAt(kBottomRight);
        const CPoint3D corners[4]
            = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
        // A failed assertion leaves this helper but not the calling test, which then goes on
        // without an entity and fails on what the window shows.
        ASSERT_EQ(item->CreateContents(), 1);
        auto* entity = new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
        // Extents are worked out before the views are regenerated, and the pending events are
        // handled last, so that the window has been painted by the time a test takes its image.
        entity->RecalcExtents(1, 0);
        Command(kRegenerateAllViews);
        QApplication::processEvents();
    }
    // The picture's colour at the middle of each quadrant of the frame.
    std::vector<QRgb> QuadrantColours(const QImage& shown) const
    {
        std::vector<QRgb> colours;
        const int w = kBottomRight.x() - kTopLeft.x();
        const int h = kBottomRight.y() - kTopLeft.y();
        // Each pair counts quarters of the frame. With 280 x 210 the samples lie at x 250 and 390
        // and y 172 and 277, well away from the edges between colours. The order is top left, top
        // right, bottom left, bottom right, and the tests index the result that way.
        for (const QPoint q : { QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3) }) {
            const CPoint at
                = ClientAt(QPoint(kTopLeft.x() + w * q.x() / 4, kTopLeft.y() + h * q.y() / 4));
            colours.push_back(shown.pixel(at.x, at.y));
        }
        return colours;
    }
};

// Four different colours, one a quadrant, so that a picture drawn upside down, mirrored or with
// red and blue exchanged gives a wrong colour at some sample point.
QImage Quadrants()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y,
                x < 20 ? (y < 15 ? qRgb(200, 0, 0) : qRgb(0, 160, 0))
                       : (y < 15 ? qRgb(0, 0, 210) : qRgb(240, 200, 0)));
    return image;
}

// The picture as an 8-bit one: its colour table holds 40 grey steps more
// than it uses, so that it is written with 8 bits a pixel.
QImage Spread(const QImage& picture)
{
    QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> table = indexed.colorTable();
    // The greys go behind the colours already in the table, so the pixels' indexes keep their
    // meaning.
    for (int i = 0; i < 40; ++i)
        table << qRgb(i, i, i);
    indexed.setColorTable(table);
    return indexed;
}

// Each pass writes a picture file, places it, keeps an image of the window, then saves, closes and
// reopens the drawing and compares. The reopened drawing is the one the next pass works on, so
// later drawings also hold the earlier pictures in the same frame, and the newest has to be drawn
// on top.
TEST_F(PictureWindow, APictureComesBackThroughFileOpen)
{
    struct Source {
        const char* name;
        QImage image;
        const char* format;
        int bits; // of a BMP file
    };
    const QImage picture = Quadrants();
    const Source sources[] = {
        { "q.png", picture, "PNG", 0 },
        { "q8.bmp", Spread(picture), "BMP", 8 },
        { "q24.bmp", picture.convertToFormat(QImage::Format_RGB888), "BMP", 24 },
        { "q.jpg", picture, "JPEG", 0 },
        // Qt writes a picture of four colours at 4 bits a pixel.
        { "q4.bmp", picture.convertToFormat(QImage::Format_Indexed8), "BMP", 4 },
        { "q1.bmp", picture.convertToFormat(QImage::Format_Mono), "BMP", 1 },
    };
    // Raised through the pointer given to the dialog helper; the total at the end shows that each
    // of the six passes really went through a file dialog.
    int opened = 0;
    for (const Source& source : sources) {
        const std::string path = (dir.path() + "/" + source.name).toStdString();
        ASSERT_TRUE(source.image.save(QString::fromStdString(path), source.format));
        // A source with bits 0 is no BMP, and its header is not looked at. For the others this
        // makes sure that the file has the pixel depth the case is meant to cover, whatever Qt
        // chose to write.
        if (source.bits) {
            QFile written(QString::fromStdString(path));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // A BMP starts with a 14-byte file header, and the bit count is the 16-bit field 14
            // bytes into the info header after it. 30 bytes therefore reach just to its end, and
            // byte 28 is its low byte, enough for depths up to 24.
            const QByteArray head = written.read(30);
            ASSERT_EQ(head.size(), 30);
            EXPECT_EQ(int(uchar(head[28])), source.bits) << source.name;
        }
        PlacePicture(path);
        const QImage before = Shown();
        // The picture shows where it was placed.
        const std::vector<QRgb> colours = QuadrantColours(before);
        // JPEG is lossy and the one-bit picture has two colours left, so exact colours cannot be
        // asked of them. They are still held to the comparison of the window before and after.
        if (std::string(source.format) != "JPEG" && std::string(source.name) != "q1.bmp") {
            EXPECT_EQ(colours[0], qRgb(200, 0, 0)) << source.name;
            EXPECT_EQ(colours[1], qRgb(0, 0, 210)) << source.name;
            EXPECT_EQ(colours[2], qRgb(0, 160, 0)) << source.name;
            EXPECT_EQ(colours[3], qRgb(240, 200, 0)) << source.name;
        }
        const std::string drawing = (dir.path() + "/" + source.name + ".tsy").toStdString();
        ASSERT_TRUE(doc->OnSaveDocument(drawing.c_str()));
        // With the flag cleared, the close has no unsaved changes to ask about, and no message box
        // holds up the test.
        doc->SetModifiedFlag(FALSE);
        Command(kFileClose);
        // The document may go away only while later events are handled. The loop allows 50 rounds
        // and stops as soon as it is gone; the assertion after it tells the two outcomes apart.
        for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
            QApplication::processEvents();
        ASSERT_EQ(app->GetCurrentDocument(), nullptr);

        // Set up before the command is sent, because the dialog is answered while the command is
        // still running.
        test_support::WhenFileDialogShownType(QString(source.name) + ".tsy", &opened);
        Command(kFileOpen);
        QApplication::processEvents();
        // The fixture's document was closed above, so doc has to be taken anew from the
        // application before it is used.
        TakeCurrentDrawing();
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetPathName(), CString(drawing.c_str()));
        // The whole window is compared pixel by pixel, so a shifted frame or a changed view fails
        // as well as a wrong picture.
        EXPECT_EQ(Shown(), before) << source.name;
    }
    EXPECT_EQ(opened, 6);
}

// Four quarters as a metafile: red top left, blue top right, green bottom
// left, yellow bottom right, 400 x 300 units, without outlines.
test_support::WmfBuilder QuarterRecords()
{
    test_support::WmfBuilder w;
    w.WindowOrg(0, 0);
    w.WindowExt(400, 300);
    w.Pen(5, 0, 0);
    // A WMF creation record carries no index: an object takes the lowest free slot. The pen is
    // thus object 0 and the four brushes become 1 to 4, which is why the loop selects 1 + i.
    w.Select(0);
    // Colours are stored as 0x00BBGGRR: 0x0000C8 is red 200, 0xD20000 is blue 210, and 0x00C8F0 is
    // red 240 with green 200. They are the colours of Quadrants(), so both tests expect the same
    // values.
    const std::uint32_t colours[4] = { 0x0000C8, 0xD20000, 0x00A000, 0x00C8F0 };
    const int boxes[4][4] = { { 0, 0, 200, 150 }, { 200, 0, 400, 150 }, { 0, 150, 200, 300 },
        { 200, 150, 400, 300 } };
    for (int i = 0; i < 4; ++i) {
        w.Brush(0, colours[i]);
        w.Select(1 + i);
        w.Rectangle(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]);
    }
    return w;
}

// The same quarters as QuarterRecords(), but drawn as four polygons, which the Explode test counts
// one by one.
test_support::Bytes QuarterEmf()
{
    test_support::EmfBuilder e;
    // EMF objects are given their index explicitly, and index 0 belongs to the metafile itself.
    // The pen takes 1 and the brushes 2 to 5.
    e.Pen(1, 5, 0, 0);
    e.Select(1);
    const std::uint32_t colours[4] = { 0x0000C8, 0xD20000, 0x00A000, 0x00C8F0 };
    const int boxes[4][4] = { { 0, 0, 200, 150 }, { 200, 0, 400, 150 }, { 0, 150, 200, 300 },
        { 200, 150, 400, 300 } };
    for (int i = 0; i < 4; ++i) {
        e.Brush(2 + i, 0, colours[i]);
        e.Select(2 + i);
        e.Poly(3,
            { { boxes[i][0], boxes[i][1] }, { boxes[i][2], boxes[i][1] },
                { boxes[i][2], boxes[i][3] }, { boxes[i][0], boxes[i][3] } });
    }
    return e.Metafile(400, 300);
}

// Follows the same round as the picture test, with both metafile kinds, and then saves the
// reopened drawing once more to check the preview made from it.
TEST_F(PictureWindow, AMetafileComesBackThroughFileOpen)
{
    struct Source {
        const char* name;
        test_support::Bytes bytes;
    };
    const Source sources[] = {
        { "q.wmf", QuarterRecords().Placeable(0, 0, 400, 300) },
        { "q.emf", QuarterEmf() },
    };
    int opened = 0;
    for (const Source& source : sources) {
        const std::string path = (dir.path() + "/" + source.name).toStdString();
        ASSERT_TRUE(test_support::WriteFile(path, source.bytes));
        PlaceMetafile(path);
        const QImage before = Shown();
        // The played quarters fill the frame.
        const std::vector<QRgb> colours = QuadrantColours(before);
        EXPECT_EQ(colours[0], qRgb(200, 0, 0)) << source.name;
        EXPECT_EQ(colours[1], qRgb(0, 0, 210)) << source.name;
        EXPECT_EQ(colours[2], qRgb(0, 160, 0)) << source.name;
        EXPECT_EQ(colours[3], qRgb(240, 200, 0)) << source.name;
        const std::string drawing = (dir.path() + "/" + source.name + ".tsy").toStdString();
        ASSERT_TRUE(doc->OnSaveDocument(drawing.c_str()));
        doc->SetModifiedFlag(FALSE);
        Command(kFileClose);
        for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
            QApplication::processEvents();
        ASSERT_EQ(app->GetCurrentDocument(), nullptr);

        test_support::WhenFileDialogShownType(QString(source.name) + ".tsy", &opened);
        Command(kFileOpen);
        QApplication::processEvents();
        TakeCurrentDrawing();
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetPathName(), CString(drawing.c_str()));
        EXPECT_EQ(Shown(), before) << source.name;
        // Saved again, the opened drawing has its preview, the metafile
        // drawn in it.
        ASSERT_TRUE(doc->OnSaveDocument(drawing.c_str()));
        doc->SetModifiedFlag(FALSE);
        // The preview is read back from the file on disk, not from the open document, so it shows
        // what the second save wrote.
        CDibImage preview;
        preview.LoadPreview(CString(drawing.c_str()));
        ASSERT_FALSE(preview.IsEmpty()) << source.name;
        EXPECT_EQ(preview.GetSize(), CSize(120, 120));
        // Filled with white first, so that a middle pixel of another colour can only come from the
        // preview. The image is declared before the device context that draws into it and so
        // outlives it.
        QImage shown(120, 120, QImage::Format_RGB32);
        shown.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&shown);
        preview.Draw(&dc, RECT { 0, 0, 120, 120 });
        EXPECT_EQ(shown.pixel(60, 60) == qRgb(255, 255, 255), false) << source.name;
    }
    EXPECT_EQ(opened, 2);
}

TEST_F(PictureWindow, ExplodeMakesTheMetafilesPolygonsIntoEntities)
{
    const std::string path = (dir.path() + "/q.emf").toStdString();
    ASSERT_TRUE(test_support::WriteFile(path, QuarterEmf()));
    PlaceMetafile(path);
    // Entity numbers from here up to the next free one after the command belong to what Explode
    // made.
    const int before = doc->GetNextEntityID();
    // A click inside the frame selects the metafile; Explode makes its four
    // polygons into filled lines, which the view then shows.
    Click(QPoint((kTopLeft.x() + kBottomRight.x()) / 2, (kTopLeft.y() + kBottomRight.y()) / 2));
    QApplication::processEvents();
    auto* placed = dynamic_cast<CDrawItemEntity*>(doc->GetFirstSelectedEntity());
    ASSERT_NE(placed, nullptr);
    Command(11218);
    QApplication::processEvents();
    // A number in the range may have no entity, so those found are collected. There must be
    // exactly four, one for each polygon of QuarterEmf().
    std::vector<int> made;
    for (int id = before; id < doc->GetNextEntityID(); ++id)
        if (CEntity* entity = doc->GetEntity(id)) {
            made.push_back(id);
            EXPECT_EQ(entity->GetFillKind(), 1);
            EXPECT_EQ(entity->GetLineType(), 99);
        }
    ASSERT_EQ(made.size(), 4u);
    // The metafile itself stays.
    EXPECT_NE(doc->GetEntity(placed->GetID()), nullptr);
    // Undo takes the made entities away again.
    Command(57643);
    QApplication::processEvents();
    // Undo may remove an entity altogether or leave it in place marked as erased; both count as
    // undone.
    for (const int id : made) {
        const CEntity* entity = doc->GetEntity(id);
        EXPECT_TRUE(!entity || entity->IsErased()) << id;
    }
}

TEST_F(PictureWindow, LoadSymbolBringsTheSymbolsMetafileAlong)
{
    // A symbol drawing holding a metafile, beside the open drawing that
    // already holds one of its own (item number 1).
    const std::string emf = (dir.path() + "/q.emf").toStdString();
    ASSERT_TRUE(test_support::WriteFile(emf, QuarterEmf()));
    const std::string wmf = (dir.path() + "/q.wmf").toStdString();
    ASSERT_TRUE(test_support::WriteFile(wmf, QuarterRecords().Placeable(0, 0, 400, 300)));
    const std::string symbol = (dir.path() + "/symbol.tsy").toStdString();
    {
        // The symbol drawing lives in a block of its own and is gone before the symbol is loaded,
        // so what arrives later can only come from the file.
        CKrdDoc drawing;
        ASSERT_TRUE(drawing.OnNewDocument());
        // The symbol holds the Windows metafile and the open drawing the enhanced one, so that
        // IsWinMetafile() tells the two items apart further down.
        auto* item = new CEnhMetaItem(CString(wmf.c_str()), &drawing, CEnhMetaItem::kWindows);
        ASSERT_EQ(item->CreateContents(), 1);
        // World y grows upwards here, so the lower corners are at -30. The order round the frame
        // is the same as in Place().
        const CPoint3D corners[4] = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, -30, 0 }, { 0, -30, 0 } };
        new CDrawItemEntity(&drawing, drawing.GetRootGroup(), item, corners, 4);
        ASSERT_TRUE(drawing.SaveDrawingFile(symbol.c_str()));
    }
    PlaceMetafile(emf);
    int shown = 0;
    // The whole path set into the name field at once, so that no completion
    // list takes the Return.
    test_support::WhenShown<QFileDialog>(
        [&shown, symbol](QFileDialog* dialog) {
            ++shown;
            // An assertion that fails here leaves the lambda, not the test; the dialog then stays
            // unanswered.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            edit->setFocus();
            edit->setText(QString::fromStdString(symbol));
            test_support::UserKeyInto(edit, Qt::Key_Return);
        },
        {}, 5000);
    Command(10357);
    QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    // The pointer goes to a point outside the frame, which ends at 460, 330, before the Insert key
    // is sent.
    Move(QPoint(600, 400));
    QApplication::processEvents();
    Key(Qt::Key_Insert);
    QApplication::processEvents();
    std::vector<CEnhMetaItem*> items;
    // GetNextDrawItem moves the position on itself, and 0 ends the walk. Items of other kinds are
    // passed over.
    for (std::size_t position = doc->GetFirstDrawItemPosition(); position != 0;)
        if (auto* item = dynamic_cast<CEnhMetaItem*>(doc->GetNextDrawItem(position)))
            items.push_back(item);
    ASSERT_EQ(items.size(), 2u);
    // The two items come from different documents that number their items separately, so the
    // number of the one brought in must not repeat that of the one already here.
    EXPECT_NE(items[0]->GetItemNumber(), items[1]->GetItemNumber());
    // The order of the items is not relied on. If neither is a Windows metafile, items[1] is taken
    // and the next assertion fails.
    CEnhMetaItem* brought = items[0]->IsWinMetafile() ? items[0] : items[1];
    ASSERT_EQ(brought->IsWinMetafile(), 1);
    EXPECT_FALSE(brought->GetMetafile().IsNull());
    ASSERT_NE(brought->GetContents(), nullptr);
    QFile source(QString::fromStdString(wmf));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // The item must carry the whole WMF file byte for byte, the placeable header included.
    EXPECT_EQ(*brought->GetContents(), std::vector<BYTE>(bytes.begin(), bytes.end()));
    // The drawing saves with both storages.
    const std::string saved = (dir.path() + "/both.tsy").toStdString();
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(saved.c_str()));
    // Each item has its contents in a stream below its own name, so two items sharing a name could
    // not both keep theirs.
    for (CEnhMetaItem* item : items) {
        const CString name = item->GetItemName() + "/Contents";
        EXPECT_TRUE(reader.HasStream(name)) << name.GetString();
    }
}

} // namespace
