// Shaded faces: creation through the document, the image cache (its block
// size, reuse after a translation, the refusal of a block too large), the
// renderer that fills it, wireframe drawing, copies and the archive part.
#include "archive_bytes.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/shade_entity.h"
#include "geometry/matrix4.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/dib.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"

#include "../support/test_view_port.h"

#include <QImage>

#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

const Points kSquare
    = { { 10, 10, 0 }, { 40, 10, 0 }, { 40, 30, 0 }, { 10, 30, 0 }, { 10, 10, 0 } };
const double kUp[3] = { 0.0, 0.0, 1.0 };

CShadeEntity* AddFace(CKrdDoc& doc, const Points& points, CGroup* owner = nullptr, BYTE fill = 0)
{
    CDrawEntity params;
    params.SetPointCount(short(points.size()));
    params.SetColor(RGB(0, 0, 255));
    params.SetFillKind(fill);
    const int id = doc.GetNextEntityID();
    EXPECT_EQ(doc.AddShadeEntity(&params, points.data(), owner, kUp), 1);
    return dynamic_cast<CShadeEntity*>(doc.GetEntity(id));
}

// A shaded entity standing for a solid: its screen rectangle is that of
// its member line.
CShadeEntity* AddSolid(CKrdDoc& doc, const Points& line)
{
    CShadeEntity* solid = AddFace(doc, {});
    solid->SetTypeCode(32);
    CDrawEntity params;
    params.SetTypeCode(1);
    params.SetColor(RGB(0, 0, 0));
    EXPECT_EQ(doc.AddLineToGroup(&params, line.data(), int(line.size()), solid), 1);
    solid->RecalcExtents(1, 0);
    return solid;
}

BITMAPINFOHEADER HeaderOf(CShadeEntity& entity)
{
    BITMAPINFOHEADER header;
    std::memcpy(&header, entity.GetImageBlock(), sizeof header);
    return header;
}

class RecordingFrame : public CFrameContext {
public:
    void ShowPrompt(WORD, const char* text) override { prompts.push_back(text ? text : ""); }
    std::vector<std::string> prompts;
};

// A renderer that paints the test's picture into the cache: a red block
// inside a white border, then blits it the way the real one does.
struct RenderLog {
    int renders = 0;
    int prepares = 0;
    int releases = 0;
    int prepareAnswer = 1;
};
RenderLog g_render;

int PrepareDepthBuffer(CKrdDoc& document, CViewPort*)
{
    ++g_render.prepares;
    if (g_render.prepareAnswer)
        document.SetDepthBufferValid(TRUE);
    return g_render.prepareAnswer;
}

int RenderEntity(CDC* dc, CViewPort* view, CKrdDoc& document, int id, int, int)
{
    ++g_render.renders;
    auto* entity = dynamic_cast<CShadeEntity*>(document.GetEntity(id));
    CRect rect;
    entity->GetScreenRect(&rect, view, 0);
    // The picture holds every pixel of the rectangle, its edges included.
    rect.right += 1;
    rect.bottom += 1;
    if (!entity->AllocImageBuffer(rect))
        return 0;
    const int w = rect.Width();
    const int h = rect.Height();
    const std::size_t row = DibRowBytes(w, 24);
    BYTE* bits = entity->LockImageBits();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            BYTE* pixel = bits + std::size_t(y) * row + std::size_t(x) * 3;
            pixel[0] = border ? 255 : 0; // blue
            pixel[1] = border ? 255 : 0; // green
            pixel[2] = 255; // red
        }
    }
    return entity->DrawCachedImage(dc, view);
}

void ReleaseDepthBuffers(CKrdDoc&)
{
    ++g_render.releases;
}

const ShadeRenderer kTestRenderer { nullptr, PrepareDepthBuffer, RenderEntity,
    ReleaseDepthBuffers };

class ShadeDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_render = RenderLog {};
        previous = SetShadeRenderer(&kTestRenderer);
        doc.AddView(&view);
        doc.SetActiveView(&view);
        image.fill(Qt::green);
        dc.AttachImage(&image);
    }
    void TearDown() override
    {
        dc.DetachImage();
        SetShadeRenderer(previous);
    }

    const ShadeRenderer* previous = nullptr;
    CKrdDoc doc;
    TestViewPort view;
    QImage image { 200, 120, QImage::Format_RGB32 };
    CDC dc;
};

} // namespace

// Rows of a 24-bit image are padded to 4 bytes and the block holds the
// header and two images: 10 x 5 is 40 + 32 x 5 x 2. Sizes that wrap round
// in 32 bits are refused in full.
TEST(ShadeImageCache, BlockSizes)
{
    struct Case {
        int width;
        int height;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        { 10, 5, 360 },
        { 10, -5, 360 },
        { -10, 5, 360 },
        { 1, 1, 48 },
        { 0, 0, 40 },
        // 90,000-byte rows: 5.4e9 bytes, 1.1e9 once wrapped to 32 bits.
        { 30000, 30000, 0 },
        { 100000, 100000, 0 },
        { INT_MIN, 1, 0 },
        { 1, INT_MIN, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(ImageBlockBytes(c.width, c.height), c.bytes);
    }
}

// A block of the rectangle's size stays, only the rectangle moves; another
// size makes a new block with a fresh header.
TEST(ShadeImageCache, AllocKeepsABlockOfTheSameSize)
{
    CKrdDoc doc;
    CShadeEntity* face = AddFace(doc, kSquare);
    EXPECT_FALSE(face->HasShadeBitmap());
    EXPECT_EQ(face->LockImageBits(), nullptr);
    ASSERT_EQ(face->AllocImageBuffer(CRect(100, 200, 110, 205)), 1);
    EXPECT_EQ(face->GetImageBlockSize(), 360u);
    const BITMAPINFOHEADER header = HeaderOf(*face);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 10);
    EXPECT_EQ(header.biHeight, 5);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, 0u);
    BYTE* bits = face->LockImageBits();
    EXPECT_EQ(bits, face->GetImageBlock() + 40);
    for (std::size_t i = 0; i < 320; ++i)
        ASSERT_EQ(bits[i], 0) << i;
    bits[0] = 77;

    ASSERT_EQ(face->AllocImageBuffer(CRect(-5, 3, 5, 8)), 1);
    EXPECT_EQ(face->LockImageBits(), bits);
    EXPECT_EQ(bits[0], 77);
    EXPECT_EQ(face->GetImageRect(), CRect(-5, 3, 5, 8));
    EXPECT_TRUE(face->HasImageOfSize(10, 5));
    EXPECT_FALSE(face->HasImageOfSize(5, 10));

    ASSERT_EQ(face->AllocImageBuffer(CRect(0, 0, 4, 3)), 1);
    EXPECT_EQ(face->GetImageBlockSize(), 40u + 12 * 3 * 2);
    EXPECT_EQ(face->LockImageBits()[0], 0);
    EXPECT_TRUE(face->HasImageOfSize(4, 3));
    face->FreeShadeBitmap();
    EXPECT_FALSE(face->HasShadeBitmap());
}

// The renderer asks for the block inside a paint: a block too large is
// refused with a beep and the prompt line, never a message box, and the
// cache is left empty.
TEST(ShadeImageCache, TooLargeIsRefusedWithoutAMessageBox)
{
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = SetMessageHandler(&messages);
    RecordingFrame frame;
    SetFrameContext(&frame);
    CKrdDoc doc;
    CShadeEntity* face = AddFace(doc, kSquare);
    ASSERT_EQ(face->AllocImageBuffer(CRect(0, 0, 10, 5)), 1);
    EXPECT_EQ(face->AllocImageBuffer(CRect(0, 0, 30000, 30000)), 0);
    EXPECT_FALSE(face->HasShadeBitmap());
    EXPECT_EQ(face->LockImageBits(), nullptr);
    EXPECT_FALSE(face->HasImageOfSize(30000, 30000));
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(messages.beeps().size(), 1u);
    EXPECT_EQ(frame.prompts, std::vector<std::string> { "Not Enough memory for Bitmap-Buffer" });
    SetFrameContext(nullptr);
    SetMessageHandler(previousHandler);
}

