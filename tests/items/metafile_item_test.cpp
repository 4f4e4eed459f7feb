// Metafile items: the inserted file's bytes become "DrawItem <n>/Contents"
// (checked with olefile), the metafile comes back on loading and plays the
// same picture; a placeable file's bytes past the metafile's own size are
// not read; bytes that make no metafile fail the load and leave no item; a
// cropped placeable metafile shows the part libwmf draws there; whole turns
// play unturned.
#include "../raster/metafile_outside.h"
#include "../support/metafile_builder.h"
#include "../support/qt_environment.h"
#include "../support/test_view_port.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/enh_meta_item.h"
#include "platform/compound_file.h"
#include "platform/dc.h"
#include "raster/metafile_records.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using test_support::Bytes;

// Runs during static initialisation, before the tests start, so the Qt environment is registered
// by the time a test needs images or a device context. SetUp stops a test if the registration gave
// false.
const bool kQt = test_support::RegisterQtEnvironment();
const QRgb kWhite = qRgb(255, 255, 255);

// Four coloured quarters of 400 x 300 units, without outlines.
test_support::WmfBuilder Quarters()
{
    test_support::WmfBuilder w;
    w.WindowOrg(0, 0);
    w.WindowExt(400, 300);
    w.Pen(5, 0, 0);
    w.Select(0);
    // Colours are COLORREF values with red in the lowest byte, the reverse of qRgb: 0x0000C8 is
    // red 200 and 0xD20000 is blue 210. The pixel checks in the tests below therefore read
    // qRgb(0xC8, 0, 0) and qRgb(0, 0, 0xD2).
    const std::uint32_t colours[4] = { 0x0000C8, 0xD20000, 0x00A000, 0x00C8F0 };
    const int boxes[4][4] = { { 0, 0, 200, 150 }, { 200, 0, 400, 150 }, { 0, 150, 200, 300 },
        { 200, 150, 400, 300 } };
    // Objects are numbered in the order they are made: the pen is 0 and the brushes are 1 to 4, so
    // Select(1 + i) picks the brush made on the line before. Another object made earlier would
    // shift these numbers.
    for (int i = 0; i < 4; ++i) {
        w.Brush(0, colours[i]);
        w.Select(1 + i);
        w.Rectangle(boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3]);
    }
    // A triangle across the middle, so that a crop shows a shape's edge.
    w.Brush(0, 0x000000);
    // The black brush is the sixth object made, after the pen and four brushes, hence number 5.
    w.Select(5);
    w.Polygon({ { 60, 40 }, { 340, 120 }, { 120, 260 } });
    return w;
}

// Enhanced counterpart of Quarters: a red triangle, then a blue PolyPolygon of a square with a
// hole and a separate triangle. Here the caller chooses the object numbers, starting at 1, because
// 0 stands for the metafile itself in this format.
test_support::EmfBuilder Polygons()
{
    test_support::EmfBuilder e;
    e.Pen(1, 5, 0, 0);
    e.Brush(2, 0, 0x0000D0);
    e.Brush(3, 0, 0xD00000);
    e.Select(1);
    e.Select(2);
    e.Poly(3, { { 0, 0 }, { 180, 30 }, { 100, 300 } });
    e.Select(3);
    // The second ring runs the opposite way round from the first, so the inner square from (240,
    // 60) to (340, 160) is a hole under both the alternate and the winding fill rule.
    e.PolyPolygon({ { { 200, 0 }, { 400, 0 }, { 400, 200 }, { 200, 200 } },
        { { 240, 60 }, { 240, 160 }, { 340, 160 }, { 340, 60 } },
        { { 200, 220 }, { 400, 220 }, { 300, 300 } } });
    return e;
}

// Reads a file whole for a byte-by-byte comparison. A file that does not open fails the test but
// does not stop it, and the result is then empty.
std::vector<BYTE> FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// Runs a line of Python with the compound file already open as f. The args string goes to the
// shell as it is: its first path becomes sys.argv[1], and further paths, separated by spaces,
// become sys.argv[2] and so on. The script sits inside double quotes, so it has to use single
// quotes itself.
std::string Ole(const std::string& script, const std::string& args)
{
    const std::string command = "/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO("
                                "sys.argv[1]); "
        + script + "\" " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "skip";
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = pclose(pipe);
    // Looked at before the exit status, because a missing module also makes Python exit with an
    // error. The message is in the output because the command sends stderr to the same pipe.
    if (out.find("No module named") != std::string::npos)
        return "skip";
    // A script that ran but failed comes back with a prefix, so it cannot match an expected output
    // and its error text shows in the test report.
    return status == 0 ? out : "failed: " + out;
}

