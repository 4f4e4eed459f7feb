// Text box items and their entities without a window: the record through a
// saved drawing, the header's border styles, item numbers, the document's
// item list, copies, the frame's region and what a box draws.
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "geometry/type_codes.h"
#include "items/draw_item.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "text/rich/frame.h"
#include "text/rich/tree.h"

#include "rich_support.h"
#include "text_test_support.h"

#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// At zoom 1 a world unit is one pixel and y is turned over, so device y is 200 minus world y: a
// box from world y 40 to 100 covers device rows 100 to 160.
constexpr int kCanvas = 200;

class TextBoxItems : public text_test::TextEngineTest {
protected:
    TextBoxItems()
    {
        rich_test::RegisterEnvironment();
        text_test::SetZoom(view, 1.0, kCanvas);
    }
    // A box over world (x0, y0)-(x1, y1) (y up) holding `text`, placed as
    // the Text Box command places one.
    CDrawItemEntity* PlaceBox(
        CKrdDoc& document, double x0, double y0, double x1, double y1, const std::string& text = "")
    {
        auto* item = new CTextBoxItem(&document);
        // EXPECT instead of ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(item->CreateContents(), 1);
        // Clockwise from the top-left: FramePoint 0 is top-left, 1 top-right, 2 bottom-right and 3
        // bottom-left. The size checks further down rely on this order.
        const CPoint3D corners[4] = { { x0, y1, 0 }, { x1, y1, 0 }, { x1, y0, 0 }, { x0, y0, 0 } };
        auto* entity = new CDrawItemEntity(&document, document.GetRootGroup(), item, corners, 4);
        if (!text.empty()) {
            item->GetFrame()->InsertText(text.c_str());
        }
        return entity;
    }
    static CDrawItemEntity* FirstBox(CKrdDoc& document)
    {
        // IDs start at 1 and the next free ID is the end. An ID with no entity casts to null and
        // is passed over, so gaps do no harm; the box with the lowest ID wins.
        for (int id = 1; id < document.GetNextEntityID(); ++id)
            if (auto* entity = dynamic_cast<CDrawItemEntity*>(document.GetEntity(id)))
                return entity;
        return nullptr;
    }
    static int ListedItems(const CKrdDoc& document)
    {
        int count = 0;
        // The position is advanced by each GetNextDrawItem call and is 0 at the end of the list.
        std::size_t position = document.GetFirstDrawItemPosition();
        while (position != 0)
            count += document.GetNextDrawItem(position) ? 1 : 0;
        return count;
    }
};

TEST_F(TextBoxItems, SavedAndReopenedWithTextRunsBorderFillAndWrap)
{
    ASSERT_TRUE(doc.OnNewDocument());
    CDrawItemEntity* placed = PlaceBox(doc, 10, 20, 110, 80, "Hello world");
    CTextBoxItem* item = placed->GetTextBoxItem();
    ASSERT_TRUE(item);
    // "world" bold, as an editor would leave it.
    CTFrame& frame = *item->GetFrame();
    // "Hello " is 6 characters and "world" the 5 after it, so leaf 1 is exactly the word to be
    // made bold.
    frame.Paragraph(0)->SplitLeaf(frame.Paragraph(0)->Leaf(0), 6, 5);
    frame.Paragraph(0)->Leaf(1)->Format().dwEffects |= CFE_BOLD;
    item->SetBorderStyle(CTextBoxItem::kBorderDotted);
    item->SetFillColor(RGB(255, 0, 0));
    placed->SetTextWrap(0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/box.tsy").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    // A second document, so that each value checked below can only have come from the file.
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));

    CDrawItemEntity* read = FirstBox(reopened);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetTypeCode(), 93);
    EXPECT_EQ(read->GetTextWrap(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(read->FramePoint(i).x, placed->FramePoint(i).x);
        EXPECT_DOUBLE_EQ(read->FramePoint(i).y, placed->FramePoint(i).y);
    }
    CTextBoxItem* box = read->GetTextBoxItem();
    ASSERT_TRUE(box);
    // Reading has to enter the item in the new document's list exactly once and point it at that
    // document, not at the one it was saved from.
    EXPECT_EQ(ListedItems(reopened), 1);
    EXPECT_EQ(box->GetDocument(), &reopened);
    EXPECT_EQ(box->GetBorderStyle(), CTextBoxItem::kBorderDotted);
    EXPECT_EQ(box->GetFillColor(), RGB(255, 0, 0));
    ASSERT_TRUE(box->GetFrame());
    const CTParagraph* paragraph = box->GetFrame()->Paragraph(0);
    ASSERT_TRUE(paragraph);
    // Only the first 11 characters are compared, so whatever the paragraph holds after the
    // inserted text does not matter.
    EXPECT_EQ(paragraph->Text().substr(0, 11), "Hello world");
    // At least two leaves, since the bold boundary must survive while further leaves after it are
    // allowed.
    ASSERT_GE(paragraph->LeafCount(), 2);
    EXPECT_FALSE(paragraph->Leaf(0)->Format().dwEffects & CFE_BOLD);
    EXPECT_TRUE(paragraph->Leaf(1)->Format().dwEffects & CFE_BOLD);
}

