// Text box items and their entities without a window: the record through a
// saved drawing, the header's border styles, item numbers, the document's
// item list, copies, the frame's region and what a box draws.
#include "entities/group.h"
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

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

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
        EXPECT_EQ(item->CreateContents(), 1);
        const CPoint3D corners[4] = { { x0, y1, 0 }, { x1, y1, 0 }, { x1, y0, 0 }, { x0, y0, 0 } };
        auto* entity = new CDrawItemEntity(&document, document.GetRootGroup(), item, corners, 4);
        if (!text.empty()) {
            item->GetFrame()->InsertText(text.c_str());
        }
        return entity;
    }
    static CDrawItemEntity* FirstBox(CKrdDoc& document)
    {
        for (int id = 1; id < document.GetNextEntityID(); ++id)
            if (auto* entity = dynamic_cast<CDrawItemEntity*>(document.GetEntity(id)))
                return entity;
        return nullptr;
    }
    static int ListedItems(const CKrdDoc& document)
    {
        int count = 0;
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
    frame.Paragraph(0)->SplitLeaf(frame.Paragraph(0)->Leaf(0), 6, 5);
    frame.Paragraph(0)->Leaf(1)->Format().dwEffects |= CFE_BOLD;
    item->SetBorderStyle(CTextBoxItem::kBorderDotted);
    item->SetFillColor(RGB(255, 0, 0));
    placed->SetTextWrap(0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/box.tsy").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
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
    EXPECT_EQ(ListedItems(reopened), 1);
    EXPECT_EQ(box->GetDocument(), &reopened);
    EXPECT_EQ(box->GetBorderStyle(), CTextBoxItem::kBorderDotted);
    EXPECT_EQ(box->GetFillColor(), RGB(255, 0, 0));
    ASSERT_TRUE(box->GetFrame());
    const CTParagraph* paragraph = box->GetFrame()->Paragraph(0);
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->Text().substr(0, 11), "Hello world");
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
        ar.Close();
    }
    file.SeekToBegin();
    CTextBoxItem read;
    CArchive ar(&file, CArchive::load);
    read.SerializeHeader(ar);
    EXPECT_EQ(read.GetBorderStyle(), GetParam().read);
    EXPECT_EQ(read.GetFillColor(), RGB(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(TextBoxItems, BorderStyles,
    ::testing::Values(BorderCase { 1, 1 }, BorderCase { 2, 2 }, BorderCase { 1024, 1024 },
        BorderCase { 0, 1 }, BorderCase { 3, 1 }, BorderCase { 4, 1 }, BorderCase { -1, 1 }),
    [](const ::testing::TestParamInfo<BorderCase>& info) {
        return "Style" + std::to_string(info.param.stored < 0 ? 0 : info.param.stored) + "_"
            + std::to_string(info.index);
    });

TEST_F(TextBoxItems, ItemNumbersAreNotReusedWhileListed)
{
    auto* first = new CDrawItem(&doc);
    ASSERT_EQ(first->CreateContents(), 1);
    EXPECT_EQ(first->GetItemNumber(), 1u);
    auto* loaded = new CDrawItem(&doc);
    loaded->m_dwItemNumber = 7; // as a stored item reads it
    auto* next = new CDrawItem(&doc);
    next->CreateContents();
    EXPECT_EQ(next->GetItemNumber(), 8u);
    EXPECT_EQ(next->GetItemName(), CString("DrawItem 8"));
    // A text box has no number.
    CDrawItemEntity* box = PlaceBox(doc, 0, 0, 10, 10);
    EXPECT_EQ(box->GetItem()->GetItemNumber(), 0u);
    EXPECT_EQ(ListedItems(doc), 4);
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
    int* m_deleted;
};

TEST_F(TextBoxItems, AClosedDrawingDeletesEveryListedItemOnce)
{
    int deleted = 0;
    {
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
    EXPECT_EQ(copy->GetItem(), source->GetItem());
    ASSERT_EQ(copy->CopyItem(), 1);
    ASSERT_NE(copy->GetItem(), source->GetItem());
    CTextBoxItem* own = copy->GetTextBoxItem();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetDocument(), &doc);
    EXPECT_EQ(ListedItems(doc), 2);
    ASSERT_TRUE(own->GetFrame());
    EXPECT_EQ(own->GetFrame()->Paragraph(0)->Text().substr(0, 6), "shared");
    own->GetFrame()->SetSel(0, 0);
    own->GetFrame()->InsertText("not ");
    EXPECT_EQ(source->GetTextBoxItem()->GetFrame()->Paragraph(0)->Text().substr(0, 6), "shared");
}

TEST_F(TextBoxItems, TheFrameRegionIsTheBoxQuadrilateral)
{
    CDrawItemEntity* box = PlaceBox(doc, 20, 40, 120, 100);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(box->BuildFillRegion(&region, &view), 1);
    // World y 100 is device y 100 on a 200-pixel canvas turned over.
    EXPECT_TRUE(region.PtInRegion(70, 130));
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

INSTANTIATE_TEST_SUITE_P(TextBoxItems, BoxLooks,
    ::testing::Values(LookCase { "FilledAndFramed", RGB(0, 0, 255), CTextBoxItem::kBorderSolid,
                          qRgb(0, 0, 255), qRgb(0, 0, 0) },
        LookCase { "NoFillNoBorder", CTextBoxItem::kNoFill, CTextBoxItem::kBorderNone,
            text_test::kWhite, text_test::kWhite },
        LookCase { "FilledWithoutBorder", RGB(0, 255, 0), CTextBoxItem::kBorderNone,
            qRgb(0, 255, 0), qRgb(0, 255, 0) }),
    [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

} // namespace