// The document's metafile items in the order it lists them; items of other classes are passed
// over. Position 0 ends the walk, and GetNextDrawItem moves the position on. The tests rely on
// this order matching the order of insertion.
std::vector<CEnhMetaItem*> Items(CKrdDoc& doc)
{
    std::vector<CEnhMetaItem*> items;
    for (std::size_t position = doc.GetFirstDrawItemPosition(); position != 0;)
        if (auto* item = dynamic_cast<CEnhMetaItem*>(doc.GetNextDrawItem(position)))
            items.push_back(item);
    return items;
}

// The entities that hold draw items, found through the root group's member list and not through
// the item list, so an entity outside the root group would not be counted.
std::vector<CDrawItemEntity*> Entities(CKrdDoc& doc)
{
    std::vector<CDrawItemEntity*> entities;
    for (const int id : doc.GetRootGroup()->GetMemberIDs())
        if (auto* entity = dynamic_cast<CDrawItemEntity*>(doc.GetEntity(id)))
            entities.push_back(entity);
    return entities;
}

// Gives a test its own temporary folder, empty document and view. Place turns a file into an item
// with its entity, and Drawn renders that entity to an image, so that most tests compare pictures
// made the same way.
class MetafileItems : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies can use the folder and
    // the document without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(kQt);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(doc.OnNewDocument());
    }
    std::string Write(const char* name, const Bytes& bytes) const
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(test_support::WriteFile(path, bytes));
        return path;
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // An item of the file over (0, 0)-(w, h) of the test view, or null.
    CDrawItemEntity* Place(const std::string& path, double w = 400, double h = 300)
    {
        // A negative kind means that the file is not taken for a metafile; it is refused before an
        // item exists.
        const int kind = CEnhMetaItem::MetafileKindOfFile(path.c_str());
        if (kind < 0)
            return nullptr;
        auto* item = new CEnhMetaItem(CString(path.c_str()), &doc, kind);
        // An item whose contents could not be made has no entity yet, so it is deleted here. On
        // success it is handed to the new entity and this method does not delete it.
        if (item->CreateContents() != 1) {
            delete item;
            return nullptr;
        }
        // Corners go round the frame from the origin: along x, then along y, then back. The
        // rotation test passes its turned corners in the same order.
        const CPoint3D corners[4] = { { 0, 0, 0 }, { w, 0, 0 }, { w, h, 0 }, { 0, h, 0 } };
        return new CDrawItemEntity(&doc, doc.GetRootGroup(), item, corners, 4);
    }
    // Draws through the item itself onto a white canvas, one pixel to a unit for the default frame
    // of 400 x 300. Whatever stays white was not painted, which is how the tests recognise a hole
    // or an empty picture.
    QImage Drawn(CDrawItemEntity* entity, int w = 400, int h = 300)
    {
        QImage canvas(w, h, QImage::Format_RGB32);
        canvas.fill(kWhite);
        CDC dc;
        dc.AttachImage(&canvas);
        entity->GetItem()->Draw(entity, &dc, view.handle());
        return canvas;
    }
    QTemporaryDir dir;
    CKrdDoc doc;
    TestViewPort view;
};