struct BorderCase {
    int stored;
    int read;
};
void PrintTo(const BorderCase& c, std::ostream* os)
{
    *os << c.stored << " reads as " << c.read;
}

class BorderStyles : public ::testing::TestWithParam<BorderCase> { };

TEST_P(BorderStyles, ReadBackAsAKnownStyle)
{
    CTextBoxItem written;
    written.SetBorderStyle(GetParam().stored);
    written.SetFillColor(RGB(1, 2, 3));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        written.SerializeHeader(ar);
        // Closing writes out what the archive still buffers. The inner scope ends the storing
        // archive before a loading one is opened on the same file.
        ar.Close();
    }
    // Writing left the file position at the end; loading has to start from the beginning.
    file.SeekToBegin();
    CTextBoxItem read;
    CArchive ar(&file, CArchive::load);
    read.SerializeHeader(ar);
    EXPECT_EQ(read.GetBorderStyle(), GetParam().read);
    // The colour has to come back even when the style was replaced, so an unknown style must not
    // upset the reading of the rest of the header.
    EXPECT_EQ(read.GetFillColor(), RGB(1, 2, 3));
}

// 1, 2 and 1024 come back unchanged, and the other values tried fall back to 1. The value 3 shows
// that the styles are not combined as bits.
INSTANTIATE_TEST_SUITE_P(TextBoxItems, BorderStyles,
    ::testing::Values(BorderCase { 1, 1 }, BorderCase { 2, 2 }, BorderCase { 1024, 1024 },
        BorderCase { 0, 1 }, BorderCase { 3, 1 }, BorderCase { 4, 1 }, BorderCase { -1, 1 }),
    [](const ::testing::TestParamInfo<BorderCase>& info) {
        // Test names may not contain a minus sign, so -1 is written as 0. The index keeps it apart
        // from the real 0: "Style0_6" beside "Style0_3".
        return "Style" + std::to_string(info.param.stored < 0 ? 0 : info.param.stored) + "_"
            + std::to_string(info.index);
    });

TEST_F(TextBoxItems, ItemNumbersAreNotReusedWhileListed)
{
    auto* first = new CDrawItem(&doc);
    ASSERT_EQ(first->CreateContents(), 1);
    EXPECT_EQ(first->GetItemNumber(), 1u);
    auto* loaded = new CDrawItem(&doc);
    // This item skips CreateContents and is given its number by hand. The next new item gets 8,
    // one past it, and not the unused 2.
    loaded->m_dwItemNumber = 7; // as a stored item reads it
    auto* next = new CDrawItem(&doc);
    next->CreateContents();
    EXPECT_EQ(next->GetItemNumber(), 8u);
    EXPECT_EQ(next->GetItemName(), CString("DrawItem 8"));
    // A text box has no number.
    CDrawItemEntity* box = PlaceBox(doc, 0, 0, 10, 10);
    EXPECT_EQ(box->GetItem()->GetItemNumber(), 0u);
    // First, loaded, next and the text box's item: constructing an item with a document lists it,
    // even without contents or a number.
    EXPECT_EQ(ListedItems(doc), 4);
    // Deleting an item takes it off the list, so the document does not delete it again when it
    // closes.
    delete loaded;
    EXPECT_EQ(ListedItems(doc), 3);
}

