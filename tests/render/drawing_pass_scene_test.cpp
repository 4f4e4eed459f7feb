// The drawing pass over a drawing of a few hundred lines and filled boxes,
// judged by the colours and ink boxes of the picture.
#include "../entities/test_entity.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/gdi_objects.h"
#include "render/drawing_pass.h"
#include "render/polyline.h"
#include "render_test_support.h"

#include <map>
#include <vector>

namespace {

using render_test::Canvas;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr int kCell = 20;
constexpr int kColumns = 20;
constexpr int kRows = 15;

// A test entity that draws itself: its two points make a box filled in its
// colour when it is flagged filled, a thin line otherwise.
class InkEntity : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    bool filled = false;

    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override
    {
        CTestEntity::Draw(dc, view, erase, noSelection);
        CPen pen(PS_SOLID, 1, GetColor());
        CBrush brush(GetColor());
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        std::vector<CPoint3D> points;
        for (int i = 0; i < GetPointCount(); ++i)
            points.push_back(PointAt(i));
        if (filled)
            dc->Rectangle(int(points[0].x), int(points[0].y), int(points[1].x), int(points[1].y));
        else
            DrawPolyline(dc, view, points.data(), int(points.size()));
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    // The view maps world to device one to one.
    void GetScreenRect(CRect* rect, CViewPort*, int) override
    {
        *rect = CRect(
            int(m_extentsMin.x), int(m_extentsMin.y), int(m_extentsMax.x), int(m_extentsMax.y));
    }
};

// One entity per cell, row by row: red diagonal lines and blue boxes on layer 1,
// green lines on the hidden layer 2, and every seventh entity selected.
class DrawingPassSceneTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // No page, so that only the entities ink the picture.
        doc.SetShowPage(0);
        doc.SetLayerFlags(1, 2);
        doc.SetLayerFlags(2, 0);
        for (int i = 0; i < kColumns * kRows; ++i)
            AddCell(i);
    }
    void AddCell(int i)
    {
        const double x = i % kColumns * kCell, y = i / kColumns * kCell;
        auto* e = new InkEntity(&doc);
        const int id = doc.GetNextEntityID();
        e->SetID(id);
        e->SetTypeCode(kLineType);
        e->SetOwnerID(doc.GetRootGroup()->GetID());
        doc.RegisterEntity(id, e);
        doc.GetRootGroup()->AddMember(id);
        e->filled = i % 3 == 1;
        const CPoint3D points[] = { { x + 2, y + 2, 0 }, { x + 15, y + 15, 0 } };
        e->ReplacePoints(points, 2);
        e->SetPointCount(2);
        e->RecalcExtents(0, 0);
        e->SetColor(i % 3 == 2 ? RGB(0, 255, 0) : e->filled ? RGB(0, 0, 255) : RGB(255, 0, 0));
        e->SetLayer(i % 3 == 2 ? 2 : 1);
        if (i % 7 == 0)
            e->SetMark(1);
    }

    static std::map<QRgb, int> ColourCounts(const QImage& image)
    {
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        return counts;
    }

    CKrdDoc doc;
};

TEST_F(DrawingPassSceneTest, DrawsEveryVisibleEntityInItsOwnColour)
{
    Canvas canvas(kColumns * kCell, kRows * kCell);
    DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, 0, 0, 1);
    const int cells = kColumns * kRows;
    // A line inks 13 pixels (the end point is left out) and a box 13 by 13.
    const std::map<QRgb, int> expected
        = { { render_test::kWhite, cells * kCell * kCell - cells / 3 * (13 + 169) },
              { kRed, cells / 3 * 13 }, { kBlue, cells / 3 * 169 } };
    EXPECT_EQ(ColourCounts(canvas.image), expected);
    EXPECT_EQ(canvas.InkBox(), QRect(2, 2, (kColumns - 1) * kCell + 13, (kRows - 1) * kCell + 13));
}

TEST_F(DrawingPassSceneTest, ClipPassesOverEntitiesOutsideIt)
{
    Canvas canvas(kColumns * kCell, kRows * kCell);
    // Meets the entities of columns 2 and 3 in rows 1 to 3 only.
    const double clip[] = { 50, 25, 65, 70 };
    DrawDocumentEntities(doc, &canvas.dc, nullptr, clip, 0, 0, 1);
    EXPECT_EQ(canvas.InkBox(), QRect(42, 22, 33, 53));
    EXPECT_EQ(ColourCounts(canvas.image).count(kGreen), 0u);
}

TEST_F(DrawingPassSceneTest, SelectedOnlyDrawsTheSelection)
{
    Canvas canvas(kColumns * kCell, kRows * kCell);
    DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, 0, 1, 1);
    // Of each 21 entities in a row of cells, those at 0, 7 and 14 are
    // selected: a line, a box and a hidden one.
    const int groups = kColumns * kRows / 21, rest = kColumns * kRows % 21;
    const std::map<QRgb, int> counts = ColourCounts(canvas.image);
    EXPECT_EQ(counts.at(kRed), (groups + (rest > 0)) * 13);
    EXPECT_EQ(counts.at(kBlue), (groups + (rest > 7)) * 169);
    EXPECT_EQ(counts.count(kGreen), 0u);
}

} // namespace