TEST_F(MetafileItems, StoreTheInsertedFileAndPlayItBack)
{
    // The placeable file carries bytes past the metafile's stated size.
    Bytes placeable = Quarters().Placeable(0, 0, 400, 300);
    // These six bytes must survive in the stored stream, which is compared with the whole file,
    // yet be absent from the loaded metafile. That one is expected to be the file's size less the
    // 22 bytes of the placeable header and less these 6.
    placeable.insert(placeable.end(), { 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02 });
    const std::string wmf = Write("quarters.wmf", placeable);
    const std::string plain = Write("plain.wmf", Quarters().Metafile());
    const std::string emf = Write("polygons.emf", Polygons().Metafile(400, 300));
    const std::vector<std::string> paths { wmf, plain, emf };
    std::vector<QImage> before;
    for (const std::string& path : paths) {
        CDrawItemEntity* entity = Place(path);
        ASSERT_NE(entity, nullptr) << path;
        before.push_back(Drawn(entity));
        // The point (390, 10) is painted in all three pictures: it lies in the top right quarter
        // of the Windows metafiles, and in the enhanced one inside the outer square but outside
        // its hole.
        EXPECT_NE(before.back().pixel(390, 10), kWhite) << path;
    }
    const std::vector<CEnhMetaItem*> made = Items(doc);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->IsWinMetafile(), 1);
    EXPECT_EQ(made[0]->IsPlaceable(), 1);
    EXPECT_EQ(made[1]->IsWinMetafile(), 1);
    EXPECT_EQ(made[1]->IsPlaceable(), 0);
    EXPECT_EQ(made[2]->IsWinMetafile(), 0);
    // The placeable file's quarters, and the polygon's hole.
    EXPECT_EQ(before[0].pixel(100, 20), qRgb(0xC8, 0, 0));
    // Clear of the black triangle, whose rightmost corner is at x = 340, so the yellow quarter
    // shows.
    EXPECT_EQ(before[0].pixel(390, 290), qRgb(0xF0, 0xC8, 0));
    EXPECT_EQ(before[2].pixel(290, 110), kWhite);
    // The point (290, 20) is on the blue band above the hole, which begins at y = 60, while (290,
    // 110) is inside the hole.
    EXPECT_EQ(before[2].pixel(290, 20), qRgb(0, 0, 0xD0));
    // Set on the third item alone. After loading it must come back as 400 x 300, while the first
    // item keeps the (-1, -1) of an extent that was not set.
    made[2]->m_sizeExtent = CSize(400, 300);

    const std::string file = Path("metafiles.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(file.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Storages are numbered from 1 in order of insertion, so paths[0] belongs to "DrawItem 1".
        const std::string name = "DrawItem " + std::to_string(i + 1) + "/Contents";
        std::vector<BYTE> stored;
        ASSERT_TRUE(reader.ReadStream(name.c_str(), stored)) << name;
        EXPECT_EQ(stored, FileBytes(paths[i])) << name;
    }
    // The same file read by an independent library, so that an error shared by the program's own
    // writer and reader would still show. The drawing, the placeable file and the enhanced file
    // arrive as sys.argv[1], [2] and [3].
    const std::string ole
        = Ole("print(f.exists('DrawItem 1'), f.get_type('DrawItem 1')==1, "
              "f.openstream('DrawItem 1/Contents').read()==open(sys.argv[2],'rb')."
              "read(), f.openstream('DrawItem 3/Contents').read()==open("
              "sys.argv[3],'rb').read())",
            file + " " + wmf + " " + emf);
    if (ole != "skip") {
        EXPECT_EQ(ole, "True True True True\n");
    }

    // A second document, so that what is checked below comes from the file and not from the items
    // still held by the first.
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnNewDocument());
    ASSERT_TRUE(reopened.LoadDrawingFile(file.c_str()));
    const std::vector<CEnhMetaItem*> loaded = Items(reopened);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->IsPlaceable(), 1);
    EXPECT_EQ(loaded[2]->m_sizeExtent, CSize(400, 300));
    EXPECT_EQ(loaded[0]->m_sizeExtent, CSize(-1, -1));
    // The placeable file's metafile stops at its stated size.
    EXPECT_EQ(loaded[0]->GetMetafile().GetBits().size(), placeable.size() - 22 - 6);
    const std::vector<CDrawItemEntity*> entities = Entities(reopened);
    ASSERT_EQ(entities.size(), 3u);
    // Exact equality is expected: the same player draws the same bytes in the same frame, so a
    // lost header, corner or byte of a record would show as a changed pixel.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        ASSERT_NE(entities[i]->GetItem(), nullptr);
        QImage canvas(400, 300, QImage::Format_RGB32);
        canvas.fill(kWhite);
        CDC dc;
        dc.AttachImage(&canvas);
        entities[i]->GetItem()->Draw(entities[i], &dc, view.handle());
        EXPECT_EQ(canvas, before[i]) << paths[i];
    }
}