// Counts the items that are destroyed.
class CountedItem : public CDrawItem {
public:
    explicit CountedItem(CKrdDoc* document, int* deleted)
        : CDrawItem(document)
        , m_deleted(deleted)
    {
    }
    ~CountedItem() override { ++*m_deleted; }

private:
    // Written from the destructor, so the counter has to outlive the document that deletes the
    // items.
    int* m_deleted;
};

TEST_F(TextBoxItems, AClosedDrawingDeletesEveryListedItemOnce)
{
    int deleted = 0;
    {
        // The inner scope closes the drawing before the count is read. The items are never deleted
        // by the test itself; the document owns what is on its list.
        auto drawing = std::make_unique<CKrdDoc>();
        for (int i = 0; i < 5; ++i)
            new CountedItem(drawing.get(), &deleted);
    }
    EXPECT_EQ(deleted, 5);
}

TEST_F(TextBoxItems, CopyItemGivesTheEntityATextOfItsOwn)
{
    ASSERT_TRUE(doc.OnNewDocument());
    CDrawItemEntity* source = PlaceBox(doc, 10, 20, 110, 80, "shared");
    auto* copy = dynamic_cast<CDrawItemEntity*>(source->CloneIntoDocument(0, &doc));
    ASSERT_TRUE(copy);
    // Cloning alone leaves both entities on one item, so editing the text of one would change the
    // other. CopyItem is the step that separates them.
    EXPECT_EQ(copy->GetItem(), source->GetItem());
    ASSERT_EQ(copy->CopyItem(), 1);
    ASSERT_NE(copy->GetItem(), source->GetItem());
    CTextBoxItem* own = copy->GetTextBoxItem();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetDocument(), &doc);
    // The shared item is listed once however many entities use it; the second entry is the new
    // copy.
    EXPECT_EQ(ListedItems(doc), 2);
    ASSERT_TRUE(own->GetFrame());
    EXPECT_EQ(own->GetFrame()->Paragraph(0)->Text().substr(0, 6), "shared");
    // Puts the insertion point at the start, where the new text changes the very characters that
    // are then compared in the source.
    own->GetFrame()->SetSel(0, 0);
    own->GetFrame()->InsertText("not ");
    EXPECT_EQ(source->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().substr(0, 6), "shared");
}

TEST_F(TextBoxItems, TheFrameRegionIsTheBoxQuadrilateral)
{
    CDrawItemEntity* box = PlaceBox(doc, 20, 40, 120, 100);
    CRgn region;
    // The region needs a handle before it can be filled in, so it starts as an empty rectangle.
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(box->BuildFillRegion(&region, &view), 1);
    // World y 100 is device y 100 on a 200-pixel canvas turned over.
    EXPECT_TRUE(region.PtInRegion(70, 130));
    // The box covers device (20, 100)-(120, 160): this point is one pixel in from the corner, x 19
    // is just left of it and y 165 just below.
    EXPECT_TRUE(region.PtInRegion(21, 101));
    EXPECT_FALSE(region.PtInRegion(19, 130));
    EXPECT_FALSE(region.PtInRegion(70, 165));
    EXPECT_TRUE(box->IsClosed());
}

struct LookCase {
    const char* name;
    COLORREF fill;
    int border;
    QRgb inside; // just inside the top-left corner
    QRgb edge; // on the top edge
};
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoxLooks : public TextBoxItems, public ::testing::WithParamInterface<LookCase> { };

