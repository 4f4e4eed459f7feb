// Picture items and the drawing file's item storages: the inserted file's
// bytes become "DrawItem <n>/Contents" (checked with olefile), come back on
// loading, travel in flat form with a new number and storage, are shared by
// an undo clone, and every fault of the storage fails the load or the save
// without leaving a half-made item or a file without the picture.
#include "../support/qt_environment.h"
#include "../support/test_view_port.h"

#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "items/draw_item_entity.h"
#include "items/picture_item.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "raster/pics.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const bool kQt = test_support::RegisterQtEnvironment();

QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 40) % 256, (y * 60) % 256, x < width / 2 ? 30 : 220));
    return image;
}

std::vector<BYTE> FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::size_t ItemCount(const CKrdDoc& doc)
{
    std::size_t count = 0;
    for (std::size_t position = doc.GetFirstDrawItemPosition(); position != 0;) {
        doc.GetNextDrawItem(position);
        ++count;
    }
    return count;
}

// Runs python3 with olefile on the file: its output, or "skip" without it.
std::string Ole(const std::string& script, const std::string& path)
{
    const std::string command = "/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO("
                                "sys.argv[1]); "
        + script + "\" " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "skip";
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = pclose(pipe);
    if (out.find("No module named") != std::string::npos)
        return "skip";
    return status == 0 ? out : "failed: " + out;
}

class PictureItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kQt);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(doc.OnNewDocument());
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    std::string Save(const QImage& image, const char* name, const char* format) const
    {
        const std::string path = Path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << name;
        return path;
    }
    // A picture item of the file placed over (0, 0)-(w, -h) in world units.
    CDrawItemEntity* Place(CKrdDoc& in, const std::string& path, double w = 40, double h = 30)
    {
        auto* item = new CPictureItem(CString(path.c_str()), &in);
        if (item->CreateContents() != 1) {
            delete item;
            return nullptr;
        }
        const CPoint3D corners[4] = { { 0, 0, 0 }, { w, 0, 0 }, { w, -h, 0 }, { 0, -h, 0 } };
        return new CDrawItemEntity(&in, in.GetRootGroup(), item, corners, 4);
    }
    static CPictureItem* ItemOf(CKrdDoc& in, int index)
    {
        int seen = 0;
        for (std::size_t position = in.GetFirstDrawItemPosition(); position != 0;)
            if (auto* item = dynamic_cast<CPictureItem*>(in.GetNextDrawItem(position)))
                if (seen++ == index)
                    return item;
        return nullptr;
    }
    QTemporaryDir dir;
    CKrdDoc doc;
};

TEST_F(PictureItems, StoreTheInsertedFileAndReadItBack)
{
    const QImage picture = Pattern(23, 17);
    struct Source {
        const char* name;
        QImage image;
        const char* format;
    };
    QImage sixteen = picture.convertToFormat(QImage::Format_Indexed8);
    const Source sources[] = {
        { "p.png", picture, "PNG" },
        { "p.jpg", picture, "JPEG" },
        { "p1.bmp", picture.convertToFormat(QImage::Format_Mono), "BMP" },
        { "p4.bmp",
            picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                .convertToFormat(QImage::Format_Indexed8),
            "BMP" },
        { "p8.bmp", sixteen, "BMP" },
        { "p24.bmp", picture.convertToFormat(QImage::Format_RGB888), "BMP" },
    };
    std::vector<std::string> paths;
    for (const Source& source : sources) {
        paths.push_back(Save(source.image, source.name, source.format));
        ASSERT_NE(Place(doc, paths.back()), nullptr) << source.name;
    }
    const std::string file = Path("pictures.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(file.c_str()));

    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string name = "DrawItem " + std::to_string(i + 1) + "/Contents";
        std::vector<BYTE> stored;
        ASSERT_TRUE(reader.ReadStream(name.c_str(), stored)) << name;
        EXPECT_EQ(stored, FileBytes(paths[i])) << name;
    }
    const std::string ole
        = Ole("print(f.exists('DrawItem 1'), f.get_type('DrawItem 1')==1, "
              "f.openstream('DrawItem 1/Contents').read()==open(sys.argv[2],'rb')."
              "read())",
            file + " " + paths[0]);
    if (ole != "skip") {
        EXPECT_EQ(ole, "True True True\n");
    }

    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnNewDocument());
    ASSERT_TRUE(reopened.LoadDrawingFile(file.c_str()));
    ASSERT_EQ(ItemCount(reopened), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        CPictureItem* item = ItemOf(reopened, int(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemNumber(), DWORD(i + 1));
        ASSERT_NE(item->GetPicture(), nullptr) << paths[i];
        EXPECT_EQ(item->GetPicture()->image.convertToFormat(QImage::Format_RGB32),
            QImage(QString::fromStdString(paths[i])).convertToFormat(QImage::Format_RGB32))
            << paths[i];
        EXPECT_EQ(*item->GetContents(), FileBytes(paths[i]));
    }
    // Saved again (the same storages, now from the loaded items).
    const std::string again = Path("again.tsy");
    ASSERT_TRUE(reopened.SaveDrawingFile(again.c_str()));
    CCompoundFileReader second;
    ASSERT_TRUE(second.Open(again.c_str()));
    std::vector<BYTE> stored;
    ASSERT_TRUE(second.ReadStream("DrawItem 6/Contents", stored));
    EXPECT_EQ(stored, FileBytes(paths[5]));
}