TEST_F(MetafileItems, CopiesAndClonesKeepTheMetafile)
{
    const std::string wmf = Write("q.wmf", Quarters().Placeable(0, 0, 400, 300));
    CDrawItemEntity* entity = Place(wmf);
    ASSERT_NE(entity, nullptr);
    auto* original = dynamic_cast<CEnhMetaItem*>(entity->GetItem());
    ASSERT_NE(original, nullptr);
    // Given a value other than the unset one, so that the copy's extent below proves it was
    // carried over.
    original->m_sizeExtent = CSize(400, 300);
    const QImage before = Drawn(entity);
    // A flat copy: its own number and storage, the same metafile.
    ASSERT_EQ(entity->CopyItem(), 1);
    // CopyItem put another item in the entity, so it has to be fetched again. The original is
    // still read afterwards, so the exchange must leave it alive.
    auto* copy = dynamic_cast<CEnhMetaItem*>(entity->GetItem());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_NE(copy->GetItemNumber(), original->GetItemNumber());
    EXPECT_NE(copy->GetStorage(), original->GetStorage());
    EXPECT_EQ(copy->IsPlaceable(), 1);
    EXPECT_EQ(copy->m_sizeExtent, CSize(400, 300));
    EXPECT_EQ(copy->GetMetafile().GetBits(), original->GetMetafile().GetBits());
    EXPECT_EQ(Drawn(entity), before);
    // A clone shares the storage and number.
    std::unique_ptr<CDrawItem> clone(original->Clone());
    // Unlike the flat copy, which must differ in number and storage, the clone must report the
    // same ones as the original. The unique_ptr destroys it at the end of the test, while the
    // document is still there.
    auto* twin = dynamic_cast<CEnhMetaItem*>(clone.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetStorage(), original->GetStorage());
    EXPECT_EQ(twin->GetItemNumber(), original->GetItemNumber());
    EXPECT_EQ(twin->GetMetafile().GetBits(), original->GetMetafile().GetBits());
}