TEST_P(BoxLooks, FillAndBorderFollowTheItem)
{
    const LookCase& c = GetParam();
    CDrawItemEntity* box = PlaceBox(doc, 20, 40, 120, 100);
    box->GetTextBoxItem()->SetFillColor(c.fill);
    box->GetTextBoxItem()->SetBorderStyle(c.border);
    text_test::Canvas canvas(kCanvas, kCanvas);
    box->Draw(&canvas.dc, &view, 0, 1);
    // The frame spans device (20, 100)-(120, 160).
    EXPECT_EQ(canvas.image.pixel(25, 105) | 0xFF000000, c.inside);
    EXPECT_EQ(canvas.image.pixel(60, 100) | 0xFF000000, c.edge);
    EXPECT_EQ(canvas.image.pixel(10, 10) | 0xFF000000, text_test::kWhite);
}

// Without a border the fill reaches the top edge itself, so that pixel shows the fill colour; with
// neither, the white canvas stays.
INSTANTIATE_TEST_SUITE_P(TextBoxItems, BoxLooks,
    ::testing::Values(LookCase { "FilledAndFramed", RGB(0, 0, 255), CTextBoxItem::kBorderSolid,
                          qRgb(0, 0, 255), qRgb(0, 0, 0) },
        LookCase { "NoFillNoBorder", CTextBoxItem::kNoFill, CTextBoxItem::kBorderNone,
            text_test::kWhite, text_test::kWhite },
        LookCase { "FilledWithoutBorder", RGB(0, 255, 0), CTextBoxItem::kBorderNone,
            qRgb(0, 255, 0), qRgb(0, 255, 0) }),
    [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

// Text wrapping: the closed shapes drawn after a box (in front of it) push
// its text aside; shapes behind it, open lines, and a box with its switch
// off do not.
enum class Square { InFront, Behind, OpenInFront, MovedOver };

struct WrapCase {
    const char* name;
    Square square;
    int wrap; // the box's switch
    bool avoided;
};
void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextWrapping : public TextBoxItems, public ::testing::WithParamInterface<WrapCase> {
protected:
    // A polyline around world (x0, y0)-(x1, y1), closed or not.
    int AddSquare(double x0, double y0, double x1, double y1, bool closed)
    {
        // The fifth point repeats the first, which closes the outline. Passing only four leaves
        // the last side out and the line open, though it spans the same area.
        std::vector<CPoint3D> points
            = { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
        EXPECT_TRUE(doc.AddEntity(kLineType, points.data(), closed ? 5 : 4, ""));
        // The entity just added has the ID before the next free one; this holds only while nothing
        // else is added in between.
        return doc.GetNextEntityID() - 1;
    }
    // Whether a laid-out segment of the box meets the device rectangle.
    static bool TextMeets(CTextBoxItem& item, const CRect& frame, const CRect& device)
    {
        // Segment rectangles are relative to the frame's top-left corner, so each is moved by it
        // before the comparison with device coordinates. This needs a Draw first, since that is
        // what lays the segments out.
        for (const auto& segment : item.GetFrame()->Segments()) {
            CRect placed = segment->m_rect;
            placed.OffsetRect(frame.TopLeft());
            CRect meet;
            if (meet.IntersectRect(placed, device))
                return true;
        }
        return false;
    }
};

TEST_P(TextWrapping, ClosedShapesInFrontPushTheTextAside)
{
    const WrapCase& c = GetParam();
    const std::string text = "words on words on words on words on words on words on words on "
                             "words on words on words on words on words ";
    int square = 0;
    // Drawing order follows the order of creation: a square added before the box lies behind it,
    // one added after it lies in front.
    if (c.square == Square::Behind)
        square = AddSquare(20, 70, 70, 100, true);
    CDrawItemEntity* box = PlaceBox(doc, 20, 40, 180, 100, text);
    if (c.square == Square::InFront || c.square == Square::OpenInFront)
        square = AddSquare(20, 70, 70, 100, c.square == Square::InFront);
    if (c.square == Square::MovedOver)
        square = AddSquare(20, 0, 70, 30, true); // below the box at first
    box->SetTextWrap(c.wrap);
    CTextBoxItem& item = *box->GetTextBoxItem();
    const CRect frame = item.FrameRect(box, &view);
    // World (20, 70)-(70, 100) on the 200-pixel canvas turned over.
    const CRect device(20, 100, 70, 130);
    {
        text_test::Canvas canvas(kCanvas, kCanvas);
        box->Draw(&canvas.dc, &view, 0, 1);
        // With no segments TextMeets would be false whatever the wrapping did, and the avoided
        // cases would pass for nothing.
        ASSERT_FALSE(item.GetFrame()->Segments().empty());
        if (c.square == Square::MovedOver) {
            EXPECT_TRUE(TextMeets(item, frame, device)) << "nothing in the way yet";
            CMatrix4 up;
            // Moves world y 0 to 30 up to 70 to 100, the place the other cases use. The first draw
            // had already laid the text out without it, so the second has to notice the change.
            up.SetTranslation(0, 70, 0);
            doc.GetEntity(square)->TransformPoints(up, 1, 1);
            // The square's region was built for its old place; it is dropped so that the next draw
            // uses the moved outline.
            doc.GetEntity(square)->InvalidateRegionCache();
        }
    }
    text_test::Canvas canvas(kCanvas, kCanvas);
    box->Draw(&canvas.dc, &view, 0, 1);
    EXPECT_EQ(TextMeets(item, frame, device), !c.avoided);
    EXPECT_EQ(item.GetFrame()->Paragraph(0)->Text().substr(0, text.size()), text)
        << "only the lines moved";
    if (c.avoided) {
        // The lines beside the square start right of it; those below it at
        // the box's left edge again.
        CRect below(frame.left, device.bottom + 2, frame.left + 10, frame.bottom);
        EXPECT_TRUE(TextMeets(item, frame, below));
    }
}

INSTANTIATE_TEST_SUITE_P(TextBoxItems, TextWrapping,
    ::testing::Values(WrapCase { "InFront", Square::InFront, 1, true },
        WrapCase { "InFrontWithWrappingOff", Square::InFront, 0, false },
        WrapCase { "Behind", Square::Behind, 1, false },
        WrapCase { "OpenLineInFront", Square::OpenInFront, 1, false },
        WrapCase { "MovedOverTheBox", Square::MovedOver, 1, true }),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(TextBoxItems, NoClosedShapeInFrontLeavesAnEmptyWrapRegion)
{
    // This square overlaps the box at world x 20 to 50 and y 40 to 50, so it is only its place
    // behind the box that keeps it out of the region.
    std::vector<CPoint3D> behind
        = { { 0, 0, 0 }, { 50, 0, 0 }, { 50, 50, 0 }, { 0, 50, 0 }, { 0, 0, 0 } };
    ASSERT_TRUE(doc.AddEntity(kLineType, behind.data(), 5, ""));
    CDrawItemEntity* box = PlaceBox(doc, 20, 40, 180, 100, "text ");
    CTextBoxItem& item = *box->GetTextBoxItem();
    EXPECT_FALSE(item.IsWrapRegionValid(box, &view)) << "never built";
    item.BuildWrapRegion(box, &view);
    // Valid and empty are separate answers: a region that was built and found nothing in the way
    // counts as valid and need not be built again.
    EXPECT_TRUE(item.IsWrapRegionValid(box, &view));
    CRect bounds;
    EXPECT_EQ(item.GetWrapRegion().GetRgnBox(&bounds), NULLREGION);
}

// Fit to shape: the box takes a hidden copy of a closed shape, grows to its
// size, fills and frames the shape's outline moved to its corner and keeps
// its text inside it.
TEST_F(TextBoxItems, FittedToADiamondTheTextStaysInsideIt)
{
    CDrawItemEntity* box = PlaceBox(doc, 20, 140, 60, 180,
        "many words to fill the diamond many words to fill the diamond many words ");
    CTextBoxItem& item = *box->GetTextBoxItem();
    item.SetFillColor(RGB(0, 0, 255));
    item.SetBorderStyle(CTextBoxItem::kBorderNone);
    // A diamond 160 wide and 120 high, elsewhere on the drawing.
    std::vector<CPoint3D> diamond
        = { { 100, 0, 0 }, { 180, 60, 0 }, { 100, 120, 0 }, { 20, 60, 0 }, { 100, 0, 0 } };
    ASSERT_TRUE(doc.AddEntity(kLineType, diamond.data(), 5, ""));
    CEntity* shape = doc.GetEntity(doc.GetNextEntityID() - 1);
    std::vector<CPoint3D> open = { { 0, 0, 0 }, { 10, 10, 0 }, { 20, 0, 0 } };
    ASSERT_TRUE(doc.AddEntity(kLineType, open.data(), 3, ""));
    CEntity* line = doc.GetEntity(doc.GetNextEntityID() - 1);

    EXPECT_FALSE(item.FitToShape(box, line, &view)) << "an open line is no shape";
    // The box cannot be its own shape. After both refusals it must be untouched: no shape, and its
    // right edge still at 60.
    EXPECT_FALSE(item.FitToShape(box, box, &view));
    EXPECT_EQ(item.GetShapeEntity(), nullptr);
    EXPECT_DOUBLE_EQ(box->FramePoint(2).x, 60);

    ASSERT_TRUE(item.FitToShape(box, shape, &view));
    CEntity* copy = item.GetShapeEntity();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shape);
    EXPECT_TRUE(copy->IsErased()) << "the copy is never drawn";
    EXPECT_NE(doc.GetEntity(copy->GetID()), copy) << "the box keeps it, not the drawing";
    // Grown to the diamond's screen box (one unit a pixel), from its corner.
    EXPECT_NEAR(box->FramePoint(1).x - box->FramePoint(0).x, 160, 2);
    EXPECT_NEAR(box->FramePoint(0).y - box->FramePoint(3).y, 120, 2);
    EXPECT_DOUBLE_EQ(box->FramePoint(0).x, 20);
    EXPECT_DOUBLE_EQ(box->FramePoint(0).y, 180);

    text_test::Canvas canvas(kCanvas, kCanvas);
    box->Draw(&canvas.dc, &view, 0, 1);
    // The frame spans device (20, 20)-(180, 140); the diamond's middle is
    // at (100, 80), its corners' triangles are outside it.
    EXPECT_EQ(canvas.image.pixel(100, 40) | 0xFF000000, qRgb(0, 0, 255)) << "filled inside";
    EXPECT_EQ(canvas.image.pixel(25, 25) | 0xFF000000, text_test::kWhite) << "not in a corner";
    const CRect frame = item.FrameRect(box, &view);
    ASSERT_FALSE(item.GetFrame()->Segments().empty());
    for (const auto& segment : item.GetFrame()->Segments()) {
        CRect placed = segment->m_rect;
        placed.OffsetRect(frame.TopLeft());
        // Inside the diamond |dx| / 80 + |dy| / 60 <= 1 about its middle.
        for (const CPoint corner : { placed.TopLeft(), placed.BottomRight(),
                 CPoint(placed.left, placed.bottom), CPoint(placed.right, placed.top) })
            EXPECT_LE(std::abs(corner.x - 100) / 80.0 + std::abs(corner.y - 80) / 60.0, 1.08)
                << corner.x << ", " << corner.y;
    }

    // No shape: a rectangle again.
    ASSERT_TRUE(item.FitToShape(box, nullptr, &view));
    EXPECT_EQ(item.GetShapeEntity(), nullptr);
}

} // namespace