// The first paint renders; the next ones, and one after a translation,
// blit the cached picture (white showing what lies below) without
// rendering. A new device size renders anew.
TEST_F(ShadeDraw, TranslationReusesTheCachedImage)
{
    CShadeEntity* solid = AddSolid(doc, { { 20, 20, 0 }, { 60, 50, 0 } });
    solid->SetFillKind(1);
    CRect rect;
    solid->GetScreenRect(&rect, &view, 0);
    ASSERT_FALSE(rect.IsRectEmpty());
    solid->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(g_render.renders, 1);
    ASSERT_TRUE(solid->HasImageOfSize(rect.Width() + 1, rect.Height() + 1));
    const QPoint inside(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    EXPECT_EQ(image.pixel(inside), qRgb(255, 0, 0));
    // The white border is transparent.
    EXPECT_EQ(image.pixel(rect.left, rect.top), qRgb(0, 255, 0));

    image.fill(Qt::green);
    solid->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(g_render.renders, 1);
    EXPECT_EQ(image.pixel(inside), qRgb(255, 0, 0));

    const BYTE* block = solid->GetImageBlock();
    solid->MoveAndRedraw(CPoint3D(70, 10, 0), 0);
    EXPECT_EQ(solid->GetImageBlock(), block);
    EXPECT_EQ(solid->GetImageRect(),
        CRect(rect.left + 70, rect.top + 10, rect.right + 71, rect.bottom + 11));
    image.fill(Qt::green);
    solid->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(g_render.renders, 1);
    EXPECT_EQ(image.pixel(inside.x() + 70, inside.y() + 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(inside), qRgb(0, 255, 0));

    CMatrix4 scale;
    scale.SetIdentity();
    scale.SetScale(2.0, 2.0, 1.0);
    solid->TransformPoints(scale, 1, 1);
    solid->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(g_render.renders, 2);
}

// Erasing and printing never blit the cache.
TEST_F(ShadeDraw, EraseRendersAgain)
{
    CShadeEntity* solid = AddSolid(doc, { { 20, 20, 0 }, { 60, 50, 0 } });
    solid->SetFillKind(1);
    solid->Draw(&dc, &view, 0, 0);
    solid->Draw(&dc, &view, 1, 0);
    EXPECT_EQ(g_render.renders, 2);
}

// Without a renderer, or one that cannot ready its depth buffer, a shaded
// entity draws nothing and leaves the document's depth buffer invalid.
TEST_F(ShadeDraw, WithoutARendererNothingIsDrawn)
{
    CShadeEntity* solid = AddSolid(doc, { { 20, 20, 0 }, { 60, 50, 0 } });
    solid->SetFillKind(1);
    g_render.prepareAnswer = 0;
    solid->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(g_render.prepares, 1);
    EXPECT_EQ(g_render.renders, 0);
    EXPECT_EQ(g_render.releases, 1);
    EXPECT_FALSE(doc.IsDepthBufferValid());

    SetShadeRenderer(nullptr);
    doc.SetDepthBufferValid(TRUE);
    solid->Draw(&dc, &view, 0, 0);
    EXPECT_FALSE(doc.IsDepthBufferValid());
    EXPECT_FALSE(solid->HasShadeBitmap());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
}

// In wireframe mode a face draws its outline; other kinds draw nothing of
// their own.
TEST_F(ShadeDraw, WireframeDrawsOnlyFaces)
{
    CShadeEntity* face = AddFace(doc, kSquare);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    face->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(image.pixel(25, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(25, 20), qRgb(0, 255, 0));

    image.fill(Qt::green);
    face->SetTypeCode(32);
    face->Draw(&dc, &view, 0, 0);
    EXPECT_EQ(image.pixel(25, 10), qRgb(0, 255, 0));
    dc.SelectObject(old);
    EXPECT_EQ(g_render.renders, 0);
}

// The rubber band without an undo copy puts back what it changed.
TEST_F(ShadeDraw, OutlineWithoutUndoCopyRestoresAttributes)
{
    CShadeEntity* face = AddFace(doc, kSquare, nullptr, 1);
    face->SetColor(RGB(1, 2, 3));
    face->DrawOutline(&dc, &view, 0);
    EXPECT_EQ(face->GetFillKind(), 1);
    EXPECT_EQ(face->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(g_render.renders, 0);
}

// The document's routine takes the template's attributes, clears the
// points' fourth double, stores the normal and lists the face in its owner.
TEST(ShadeEntityCreation, AddShadeEntityTakesTheTemplate)
{
    CKrdDoc doc;
    doc.SetCurrentTexture(1003);
    doc.SetModifiedFlag(FALSE);
    CShadeEntity* solid = AddFace(doc, {});
    CDrawEntity params;
    params.SetTypeCode(7);
    params.SetPointCount(3);
    params.SetColor(RGB(9, 8, 7));
    params.SetLineType(-2);
    params.SetLineThickness(0.5f);
    params.SetLineScale(2.0f);
    params.SetGroupKey(12);
    params.SetLayer(4);
    params.SetFillKind(99);
    Points points = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    for (CPoint3D& p : points)
        p.flag = 5.0;
    const double normal[3] = { 0.0, -1.0, 0.5 };
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(doc.AddShadeEntity(&params, points.data(), solid, normal), 1);
    auto* face = dynamic_cast<CShadeEntity*>(doc.GetEntity(id));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetTypeCode(), 31);
    EXPECT_EQ(face->GetColor(), RGB(9, 8, 7));
    EXPECT_EQ(face->GetLineType(), -2);
    EXPECT_EQ(face->GetLineThickness(), 0.5f);
    EXPECT_EQ(face->GetLineScale(), 2.0f);
    EXPECT_EQ(face->GetGroupKey(), 12);
    EXPECT_EQ(face->GetLayer(), 4);
    EXPECT_EQ(face->GetFillKind(), 99);
    EXPECT_EQ(face->GetPointCount(), 3);
    CPoint3D stored[3];
    EXPECT_EQ(face->GetPoints(stored, 3, 0), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stored[i].y, points[std::size_t(i)].y);
    EXPECT_EQ(face->GetFaceNormal().y, -1.0);
    EXPECT_EQ(face->GetFaceNormal().z, 0.5);
    EXPECT_EQ(face->GetOwnerID(), solid->GetID());
    EXPECT_EQ(solid->GetMemberIDs(), std::vector<int> { id });
    EXPECT_EQ(face->GetTextureCode(), 1003);
    EXPECT_EQ(face->GetEffectType(), 3);
    EXPECT_EQ(face->GetShadeReserved(), 0);
    EXPECT_EQ(face->GetLightPosition(), 4);
    EXPECT_EQ(face->GetLightIntensity(), 1.0f);
    EXPECT_TRUE(doc.IsModified());
    // The document answers a shaded entity's texture code by id.
    EXPECT_EQ(doc.GetShadeEntityCode(id), 1003);
    EXPECT_EQ(doc.GetShadeEntityCode(-1), 0);
    EXPECT_EQ(doc.GetShadeEntityCode(0), 0);

    const int next = doc.GetNextEntityID();
    EXPECT_EQ(doc.AddShadeEntity(nullptr, points.data(), solid, normal), 0);
    EXPECT_EQ(doc.AddShadeEntity(&params, points.data(), solid, nullptr), 0);
    EXPECT_EQ(doc.AddShadeEntity(&params, nullptr, solid, normal), 0);
    EXPECT_EQ(doc.GetNextEntityID(), next);
}

// Copies take every field but never the cache; the undo copy is listed by
// the owner and carries copies of the members.
TEST(ShadeEntityCopies, DuplicateLeavesTheCacheEmpty)
{
    CKrdDoc doc;
    CShadeEntity* solid = AddFace(doc, {});
    AddFace(doc, kSquare, solid);
    solid->SetTextureCode(7);
    solid->SetTextureFile("wood.bmp");
    solid->SetLightPosition(2);
    solid->SetLightIntensity(0.25f);
    solid->SetFaceNormal(1, 0, 0);
    solid->SetFillKind(1);
    solid->SetRotation(0.5, 0.25, 0.0);
    ASSERT_EQ(solid->AllocImageBuffer(CRect(0, 0, 10, 5)), 1);
    const int copyID = solid->Duplicate(0);
    auto* copy = dynamic_cast<CShadeEntity*>(doc.GetEntity(copyID));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(solid->GetUndoCopy(), copy);
    EXPECT_FALSE(copy->HasShadeBitmap());
    EXPECT_TRUE(solid->HasShadeBitmap());
    EXPECT_EQ(copy->GetImageRect(), CRect(0, 0, 10, 5));
    EXPECT_EQ(copy->GetTextureCode(), 1007);
    EXPECT_EQ(copy->GetTextureFile(), CString("wood.bmp"));
    EXPECT_EQ(copy->GetLightPosition(), 2);
    EXPECT_EQ(copy->GetLightIntensity(), 0.25f);
    EXPECT_EQ(copy->GetFaceNormal().x, 1.0);
    EXPECT_EQ(copy->GetFillKind(), 1);
    EXPECT_EQ(copy->GetRotation(0), 0.5);
    ASSERT_EQ(copy->GetMemberIDs().size(), 1u);
    EXPECT_NE(copy->GetMemberIDs()[0], solid->GetMemberIDs()[0]);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs().back(), copyID);

    // Setting a texture number forgets the texture file.
    solid->SetTextureCode(2);
    EXPECT_EQ(solid->GetTextureFile(), CString(""));
    solid->ToggleWireframe();
    EXPECT_EQ(solid->GetFillKind(), 0);
    solid->ToggleWireframe();
    EXPECT_EQ(solid->GetFillKind(), 1);
    solid->SetRotationStep(0.1);
    solid->TiltUp();
    solid->TiltLeft();
    solid->TiltLeft();
    solid->TiltRight();
    EXPECT_DOUBLE_EQ(solid->GetRotation(0), 0.6);
    EXPECT_DOUBLE_EQ(solid->GetRotation(1), 0.35);
}

// Only a cut-out face adds its device outline to the renderer's region.
TEST(ShadeEntityCutouts, OnlyCutOutFacesJoinTheRegion)
{
    CKrdDoc doc;
    TestViewPort view;
    doc.AddView(&view);
    doc.SetActiveView(&view);
    CShadeEntity* solid = AddFace(doc, {});
    CShadeEntity* cutOut = AddFace(doc, kSquare, solid, kCutOutFaceFillKind);
    CShadeEntity* plain
        = AddFace(doc, { { 100, 100, 0 }, { 120, 100, 0 }, { 120, 120, 0 } }, solid);
    CRgn region;
    ASSERT_TRUE(region.CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(plain->AddCutoutToRegion(nullptr, &region, &view), 0);
    EXPECT_FALSE(region.PtInRegion(115, 105));
    EXPECT_EQ(cutOut->AddCutoutToRegion(nullptr, &region, &view), 1);
    EXPECT_TRUE(region.PtInRegion(25, 20));
    EXPECT_FALSE(region.PtInRegion(50, 20));
}

// Every field survives the archive; the cache does not.
TEST(ShadeEntityArchive, RoundTrip)
{
    CKrdDoc source;
    CShadeEntity* face = AddFace(source, kSquare);
    face->SetTextureCode(12);
    face->SetTextureFile("marble.bmp");
    face->SetLightPosition(8);
    face->SetLightIntensity(0.75f);
    face->SetFaceNormal(0.0, 1.0, 0.0);
    ASSERT_EQ(face->AllocImageBuffer(CRect(1, 2, 11, 7)), 1);
    const std::vector<BYTE> bytes = WriteDrawing(source);
    CKrdDoc doc;
    ReadDrawing(doc, bytes);
    ASSERT_EQ(doc.GetRootGroup()->GetMemberIDs().size(), 1u);
    auto* read = dynamic_cast<CShadeEntity*>(doc.GetEntity(doc.GetRootGroup()->GetMemberIDs()[0]));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTypeCode(), 31);
    EXPECT_EQ(read->GetTextureCode(), 1012);
    EXPECT_EQ(read->GetTextureFile(), CString("marble.bmp"));
    EXPECT_EQ(read->GetLightPosition(), 8);
    EXPECT_EQ(read->GetLightIntensity(), 0.75f);
    EXPECT_EQ(read->GetFaceNormal().y, 1.0);
    EXPECT_EQ(read->GetShadeReserved(), 0);
    EXPECT_EQ(read->GetImageRect(), CRect(1, 2, 11, 7));
    EXPECT_FALSE(read->HasShadeBitmap());
    EXPECT_EQ(read->GetPointCount(), 5);
}

// A texture name read from a file names a picture of the texture folders:
// one that leads out of them is dropped, a bare one kept.
TEST(ShadeEntityArchive, TextureNamesFromAFileAreBareNames)
{
    for (const auto& [stored, read] : { std::pair { "oak.bmp", "oak.bmp" }, { "../oak.bmp", "" },
             { "/etc/passwd", "" }, { "..\\win.ini", "" }, { "c:oak.bmp", "" }, { "..", "" } }) {
        CKrdDoc source;
        AddFace(source, kSquare)->SetTextureFile(stored);
        const std::vector<BYTE> bytes = WriteDrawing(source);
        CKrdDoc doc;
        ReadDrawing(doc, bytes);
        auto* face
            = dynamic_cast<CShadeEntity*>(doc.GetEntity(doc.GetRootGroup()->GetMemberIDs()[0]));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetTextureFile(), CString(read)) << stored;
    }
}

// So is the picture name of a texture fill.
TEST(ShadeEntityArchive, TextureFillNamesFromAFileAreBareNames)
{
    for (const auto& [stored, read] : { std::pair { "tile.bmp", "tile.bmp" }, { "../tile.bmp", "" },
             { "/tmp/x.bmp", "" }, { "a\\b.bmp", "" } }) {
        CKrdDoc source;
        CPoint3D square[5]
            = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } };
        const int id = source.AddEntity(1, square, 5, "");
        ASSERT_GT(id, 0);
        source.SetEntityFillMode(id, 4);
        source.SetEntityHatchName(id, stored);
        const std::vector<BYTE> bytes = WriteDrawing(source);
        CKrdDoc doc;
        ReadDrawing(doc, bytes);
        ASSERT_EQ(doc.GetRootGroup()->GetMemberIDs().size(), 1u);
        char name[64] = {};
        doc.GetEntityHatchName(doc.GetRootGroup()->GetMemberIDs()[0], name);
        EXPECT_EQ(std::string(name), std::string(read)) << stored;
    }
}