TEST_F(MetafileItems, ContentsThatMakeNoMetafileFailTheLoadAndLeaveNoItem)
{
    const std::string wmf = Write("q.wmf", Quarters().Placeable(0, 0, 400, 300));
    ASSERT_NE(Place(wmf), nullptr);
    const std::string good = Path("good.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(good.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(good.c_str()));
    // The item's content cut inside the metafile, and sized past itself.
    Bytes cut = Quarters().Placeable(0, 0, 400, 300);
    // Of the 60 bytes left, 22 are the placeable header and 18 the metafile's own header, so the
    // cut falls 20 bytes into the records.
    cut.resize(60);
    Bytes oversized = Quarters().Placeable(0, 0, 400, 300);
    // Offset 28 is the 22 bytes of the placeable header plus 6 into the metafile's header, where
    // its size is stated in 16-bit words. 0x100000 words are 2 MB, far more than the file holds.
    test_support::Set32(oversized, 22 + 6, 0x100000);
    const std::pair<const char*, Bytes> damages[]
        = { { "cut.tsy", cut }, { "oversized.tsy", oversized }, { "text.tsy", Bytes(40, 'x') } };
    for (const auto& [name, contents] : damages) {
        CCompoundFileWriter writer;
        ASSERT_TRUE(writer.Create(Path(name).c_str()));
        // Builds the damaged drawing from the good one: the streams found here are copied
        // unchanged, and the item's content is then written with the damaged bytes. The load can
        // thus fail because of the metafile and not because the rest of the drawing is lacking.
        for (const CString& child : reader.ListChildren()) {
            std::vector<BYTE> data;
            if (reader.HasStream(child)) {
                ASSERT_TRUE(reader.ReadStream(child, data));
                ASSERT_TRUE(writer.AddStream(child, data));
            }
        }
        ASSERT_TRUE(writer.AddStream("DrawItem 1/Contents", contents));
        ASSERT_TRUE(writer.Commit());
        // A new document for each damaged file, so that an item left by one failed load cannot be
        // mistaken for the next one's.
        CKrdDoc damaged;
        ASSERT_TRUE(damaged.OnNewDocument());
        EXPECT_FALSE(damaged.LoadDrawingFile(Path(name).c_str())) << name;
        EXPECT_TRUE(Items(damaged).empty()) << name;
    }
}

TEST_F(MetafileItems, AFileThatIsNoMetafileMakesNoItem)
{
    const std::string text = Write("notes.wmf", Bytes(100, 'a'));
    EXPECT_EQ(CEnhMetaItem::MetafileKindOfFile(text.c_str()), -1);
    // The kind is given by hand because the check above already turns this file away. That lets
    // CreateContents itself meet the bytes that are no metafile.
    auto* item = new CEnhMetaItem(CString(text.c_str()), &doc, CEnhMetaItem::kWindows);
    EXPECT_EQ(item->CreateContents(), 0);
    EXPECT_EQ(item->GetStorage(), nullptr);
    // After the failure the item still belongs to the caller. Once it is deleted, the document
    // must list no item.
    delete item;
    EXPECT_TRUE(Items(doc).empty());
}

TEST_F(MetafileItems, ACroppedPlaceableMetafileShowsThePartLibwmfDraws)
{
    const Bytes placeable = Quarters().Placeable(0, 0, 400, 300);
    const std::string wmf = Write("quarters.wmf", placeable);
    // A frame of 300 x 225 showing the metafile less 100 units on the
    // left and 75 at the bottom of its natural 400 x 300.
    CDrawItemEntity* entity = Place(wmf, 300, 225);
    ASSERT_NE(entity, nullptr);
    // The margins count in the units of this extent: 400 - 100 = 300 wide and 300 - 75 = 225 high,
    // the size of the frame. The part is thus drawn unscaled, and frame pixel (x, y) shows
    // metafile point (x + 100, y).
    entity->GetItem()->m_sizeExtent = CSize(400, 300);
    entity->m_fCropLeft = 0.0f;
    entity->m_fCropRight = 1.0f;
    entity->m_fCropTop = 0.0f;
    entity->m_fCropBottom = 1.0f;
    entity->m_rcCropMargins = CRect(100, 0, 0, 75);
    const QImage ours = Drawn(entity, 300, 225);
    // The blue top right quarter fills the right of the frame; the red top
    // left shows only its right half.
    EXPECT_EQ(ours.pixel(250, 20), qRgb(0, 0, 0xD2));
    // With the shift of 100 this is metafile point (150, 5), still in the red quarter and above
    // the triangle. Likewise (250, 200) is point (350, 200), in the yellow quarter.
    EXPECT_EQ(ours.pixel(50, 5), qRgb(0xC8, 0, 0));
    EXPECT_EQ(ours.pixel(250, 200), qRgb(0xF0, 0xC8, 0));
    std::string why;
    // The other renderer draws the whole picture without a crop. Copying 300 x 225 pixels from
    // (100, 0) then cuts out the part the margins leave.
    const QImage outside = test_support::OutsideRender(wmf, false, 400, 300, &why);
    if (outside.isNull())
        GTEST_SKIP() << why;
    // An overlap and not equality, since two renderers may fill the pixels along a slanted edge
    // differently.
    EXPECT_GE(test_support::InkOverlap(ours, outside.copy(100, 0, 300, 225)), 0.95);
    // Margins that leave nothing draw nothing.
    entity->m_rcCropMargins = CRect(400, 0, 0, 0);
    EXPECT_EQ(Drawn(entity, 300, 225), [] {
        QImage blank(300, 225, QImage::Format_RGB32);
        blank.fill(kWhite);
        return blank;
    }());
}

TEST_F(MetafileItems, WholeTurnsPlayUnturnedAndAQuarterTurns)
{
    const std::string emf = Write("polygons.emf", Polygons().Metafile(400, 300));
    // A square frame, so that a quarter turn maps it onto itself. It squeezes the picture's width
    // to three quarters and leaves its height: x = 290 in the hole becomes 217.
    CDrawItemEntity* entity = Place(emf, 300, 300);
    ASSERT_NE(entity, nullptr);
    const QImage plain = Drawn(entity, 300, 300);
    // The corners stay as they were while the angle changes, so a picture turned by a rounding
    // remainder of 2 pi would differ from the plain one.
    entity->SetAngle(2.0 * std::numbers::pi);
    EXPECT_EQ(Drawn(entity, 300, 300), plain);
    entity->SetAngle(-4.0 * std::numbers::pi);
    EXPECT_EQ(Drawn(entity, 300, 300), plain);
    // A quarter turn of the square frame: its corners turned with it.
    entity->SetAngle(std::numbers::pi / 2.0);
    const CPoint3D turned[4] = { { 300, 0, 0 }, { 300, 300, 0 }, { 0, 300, 0 }, { 0, 0, 0 } };
    entity->SetPoints(turned, 4, 0);
    const QImage quarter = Drawn(entity, 300, 300);
    EXPECT_NE(quarter, plain);
    // The blue polyPolygon's hole, at the right of the plain frame, turns
    // to the bottom.
    EXPECT_EQ(plain.pixel(217, 110 * 300 / 300), kWhite);
    EXPECT_EQ(plain.pixel(217, 20), qRgb(0, 0, 0xD0));
    // The turn takes (x, y) to (300 - y, x): the hole's point (217, 110) lands on (190, 217), and
    // the blue point (217, 20) on (280, 217).
    EXPECT_EQ(quarter.pixel(190, 217), kWhite);
    EXPECT_EQ(quarter.pixel(280, 217), qRgb(0, 0, 0xD0));
}

TEST_F(MetafileItems, AnEnhancedMetafileExplodesIntoFilledPolygonsAndACookieCut)
{
    test_support::EmfBuilder e;
    e.Pen(1, 5, 0, 0); // null pen
    e.Pen(2, 0, 1, 0x00FF00);
    e.Brush(3, 0, 0x0000D0);
    e.Brush(4, 2, 0xD00000, 3); // hatched
    e.Select(1);
    e.Select(3);
    e.Poly(3, { { 10, 10 }, { 100, 10 }, { 50, 90 } });
    e.Select(2);
    e.Select(4);
    e.PolyPolygon({ { { 200, 0 }, { 400, 0 }, { 400, 200 }, { 200, 200 } },
        { { 240, 60 }, { 240, 160 }, { 340, 160 }, { 340, 60 } },
        { { 200, 220 }, { 400, 220 }, { 300, 300 } } });
    e.Poly(4, { { 10, 250 }, { 150, 280 } }, false);
    // Curves and text make nothing.
    e.Ellipse(20, 120, 120, 200);
    test_support::Bytes text;
    for (const std::int64_t d : { 0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0 })
        test_support::Put32(text, d);
    test_support::Put32(text, 0x00420041);
    e.Raw(84, text);
    const std::string emf = Write("explode.emf", e.Metafile(400, 300));
    CDrawItemEntity* entity = Place(emf);
    ASSERT_NE(entity, nullptr);
    // Taken after Place has made its own entity, so that numbers from here on belong to what
    // Explode adds.
    const int before = doc.GetNextEntityID();
    auto* item = dynamic_cast<CEnhMetaItem*>(entity->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Explode(entity, view.handle()), 1);

    // Collected by ascending number, which is the order of creation. The group comes before its
    // parts, so the parts are made[2] to made[4] and the polyline is made[5].
    std::vector<CEntity*> made;
    for (int id = before; id < doc.GetNextEntityID(); ++id)
        if (CEntity* entity = doc.GetEntity(id))
            made.push_back(entity);
    // The polygon, the group and its three parts, the polyline.
    ASSERT_EQ(made.size(), 6u);
    auto* polygon = dynamic_cast<CDrawEntity*>(made[0]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetTypeCode(), kLineType);
    // Three corners and the first one repeated to close the outline.
    EXPECT_EQ(polygon->GetPointCount(), 4);
    EXPECT_EQ(polygon->GetLineType(), 99);
    EXPECT_EQ(polygon->GetFillKind(), 1);
    EXPECT_EQ(polygon->GetFillColor(0), COLORREF(0x0000D0));
    EXPECT_EQ(polygon->GetText(), CString("WIN_SOLID"));
    const CPoint3D* p = polygon->GetPointStorage();
    // Within one unit, because the points pass through the metafile's mapping to the frame. The
    // closing point below must equal the first exactly.
    EXPECT_NEAR(p[1].x, 100, 1);
    EXPECT_NEAR(p[1].y, 10, 1);
    EXPECT_EQ(p[3].x, p[0].x);
    EXPECT_EQ(p[3].y, p[0].y);

    auto* group = dynamic_cast<CGroup*>(made[1]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCookieCut(), 1);
    EXPECT_EQ(group->GetOwnsMembers(), 1);
    ASSERT_EQ(group->GetMemberIDs().size(), 3u);
    // The first ring has a role of its own, and the hole and the separate triangle share the
    // other.
    const BYTE roles[3] = { 98, 99, 99 };
    for (int i = 0; i < 3; ++i) {
        auto* part
            = dynamic_cast<CDrawEntity*>(doc.GetEntity(group->GetMemberIDs()[std::size_t(i)]));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetFillKind(), roles[i]) << i;
        EXPECT_EQ(part->GetOwnerID(), group->GetID()) << i;
        EXPECT_EQ(part->GetColor(), COLORREF(0x00FF00)) << i;
        EXPECT_EQ(part->GetFillColor(0), COLORREF(0xD00000)) << i;
        EXPECT_EQ(part->GetText(), CString("WIN_BKDIAGONAL")) << i;
        // The two squares have 4 + 1 points and the triangle 3 + 1, the extra one closing the
        // ring.
        EXPECT_EQ(part->GetPointCount(), i == 2 ? 4 : 5) << i;
    }
    // The parts belong to the group alone. If the root group listed them too, they would be
    // members twice over.
    const std::vector<int>& root = doc.GetRootGroup()->GetMemberIDs();
    for (const int id : group->GetMemberIDs())
        EXPECT_EQ(std::count(root.begin(), root.end(), id), 0) << id;

    auto* polyline = dynamic_cast<CDrawEntity*>(made[5]);
    ASSERT_NE(polyline, nullptr);
    // The line stays open with its two points and gets no fill, although the hatched brush is
    // still selected when it is recorded.
    EXPECT_EQ(polyline->GetPointCount(), 2);
    EXPECT_EQ(polyline->GetFillKind(), 0);
    EXPECT_EQ(polyline->GetColor(), COLORREF(0x00FF00));
    // The metafile entity is as it was.
    EXPECT_EQ(entity->GetItem(), item);
}