TEST_F(PictureItems, AFileThatIsNoPictureMakesNoItem)
{
    const std::string text = Path("notes.png");
    QFile file(QString::fromStdString(text));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();
    EXPECT_EQ(Place(doc, text), nullptr);
    EXPECT_EQ(ItemCount(doc), 0u);
}

TEST_F(PictureItems, AFlatCopyGetsItsOwnNumberAndStorage)
{
    const std::string path = Save(Pattern(8, 8), "p.png", "PNG");
    CDrawItemEntity* entity = Place(doc, path);
    ASSERT_NE(entity, nullptr);
    CDrawItem* original = entity->GetItem();
    ASSERT_EQ(entity->CopyItem(), 1);
    CDrawItem* copy = entity->GetItem();
    ASSERT_NE(copy, original);
    EXPECT_NE(copy->GetItemNumber(), original->GetItemNumber());
    EXPECT_NE(copy->GetStorage(), original->GetStorage());
    ASSERT_NE(copy->GetContents(), nullptr);
    EXPECT_EQ(*copy->GetContents(), FileBytes(path));
    ASSERT_NE(static_cast<CPictureItem*>(copy)->GetPicture(), nullptr);
}

TEST_F(PictureItems, AFlatSizeIsBoundedByTheBytesThatFollow)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = &doc;
        ar.WriteClass(RUNTIME_CLASS(CPictureItem));
        ar << UINT(CDrawItem::kRecordMarker) << UINT(1) << WORD(3);
        ar << UINT(0x7FFFFFF0); // announced, never sent
        const char few[16] = {};
        ar.Write(few, sizeof few);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    load.m_pDocument = &doc;
    EXPECT_THROW(load.ReadObject(RUNTIME_CLASS(CDrawItem)), CArchiveException);
    EXPECT_EQ(ItemCount(doc), 0u);
}