// A cut stream, or a texture name longer than what follows, fails the load
// and leaves the document as it was.
TEST(ShadeEntityArchive, BrokenStreamsAreRefused)
{
    CKrdDoc source;
    CShadeEntity* solid = AddFace(source, {});
    AddFace(source, kSquare, solid);
    solid->SetTextureFile("wood.bmp");
    const std::vector<BYTE> bytes = WriteDrawing(source);
    CKrdDoc doc;
    AddFace(doc, kSquare);
    const int nextID = doc.GetNextEntityID();
    const std::vector<int> members = doc.GetRootGroup()->GetMemberIDs();
    auto unchanged = [&] {
        return doc.GetNextEntityID() == nextID && doc.GetRootGroup()->GetMemberIDs() == members
            && doc.GetEntity(nextID) == nullptr;
    };
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(ReadDrawing(doc, { bytes.begin(), bytes.begin() + std::ptrdiff_t(length) }),
            CArchiveException)
            << length;
        ASSERT_TRUE(unchanged()) << length;
    }

    const std::string name = "wood.bmp";
    const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(found, bytes.end());
    const std::size_t at = std::size_t(found - bytes.begin()) - 1;
    ASSERT_EQ(bytes[at], name.size());
    struct Case {
        const char* label;
        std::vector<BYTE> length;
    };
    const Case cases[] = {
        { "one byte beyond the stream", { 0xFE } },
        { "a 16-bit length beyond the stream", { 0xFF, 0xF0, 0xFF } },
        { "a 32-bit length beyond the stream", { 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<BYTE> broken(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));
        broken.insert(broken.end(), c.length.begin(), c.length.end());
        broken.insert(broken.end(), bytes.begin() + std::ptrdiff_t(at) + 1, bytes.end());
        EXPECT_THROW(ReadDrawing(doc, broken), CArchiveException);
        EXPECT_TRUE(unchanged());
    }
}