// Besides the text and the ellipse, a rectangle record is in the file, and it makes no entity
// either.
TEST_F(MetafileItems, TextAndCurvesExplodeIntoNothing)
{
    test_support::EmfBuilder e;
    e.Brush(1, 0, 0x0000D0);
    e.Select(1);
    e.Ellipse(20, 20, 120, 100);
    e.Rectangle(150, 20, 250, 100);
    test_support::Bytes text;
    for (const std::int64_t d : { 0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0 })
        test_support::Put32(text, d);
    test_support::Put32(text, 0x00420041);
    e.Raw(84, text);
    const std::string emf = Write("text.emf", e.Metafile(400, 300));
    CDrawItemEntity* entity = Place(emf);
    ASSERT_NE(entity, nullptr);
    const int before = doc.GetNextEntityID();
    // Finding nothing to convert still counts as success. The unchanged next number below shows
    // that no entity was made, not even one erased again.
    EXPECT_EQ(dynamic_cast<CEnhMetaItem*>(entity->GetItem())->Explode(entity, view.handle()), 1);
    EXPECT_EQ(doc.GetNextEntityID(), before);
}

TEST_F(MetafileItems, PrintedPagesAndExportedMetafilesShowThePlayedPicture)
{
    const std::string wmf = Write("q.wmf", Quarters().Placeable(0, 0, 400, 300));
    // 1600 x 1200 dots from (800, 800) of the printable area.
    auto* item = new CEnhMetaItem(CString(wmf.c_str()), &doc, CEnhMetaItem::kWindows);
    // Built by hand and not with Place, because Place puts the frame's first corner at the origin
    // and this one starts at (800, 800).
    ASSERT_EQ(item->CreateContents(), 1);
    const CPoint3D corners[4]
        = { { 800, 800, 0 }, { 2400, 800, 0 }, { 2400, 2000, 0 }, { 800, 2000, 0 } };
    auto* entity = new CDrawItemEntity(&doc, doc.GetRootGroup(), item, corners, 4);
    constexpr int kOffset = 118; // 5 mm of unprintable border, in dots
    // The preview has one pixel for four printer dots in both directions, which is why the lookup
    // below divides by 4. It starts black so that the white found outside the picture must have
    // been painted as paper.
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(Qt::black);
    {
        CDC dc;
        ASSERT_TRUE(dc.CreatePreviewDC(PrintSetup(), &page));
        ASSERT_GT(dc.StartDoc("Metafile"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        EXPECT_EQ(item->Draw(entity, &dc, view.handle()), 1);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    // Takes dots of the printable area and adds the border before scaling: 880 gives (880 + 118) /
    // 4 = 249. The frame is four times the metafile's size, so dot 880 is metafile point (880 -
    // 800) / 4 = 20, well inside a quarter.
    auto at = [&](int x, int y) { return page.pixel((x + kOffset) / 4, (y + kOffset) / 4); };
    EXPECT_EQ(at(880, 880), qRgb(0xC8, 0, 0));
    EXPECT_EQ(at(2320, 880), qRgb(0, 0, 0xD2));
    EXPECT_EQ(at(880, 1920), qRgb(0, 0xA0, 0));
    EXPECT_EQ(at(2320, 1920), qRgb(0xF0, 0xC8, 0));
    EXPECT_EQ(at(1200, 1100), qRgb(0, 0, 0)); // the triangle
    EXPECT_EQ(at(600, 600), kWhite);

    // Exported as an enhanced metafile and played back by the player.
    std::string exported;
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateEnhMetafile(CString(Path("out.emf").c_str()), CSize(3200, 2800), 600));
        EXPECT_EQ(item->Draw(entity, &dc, view.handle()), 1);
        // Closing the metafile hands its bytes to the string, so they can be played after this
        // device context is gone.
        ASSERT_TRUE(dc.CloseEnhMetafile(exported));
    }
    CMetafile back;
    ASSERT_TRUE(
        back.SetEnhancedBits(reinterpret_cast<const BYTE*>(exported.data()), exported.size()));
    QImage picture(320, 280, QImage::Format_RGB32);
    picture.fill(kWhite);
    CDC dc;
    dc.AttachImage(&picture);
    // The recording of 3200 x 2800 units is played at a tenth of its size, so the checks below
    // look at the same five places as on the page: 880 becomes 88 and 2320 becomes 232.
    ASSERT_TRUE(back.Play(&dc, RECT { 0, 0, 320, 280 }));
    EXPECT_EQ(picture.pixel(88, 88), qRgb(0xC8, 0, 0));
    EXPECT_EQ(picture.pixel(232, 88), qRgb(0, 0, 0xD2));
    EXPECT_EQ(picture.pixel(88, 192), qRgb(0, 0xA0, 0));
    EXPECT_EQ(picture.pixel(232, 192), qRgb(0xF0, 0xC8, 0));
    EXPECT_EQ(picture.pixel(120, 110), qRgb(0, 0, 0));
}

TEST_F(MetafileItems, ACopyForTheClipboardShowsTheSameVisiblePartAsTheScreen)
{
    const std::string wmf = Write("quarters.wmf", Quarters().Placeable(0, 0, 400, 300));
    CDrawItemEntity* entity = Place(wmf, 300, 225);
    ASSERT_NE(entity, nullptr);
    struct Case {
        const char* name;
        bool crop;
    };
    // The order matters: the crop is set on the one entity and not taken back, so the uncropped
    // case has to come first.
    for (const Case c : { Case { "uncropped", false }, Case { "cropped", true } }) {
        if (c.crop) {
            entity->GetItem()->m_sizeExtent = CSize(400, 300);
            entity->m_fCropLeft = 0.0f;
            entity->m_fCropRight = 1.0f;
            entity->m_fCropTop = 0.0f;
            entity->m_fCropBottom = 1.0f;
            entity->m_rcCropMargins = CRect(100, 0, 0, 75);
        }
        const QImage screen = Drawn(entity, 300, 225);
        // The copy for the clipboard or a metafile export: a picture played
        // apart and stretched into place.
        doc.SetEmbeddedDrawing(1);
        const QImage copied = Drawn(entity, 300, 225);
        // Put back before the next drawing, because the following round needs an ordinary screen
        // picture to compare with.
        doc.SetEmbeddedDrawing(0);
        // The stretched copy may differ slightly along edges, so the whole picture is compared by
        // overlap. Four points in flat colour near the corners must match exactly.
        EXPECT_GE(test_support::InkOverlap(screen, copied), 0.97) << c.name;
        for (const QPoint at :
            { QPoint(20, 20), QPoint(280, 20), QPoint(20, 200), QPoint(280, 200) })
            EXPECT_EQ(copied.pixel(at), screen.pixel(at))
                << c.name << " " << at.x() << "," << at.y();
        // Recorded into a metafile that way, the item is one picture, not
        // its figures.
        std::string recorded;
        {
            CDC dc;
            ASSERT_TRUE(
                dc.CreateEnhMetafile(CString(Path("copy.emf").c_str()), CSize(300, 225), 96));
            doc.SetEmbeddedDrawing(1);
            entity->GetItem()->Draw(entity, &dc, view.handle());
            doc.SetEmbeddedDrawing(0);
            ASSERT_TRUE(dc.CloseEnhMetafile(recorded));
        }
        int pictures = 0, figures = 0;
        // A comparison adds 1 when the record's type is in the list and 0 otherwise. Returning
        // true keeps the walk going to the last record, so a figure recorded after the picture is
        // counted too.
        metafile::WalkEmfRecords(recorded, [&](DWORD type, const metafile::Bytes&) {
            pictures += type == 76 || type == 77 || type == 81;
            figures += type == 3 || type == 86 || type == 43 || type == 8 || type == 91;
            return true;
        });
        EXPECT_GE(pictures, 1) << c.name;
        EXPECT_EQ(figures, 0) << c.name;
    }
}

} // namespace