TEST_F(PictureItems, ACloneSharesTheStorageAndOutlivesNothing)
{
    const std::string path = Save(Pattern(8, 8), "p.png", "PNG");
    CDrawItemEntity* entity = Place(doc, path);
    ASSERT_NE(entity, nullptr);
    auto* original = static_cast<CPictureItem*>(entity->GetItem());
    CDrawItem* clone = original->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetStorage(), original->GetStorage());
    EXPECT_EQ(clone->GetItemNumber(), original->GetItemNumber());
    // Both listed: the shared storage is written once.
    const std::string both = Path("both.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(both.c_str()));
    // Deleting the clone leaves the original's content whole.
    clone->Delete(TRUE);
    ASSERT_NE(original->GetContents(), nullptr);
    EXPECT_EQ(*original->GetContents(), FileBytes(path));
    const std::string file = Path("after.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(file.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
    std::vector<BYTE> stored;
    ASSERT_TRUE(reader.ReadStream("DrawItem 1/Contents", stored));
    EXPECT_EQ(stored, FileBytes(path));
}

TEST_F(PictureItems, AnItemWithoutItsContentFailsTheSave)
{
    const std::string path = Save(Pattern(8, 8), "p.png", "PNG");
    const std::string file = Path("kept.tsy");
    ASSERT_NE(Place(doc, path), nullptr);
    ASSERT_TRUE(doc.SaveDrawingFile(file.c_str()));
    const std::vector<BYTE> before = FileBytes(file);
    ItemOf(doc, 0)->ShareStorage(nullptr);
    EXPECT_FALSE(doc.SaveDrawingFile(file.c_str()));
    EXPECT_EQ(FileBytes(file), before);
}

TEST_F(PictureItems, AMissingContentsFailsTheLoadAndLeavesNoItem)
{
    const std::string path = Save(Pattern(8, 8), "p.png", "PNG");
    ASSERT_NE(Place(doc, path), nullptr);
    const std::string good = Path("good.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(good.c_str()));
    // The same drawing with the item's stream under another name, and with
    // the item's storage missing.
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(good.c_str()));
    struct Damage {
        const char* name;
        const char* replacement; // the item's stream's new path, or null
    };
    const Damage damages[] = { { "renamed.tsy", "DrawItem 1/Other" }, { "missing.tsy", nullptr } };
    for (const Damage& damage : damages) {
        CCompoundFileWriter writer;
        ASSERT_TRUE(writer.Create(Path(damage.name).c_str()));
        for (const CString& child : reader.ListChildren()) {
            std::vector<BYTE> data;
            if (reader.HasStream(child)) {
                ASSERT_TRUE(reader.ReadStream(child, data));
                ASSERT_TRUE(writer.AddStream(child, data));
            }
        }
        if (damage.replacement) {
            ASSERT_TRUE(writer.AddStream(damage.replacement, FileBytes(path)));
        }
        ASSERT_TRUE(writer.Commit());
        CKrdDoc damaged;
        ASSERT_TRUE(damaged.OnNewDocument());
        EXPECT_FALSE(damaged.LoadDrawingFile(Path(damage.name).c_str())) << damage.name;
        EXPECT_EQ(ItemCount(damaged), 0u) << damage.name;
    }
}

TEST_F(PictureItems, ACropShowsThePartInsideTheMargins)
{
    // Quadrants of 40 x 30: red top left, blue top right, green bottom
    // left, yellow bottom right; the frame covers it at 1:1.
    QImage quadrants(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            quadrants.setPixel(x, y,
                x < 20 ? (y < 15 ? qRgb(200, 0, 0) : qRgb(0, 160, 0))
                       : (y < 15 ? qRgb(0, 0, 210) : qRgb(240, 200, 0)));
    const std::string path = Save(quadrants, "q.png", "PNG");
    auto* item = new CPictureItem(CString(path.c_str()), &doc);
    ASSERT_EQ(item->CreateContents(), 1);
    const CPoint3D corners[4] = { { 0, 0, 0 }, { 40, 0, 0 }, { 40, 30, 0 }, { 0, 30, 0 } };
    auto* entity = new CDrawItemEntity(&doc, doc.GetRootGroup(), item, corners, 4);
    TestViewPort view;
    struct Case {
        const char* name;
        float left, right, top, bottom;
        CRect margins;
        QPoint at;
        QRgb expected;
    };
    const QRgb white = qRgb(255, 255, 255);
    const Case cases[] = {
        { "uncut", 0, 1, 0, 1, CRect(0, 0, 0, 0), QPoint(30, 5), qRgb(0, 0, 210) },
        // The right half cut away: the left half fills the frame.
        { "right_half_cut", 0, 1, 0, 1, CRect(0, 0, 20, 0), QPoint(30, 5), qRgb(200, 0, 0) },
        { "bottom_half_cut", 0, 1, 0, 1, CRect(0, 0, 0, 15), QPoint(30, 25), qRgb(0, 0, 210) },
        // Blank frame right of the picture.
        { "frame_wider", 0, 0.5f, 0, 1, CRect(0, 0, 0, 0), QPoint(30, 5), white },
        { "frame_wider_inside", 0, 0.5f, 0, 1, CRect(0, 0, 0, 0), QPoint(15, 5), qRgb(0, 0, 210) },
        // Margins that leave nothing: one column of the picture.
        { "all_cut", 0, 1, 0, 1, CRect(40, 0, 0, 0), QPoint(30, 5), white },
        { "no_visible_width", 0.5f, 0.5f, 0, 1, CRect(0, 0, 0, 0), QPoint(20, 5), white },
    };
    for (const Case& c : cases) {
        entity->m_fCropLeft = c.left;
        entity->m_fCropRight = c.right;
        entity->m_fCropTop = c.top;
        entity->m_fCropBottom = c.bottom;
        entity->m_rcCropMargins = c.margins;
        QImage canvas(40, 30, QImage::Format_RGB32);
        canvas.fill(white);
        CDC dc;
        dc.AttachImage(&canvas);
        item->Draw(entity, &dc, view.handle());
        EXPECT_EQ(canvas.pixel(c.at), c.expected) << c.name;
    }
}

} // namespace

// An inserted PNG with transparent pixels read back from the drawing: only
// wholly transparent pixels of one colour that no opaque pixel has make a
// transparent colour; anything else keeps every pixel as it was.
TEST(PictureItemTransparency, ATransparentColourComesBackOnlyWhereItIsExact)
{
    ASSERT_TRUE(kQt);
    struct Case {
        const char* name;
        QRgb hole; // the transparent pixels (alpha 0 or not)
        QRgb other; // an opaque pixel
        bool keyed;
    };
    const Case cases[] = {
        { "one colour, transparent", qRgba(0, 0, 210, 0), qRgb(200, 0, 0), true },
        { "the colour also opaque", qRgba(200, 0, 0, 0), qRgb(200, 0, 0), false },
        { "half transparent", qRgba(0, 0, 210, 128), qRgb(200, 0, 0), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QImage image(6, 4, QImage::Format_ARGB32);
        image.fill(qRgb(0, 160, 0));
        image.setPixel(1, 1, c.hole);
        image.setPixel(4, 2, c.hole);
        image.setPixel(3, 3, c.other);
        const QString path = dir.filePath("holes.png");
        ASSERT_TRUE(image.save(path, "PNG"));
        CKrdDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        auto* item = new CPictureItem(CString(path.toUtf8().constData()), &doc);
        ASSERT_EQ(item->CreateContents(), 1);
        ASSERT_TRUE(item->ReloadPicture());
        const CPicture* picture = item->GetPicture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(bool(picture->transparent), c.keyed);
        if (c.keyed) {
            EXPECT_EQ(picture->transparentColor, RGB(0, 0, 210));
            EXPECT_EQ(picture->image.pixel(1, 1), qRgb(0, 0, 210));
            EXPECT_EQ(picture->image.pixel(3, 3), qRgb(200, 0, 0));
        } else {
            EXPECT_EQ(picture->image.pixel(1, 1), c.hole);
            EXPECT_EQ(picture->image.pixel(3, 3), c.other);
        }
    }
}

// Cropping a 40 x 30 picture shown at one pixel a pixel by moving the
// frame's right edge: a quarter in cuts a quarter of the picture's width
// (the right fraction stays 1); back out to where it was brings the whole
// picture back; further out leaves blank frame (the fraction moves in, no
// margin). Each step starts from the state the one before left.
TEST_F(PictureItems, TheRightEdgeCutsAndThenLeavesBlankFrame)
{
    const std::string path = Save(QImage(40, 30, QImage::Format_RGB32), "c.png", "PNG");
    CDrawItemEntity* entity = Place(doc, path);
    ASSERT_NE(entity, nullptr);
    ASSERT_FALSE(entity->HasCrop());
    struct Step {
        const char* name;
        double scale; // of x about the left edge, from the frame before
        int rightMargin;
        float right;
    };
    const Step steps[] = {
        { "a quarter in", 0.75, 10, 1.0f },
        { "back out", 1.0 / 0.75, 0, 1.0f },
        { "half again out", 1.5, 0, 40.0f / 60.0f },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        CMatrix4 scale;
        scale.SetIdentity();
        scale.SetScale(s.scale, 1.0, 1.0);
        entity->TransformAndCrop(TRUE, scale, 1);
        ASSERT_TRUE(entity->HasCrop());
        EXPECT_EQ(entity->m_rcCropMargins, CRect(0, 0, s.rightMargin, 0));
        EXPECT_NEAR(entity->m_fCropRight, s.right, 1e-3);
        EXPECT_FLOAT_EQ(entity->m_fCropLeft, 0.0f);
        EXPECT_FLOAT_EQ(entity->m_fCropTop, 0.0f);
        EXPECT_FLOAT_EQ(entity->m_fCropBottom, 1.0f);
    }
    // Without the crop flag the frame scales with what it shows.
    CMatrix4 scale;
    scale.SetIdentity();
    scale.SetScale(0.5, 1.0, 1.0);
    entity->TransformAndCrop(FALSE, scale, 1);
    EXPECT_EQ(entity->m_rcCropMargins, CRect(0, 0, 0, 0));
    EXPECT_NEAR(entity->m_fCropRight, 40.0f / 60.0f, 1e-3);
}