// The image commands get the cached picture as an image, indexed on
// displays of 8 bits or fewer, until the cache is freed.
TEST(ShadeImageCache, PictureOfTheCache)
{
    CKrdDoc doc;
    CShadeEntity* face = AddFace(doc, kSquare);
    EXPECT_EQ(face->CreateImagePicture(), nullptr);
    ASSERT_EQ(face->AllocImageBuffer(CRect(0, 0, 4, 3)), 1);
    // Bottom-up rows: the first stored row is the picture's last.
    BYTE* bits = face->LockImageBits();
    bits[0] = 10; // blue
    bits[1] = 20; // green
    bits[2] = 30; // red
    QImage* picture = face->CreateImagePicture(24);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(4, 3));
    EXPECT_EQ(picture->pixel(0, 2), qRgb(30, 20, 10));
    EXPECT_EQ(picture->pixel(1, 2), qRgb(0, 0, 0));
    QImage* indexed = face->CreateImagePicture(8);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed->pixel(0, 2), qRgb(30, 20, 10));
    face->FreeShadeBitmap();
    EXPECT_EQ(face->CreateImagePicture(), nullptr);
}

// An object stored at schema 1 has no texture file name (nor the entity
// part's radial fill fields): the name stays empty and the fields before it
// still land where they belong.
TEST(ShadeEntityArchive, SchemaOneHasNoTextureFile)
{
    CKrdDoc doc;
    CShadeEntity face(&doc);
    face.SetTextureCode(4);
    face.SetTextureFile("wood.bmp");
    face.SetLightPosition(6);
    face.SetLightIntensity(0.5f);
    face.SetFaceNormal(0.0, 0.0, -1.0);
    std::vector<BYTE> bytes;
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&face);
        ar.Close();
        bytes = file.Detach();
    }
    // New class tag, schema, name length and name, then the entity part: 25
    // bytes of fixed fields, the empty fill name, nine 4-byte fill fields and
    // the three radial ones.
    const std::size_t schemaAt = 2;
    const std::size_t radialAt = 6 + std::strlen("CShadeEntity") + 25 + 1 + 36;
    bytes[schemaAt] = 1;
    bytes[schemaAt + 1] = 0;
    bytes.erase(
        bytes.begin() + std::ptrdiff_t(radialAt), bytes.begin() + std::ptrdiff_t(radialAt + 12));
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &doc;
    CObject* object = nullptr;
    ar >> object;
    std::unique_ptr<CObject> owned(object);
    auto* read = dynamic_cast<CShadeEntity*>(object);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(CEntity::GetLoadingSchema(), 1);
    EXPECT_EQ(read->GetTextureCode(), 1004);
    EXPECT_EQ(read->GetLightPosition(), 6);
    EXPECT_EQ(read->GetLightIntensity(), 0.5f);
    EXPECT_EQ(read->GetFaceNormal().z, -1.0);
    EXPECT_EQ(read->GetTextureFile(), CString(""));
}
