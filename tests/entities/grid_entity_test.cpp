// 3-D grids: profiles and faces made by the document and reached only
// through the grid's lists, cells and cross sections, the archive part with
// the owned objects' new ids and the loads it refuses, the wireframe and
// the depth handles drawn into images, copies, the rubber band's solids.
#include "archive_bytes.h"
#include "context/app_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/file.h"

#include "../support/test_app_context.h"
#include "../support/test_view_port.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<CPoint3D>;

const double kUp[3] = { 0.0, 0.0, 1.0 };
constexpr COLORREF kGridColor = RGB(0, 0, 255);

// A grid made the way the solid commands make one: the grid with its
// profile count, then its profiles and faces.
C3DGridEntity* AddGrid(CKrdDoc& doc, short kind, const std::vector<Points>& profiles,
    const std::vector<Points>& faces = {}, int profileCount = -1, CGroup* owner = nullptr)
{
    CDrawEntity params;
    params.SetColor(kGridColor);
    params.SetPointCount(short(profileCount < 0 ? int(profiles.size()) : profileCount));
    C3DGridEntity* grid = doc.AddGridEntity(&params, owner);
    EXPECT_NE(grid, nullptr);
    grid->SetSolidKind(kind);
    for (const Points& profile : profiles) {
        CDrawEntity line;
        line.SetTypeCode(BYTE(kLineType));
        line.SetColor(kGridColor);
        line.SetPointCount(short(profile.size()));
        EXPECT_EQ(doc.AddDrawEntity(&line, profile.data(), grid), 1);
    }
    for (const Points& face : faces) {
        CDrawEntity params31;
        params31.SetColor(kGridColor);
        params31.SetPointCount(short(face.size()));
        EXPECT_EQ(doc.AddShadeEntity(&params31, face.data(), grid, kUp), 1);
    }
    grid->RecalcExtents(1, 0);
    return grid;
}

// Profiles at heights 10 (row 1) and 50 (row 2) with five points 20 apart:
// the columns are the vertical lines at x = 20, 40, ..., 100.
std::vector<Points> TwoRows()
{
    Points low, high;
    for (int j = 0; j < 5; ++j) {
        low.emplace_back(20.0 + 20 * j, 10.0, 0.0);
        high.emplace_back(20.0 + 20 * j, 50.0, 0.0);
    }
    return { low, high };
}

const Points kSquare
    = { { 20, 10, 0 }, { 100, 10, 0 }, { 100, 50, 0 }, { 20, 50, 0 }, { 20, 10, 0 } };

CEntity* AddPlainLine(CKrdDoc& doc, Points points)
{
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kLineType, points.data(), int(points.size()), "");
    return doc.GetEntity(id);
}

struct DocumentShape {
    int nextID = 0;
    std::vector<int> rootMembers;
    std::vector<const CEntity*> entities;
    bool operator==(const DocumentShape&) const = default;
};

DocumentShape Shape(CKrdDoc& doc)
{
    DocumentShape shape;
    shape.nextID = doc.GetNextEntityID();
    shape.rootMembers = doc.GetRootGroup()->GetMemberIDs();
    for (int id = 1; id < shape.nextID + 16; ++id)
        shape.entities.push_back(doc.GetEntity(id));
    return shape;
}

class GridDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.AddView(&view);
        doc.SetActiveView(&view);
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
    void TearDown() override
    {
        dc.DetachImage();
        doc.RemoveView(&view);
    }
    bool Drawn(int x, int y) const { return image.pixel(x, y) != qRgb(255, 255, 255); }
    int CountColor(QRgb color) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == color ? 1 : 0;
        return n;
    }

    TestAppContext app;
    CKrdDoc doc;
    TestViewPort view;
    QImage image { 200, 120, QImage::Format_RGB32 };
    CDC dc;
};

} // namespace

// Profiles and faces are in the id map, owned by the grid, listed only in
// its lists: the document's walk never hands them out.
TEST(GridEntityLists, ProfilesAndFacesAreOwnedButNoMembers)
{
    CKrdDoc doc;
    C3DGridEntity* grid = AddGrid(doc, kGridBox, { kSquare, kSquare }, { kSquare, kSquare });
    const int id = grid->GetID();
    EXPECT_EQ(grid->GetTypeCode(), kGridType);
    EXPECT_EQ(grid->GetProfileIDs(), (std::vector<int> { id + 1, id + 2 }));
    EXPECT_EQ(grid->GetFaceIDs(), (std::vector<int> { id + 3, id + 4 }));
    EXPECT_EQ(grid->GetElementCount(), 2);
    EXPECT_TRUE(grid->GetMemberIDs().empty());
    for (int owned = id + 1; owned <= id + 4; ++owned) {
        ASSERT_NE(doc.GetEntity(owned), nullptr);
        EXPECT_EQ(doc.GetEntity(owned)->GetOwnerID(), id);
    }
    EXPECT_EQ(doc.GetEntityType(id + 3), kShadedFaceType);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { id }));
    std::vector<int> walked;
    {
        CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, CKrdDoc::kWalkEnterAllGroups, nullptr);
        while (CEntity* entity = doc.NextWalkEntity())
            walked.push_back(entity->GetID());
    }
    EXPECT_EQ(walked, (std::vector<int> { id }));
}

// The grid takes the template's colour, group key, profile count, layer,
// flags and angle but no line settings, its points at the origin; a profile
// takes the template's type and colour without line settings, text,
// arrowheads or angle.
TEST(GridEntityLists, CreationTakesTheTemplate)
{
    CKrdDoc doc;
    CDrawEntity params;
    params.SetColor(RGB(10, 20, 30));
    params.SetGroupKey(7);
    params.SetPointCount(3);
    params.SetLayer(4);
    params.SetLineThickness(2.5f);
    params.SetLineScale(3.0f);
    params.SetLineType(5);
    C3DGridEntity* grid = doc.AddGridEntity(&params, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetTypeCode(), kGridType);
    EXPECT_EQ(grid->GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(grid->GetGroupKey(), 7);
    EXPECT_EQ(grid->GetPointCount(), 3);
    EXPECT_EQ(grid->GetLayer(), 4);
    EXPECT_EQ(grid->GetLineThickness(), 0.0f);
    EXPECT_EQ(grid->GetLineScale(), 0.0f);
    EXPECT_EQ(grid->GetLineType(), 0);
    EXPECT_EQ(grid->GetOwnerID(), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(grid->GetColumnLines(), 1);
    EXPECT_EQ(grid->GetSolidKind(), kGridGeneral);
    EXPECT_EQ(grid->GetAttachedID(), 0);
    CPoint3D third(1, 1, 1);
    grid->GetPoints(&third, 1, 2);
    EXPECT_EQ(third.x, 0.0);
    EXPECT_EQ(third.z, 0.0);

    CDrawEntity line;
    line.SetTypeCode(BYTE(kCurveType));
    line.SetColor(RGB(1, 2, 3));
    line.SetLineThickness(4.0f);
    line.SetLineType(3);
    line.SetArrowheads(1, 2);
    line.SetAngle(0.5);
    line.SetText("label");
    line.SetPointCount(2);
    const CPoint3D points[2] = { { 1, 2, 3 }, { 4, 5, 6 } };
    ASSERT_EQ(doc.AddDrawEntity(&line, points, grid), 1);
    auto* profile = dynamic_cast<CDrawEntity*>(grid->GetProfile(1));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetTypeCode(), kCurveType);
    EXPECT_EQ(profile->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(profile->GetLineThickness(), 0.0f);
    EXPECT_EQ(profile->GetLineType(), 0);
    EXPECT_EQ(profile->GetStartArrowhead(), kNoArrowhead);
    EXPECT_EQ(profile->GetAngle(), 0.0);
    EXPECT_EQ(std::string(profile->GetText()), "");
    CPoint3D second;
    profile->GetPoints(&second, 1, 1);
    EXPECT_EQ(second.z, 6.0);
    EXPECT_EQ(doc.AddDrawEntity(nullptr, points, grid), 0);
    line.SetPointCount(2);
    EXPECT_EQ(doc.AddDrawEntity(&line, nullptr, grid), 0);
    EXPECT_EQ(grid->GetProfileIDs().size(), 1u);
}

// Positions 0, below 0 and past the list name nothing in either list.
TEST(GridEntityLists, PositionsOutsideTheListsNameNothing)
{
    CKrdDoc doc;
    C3DGridEntity* grid = AddGrid(doc, kGridBox, { kSquare, kSquare }, { kSquare });
    struct Case {
        int position;
        int profile;
        int face;
    };
    const int id = grid->GetID();
    for (const Case& c : { Case { 0, -1, -1 }, Case { -1, -1, -1 }, Case { 1, id + 1, id + 3 },
             Case { 2, id + 2, -1 }, Case { 3, -1, -1 } }) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(grid->GetFirstListID(c.position), c.profile);
        EXPECT_EQ(grid->GetSecondListID(c.position), c.face);
        EXPECT_EQ(grid->GetProfile(c.position), c.profile < 0 ? nullptr : doc.GetEntity(c.profile));
    }
}

// A point count beyond the profile list names nothing past it: moving,
// drawing, storing and deleting the grid leave the root group and the other
// entities alone.
TEST(GridEntityLists, CountPastTheListTouchesNothingElse)
{
    CKrdDoc doc;
    CEntity* other = AddPlainLine(doc, { { 500, 500, 0 }, { 600, 500, 0 } });
    const int otherID = other->GetID();
    C3DGridEntity* grid = AddGrid(doc, kGridSphere, TwoRows(), {}, 6);
    const int gridID = grid->GetID();
    grid->Move(CPoint3D(10, 20, 0), 0);
    CPoint3D first;
    other->GetPoints(&first, 1, 0);
    EXPECT_EQ(first.x, 500.0);
    EXPECT_EQ(first.y, 500.0);
    CPoint3D moved;
    grid->GetProfile(2)->GetPoints(&moved, 1, 0);
    EXPECT_EQ(moved.x, 30.0);
    EXPECT_EQ(moved.y, 70.0);

    TestViewPort view;
    QImage image(200, 200, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    grid->Draw(&dc, view.handle(), 0, 0);
    CRgn region;
    grid->BuildFillRegion(&region, view.handle());
    dc.DetachImage();
    const std::vector<BYTE> bytes = WriteDrawing(doc);

    grid->Delete();
    EXPECT_EQ(doc.GetEntity(gridID), nullptr);
    EXPECT_EQ(doc.GetEntity(gridID + 1), nullptr);
    EXPECT_EQ(doc.GetEntity(gridID + 2), nullptr);
    EXPECT_EQ(doc.GetEntity(otherID), other);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { otherID }));

    // Stored as the two profiles it has.
    CKrdDoc read;
    ReadDrawing(read, bytes);
    auto* loaded = dynamic_cast<C3DGridEntity*>(read.GetEntity(2));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPointCount(), 2);
    EXPECT_EQ(loaded->GetProfileIDs(), (std::vector<int> { 3, 4 }));
}

// Cell vertices equal to the one before are dropped, the closing one too:
// a full cell has 5 points, a cell at either pole 4.
TEST(GridEntityCells, PoleCellsHaveFourPoints)
{
    CKrdDoc doc;
    const CPoint3D top(0, 0, 10);
    const CPoint3D bottom(0, 0, -10);
    const std::vector<Points> meridians = {
        { top, { 5, 0, 0 }, bottom },
        { top, { 0, 5, 0 }, bottom },
    };
    C3DGridEntity* grid = AddGrid(doc, kGridSphere, meridians);
    Points cell;
    int count = -1;
    grid->GetCellPolygon(cell, &count, 1, 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(cell[0].z, 10.0);
    EXPECT_EQ(cell[1].x, 5.0);
    EXPECT_EQ(cell[2].y, 5.0);
    EXPECT_EQ(cell[3].z, 10.0);
    grid->GetCellPolygon(cell, &count, 1, 1);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(cell[3].x, 5.0);

    C3DGridEntity* plain = AddGrid(doc, kGridGeneral, TwoRows());
    plain->GetCellPolygon(cell, &count, 1, 2);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(cell[0].x, 60.0);
    EXPECT_EQ(cell[1].x, 80.0);
    EXPECT_EQ(cell[2].y, 50.0);
    EXPECT_EQ(cell[3].x, 60.0);
    EXPECT_EQ(cell[4].y, 10.0);
}

// A profile shorter than profile 1, or one that is gone, is never read past:
// the cells and column points it lacks are not there.
TEST(GridEntityCells, ShortOrMissingProfilesAreNotReadPast)
{
    CKrdDoc doc;
    std::vector<Points> rows = TwoRows();
    rows[1].resize(3);
    rows.push_back(TwoRows()[0]);
    C3DGridEntity* grid = AddGrid(doc, kGridSphere, rows);
    Points cell;
    int count = -1;
    grid->GetCellPolygon(cell, &count, 1, 1);
    EXPECT_EQ(count, 5);
    grid->GetCellPolygon(cell, &count, 1, 3);
    EXPECT_EQ(count, 0);
    grid->GetCellPolygon(cell, &count, 3, 0);
    EXPECT_EQ(count, 0);
    Points section;
    grid->GetCrossSectionPoints(4, section, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(section[0].y, 10.0);
    grid->GetCrossSectionPoints(0, section, &count);
    EXPECT_EQ(count, 2);

    doc.GetEntity(grid->GetFirstListID(2))->Delete();
    EXPECT_EQ(grid->GetProfile(2), nullptr);
    grid->GetCellPolygon(cell, &count, 1, 0);
    EXPECT_EQ(count, 0);
    grid->GetCrossSectionPoints(0, section, &count);
    EXPECT_EQ(count, 1);
    TestViewPort view;
    QImage image(200, 200, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    grid->Draw(&dc, view.handle(), 0, 0);
    grid->RecalcExtents(1, 0);
    dc.DetachImage();
    CPoint3D low, high;
    grid->GetExtents(low, high);
    EXPECT_EQ(low.y, 10.0);
    EXPECT_EQ(high.y, 10.0);
}

// Saved and reopened, the grid takes the next id and its profiles and then
// its faces the ids right after it.
TEST(GridEntityArchive, ProfilesThenFacesTakeTheIdsAfterTheGrid)
{
    CKrdDoc source;
    AddPlainLine(source, { { 0, 0, 0 }, { 5, 5, 0 } });
    std::vector<Points> rows = TwoRows();
    rows.push_back(rows[0]);
    C3DGridEntity* grid = AddGrid(source, kGridGeneral, rows, { kSquare, kSquare });
    grid->SetColumnLines(0);
    grid->SetTextureCodeValue(1012);
    AddPlainLine(source, { { 1, 1, 0 }, { 2, 2, 0 } });
    const std::vector<BYTE> bytes = WriteDrawing(source);

    CKrdDoc doc;
    AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
    AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
    ReadDrawing(doc, bytes);
    auto* loaded = dynamic_cast<C3DGridEntity*>(doc.GetEntity(4));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetProfileIDs(), (std::vector<int> { 5, 6, 7 }));
    EXPECT_EQ(loaded->GetFaceIDs(), (std::vector<int> { 8, 9 }));
    for (int id = 5; id <= 9; ++id) {
        ASSERT_NE(doc.GetEntity(id), nullptr);
        EXPECT_EQ(doc.GetEntity(id)->GetOwnerID(), 4);
        EXPECT_EQ(doc.GetEntityType(id), id < 8 ? kLineType : kShadedFaceType);
    }
    EXPECT_EQ(doc.GetEntityType(10), kLineType);
    EXPECT_EQ(doc.GetNextEntityID(), 11);
    EXPECT_EQ(doc.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 2, 3, 4, 10 }));
    EXPECT_EQ(loaded->GetSolidKind(), kGridGeneral);
    EXPECT_EQ(loaded->GetColumnLines(), 0);
    EXPECT_EQ(loaded->GetTextureCode(), 1012);
    CPoint3D point;
    loaded->GetProfile(2)->GetPoints(&point, 1, 4);
    EXPECT_EQ(point.x, 100.0);
    EXPECT_EQ(point.y, 50.0);
}

TEST(GridEntityArchive, EveryPrefixIsRefusedWithTheDocumentUnchanged)
{
    CKrdDoc source;
    AddGrid(source, kGridBox, { kSquare, kSquare }, { kSquare, kSquare });
    AddPlainLine(source, { { 0, 0, 0 }, { 5, 5, 0 } });
    const std::vector<BYTE> bytes = WriteDrawing(source);
    CKrdDoc doc;
    AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
    const DocumentShape before = Shape(doc);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(ReadDrawing(doc, { bytes.begin(), bytes.begin() + std::ptrdiff_t(length) }),
            CArchiveException)
            << length;
        ASSERT_TRUE(Shape(doc) == before) << length;
    }
}

// Stored profile and face counts that are negative or reach beyond the
// stream fail the load and change nothing.
TEST(GridEntityArchive, BrokenCountsAreRefused)
{
    CKrdDoc source;
    C3DGridEntity* grid = AddGrid(source, kGridBox, { kSquare, kSquare }, { kSquare, kSquare });
    const std::vector<BYTE> bytes = WriteDrawing(source);
    const std::string name = "C3DGridEntity";
    const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(found, bytes.end());
    // The point count (the profile count) follows id, colour, thickness,
    // scale, group key and type code.
    const std::size_t pointCount = std::size_t(found - bytes.begin()) + name.size() + 19;
    ASSERT_EQ(bytes[pointCount], 2);
    // The face list: its count and ids follow the profile list's.
    const int id = grid->GetID();
    std::vector<BYTE> lists = { 2, 0 };
    for (int listed : { id + 1, id + 2 })
        for (int i = 0; i < 4; ++i)
            lists.push_back(BYTE(listed >> (8 * i)));
    const auto at = std::search(bytes.begin(), bytes.end(), lists.begin(), lists.end());
    ASSERT_NE(at, bytes.end());
    const std::size_t faceCount = std::size_t(at - bytes.begin()) + lists.size();
    ASSERT_EQ(bytes[faceCount], 2);

    struct Case {
        const char* name;
        std::size_t at;
        std::vector<BYTE> replace; // over the two count bytes
        std::size_t extraIds;
    };
    const Case cases[] = {
        { "negative profile count", pointCount, { 0xFE, 0xFF }, 0 },
        { "profile count beyond the stream", pointCount, { 0x00, 0x40 }, 0 },
        { "face count beyond the stream", faceCount, { 0xF0, 0x7F }, 0 },
        { "32-bit face count beyond the stream", faceCount, { 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40 },
            0 },
        { "face ids there but not the faces", faceCount, { 0x40, 0x00 }, 62 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> broken(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.at));
        broken.insert(broken.end(), c.replace.begin(), c.replace.end());
        broken.insert(broken.end(), c.extraIds * 4, BYTE(7));
        broken.insert(broken.end(), bytes.begin() + std::ptrdiff_t(c.at) + 2, bytes.end());
        CKrdDoc doc;
        AddPlainLine(doc, { { 1, 1, 0 }, { 2, 2, 0 } });
        const DocumentShape before = Shape(doc);
        EXPECT_THROW(ReadDrawing(doc, broken), CArchiveException);
        EXPECT_TRUE(Shape(doc) == before);
    }
}

// A box or an extrusion leaves its last column out (it closes onto the
// first); a closed solid draws every column; without column lines only the
// profiles are drawn.
TEST_F(GridDraw, WireframeColumns)
{
    struct Case {
        const char* name;
        short kind;
        int columnLines;
        int columns;
    };
    const Case cases[] = {
        { "box", kGridBox, 1, 4 },
        { "extrusion", kGridGeneral, 1, 4 },
        { "sphere", kGridSphere, 1, 5 },
        { "cone", kGridCone, 1, 5 },
        { "box without column lines", kGridBox, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fill(Qt::white);
        C3DGridEntity* grid = AddGrid(doc, c.kind, TwoRows());
        grid->SetColumnLines(c.columnLines);
        grid->Draw(&dc, &view, 0, 1);
        int columns = 0;
        for (int j = 0; j < 5; ++j)
            columns += Drawn(20 + 20 * j, 30) ? 1 : 0;
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(Drawn(100, 30), c.columns == 5);
        EXPECT_FALSE(Drawn(30, 30));
        // Both profiles are drawn, in the grid's colour.
        EXPECT_EQ(image.pixel(50, 10), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 255));
        grid->Delete();
    }
}

// Until a shading renderer is installed a shaded grid shows its wireframe.
TEST_F(GridDraw, ShadedWithoutRendererDrawsTheWireframe)
{
    ASSERT_EQ(GetShadeRenderer(), nullptr);
    C3DGridEntity* grid = AddGrid(doc, kGridBox, TwoRows());
    grid->SetFillKind(1);
    doc.SetDepthBufferValid(TRUE);
    grid->Draw(&dc, &view, 0, 1);
    EXPECT_TRUE(Drawn(20, 30));
    EXPECT_TRUE(Drawn(50, 10));
}

// Boxes and extrusions show a depth diamond at the middle of their extents
// and answer there; closed solids show none and answer with their frame or
// body only.
TEST_F(GridDraw, DepthHandlesOnlyOnBoxesAndExtrusions)
{
    struct Case {
        const char* name;
        short kind;
        bool handles;
    };
    app.SetSelectPointColor(RGB(255, 0, 0));
    for (const Case& c : { Case { "box", kGridBox, true }, Case { "extrusion", kGridGeneral, true },
             Case { "sphere", kGridSphere, false }, Case { "cylinder", kGridCylinder, false } }) {
        SCOPED_TRACE(c.name);
        image.fill(Qt::white);
        std::vector<Points> rows = TwoRows();
        for (CPoint3D& p : rows[1])
            p.z = 30.0;
        C3DGridEntity* grid = AddGrid(doc, c.kind, rows);
        grid->DrawSelection(&dc, &view);
        // The diamond about (60, 30): its fill inside, its edge 4 pixels out.
        const bool filled = image.pixel(60, 30) == qRgb(255, 255, 0);
        EXPECT_EQ(filled, c.handles);
        EXPECT_EQ(image.pixel(64, 30) == qRgb(255, 0, 0), c.handles);
        EXPECT_EQ(image.pixel(60, 26) == qRgb(255, 0, 0), c.handles);
        const int code = grid->HitTestHandles(CPoint3D(61, 31, 0));
        if (c.handles)
            EXPECT_EQ(code, kDepthHandleTop);
        else
            EXPECT_NE(code, kDepthHandleTop);
        EXPECT_NE(grid->HitTestHandles(CPoint3D(61, 31, 0)), kDepthHandleBottom);
        grid->Delete();
    }
}

// A box's bottom handle answers 16 where it lies apart from the top one.
TEST_F(GridDraw, BottomDepthHandle)
{
    std::vector<Points> rows = { kSquare, kSquare };
    for (CPoint3D& p : rows[1])
        p.z = 40.0;
    C3DGridEntity* grid = AddGrid(doc, kGridBox, rows);
    // Device y grows with z here, so the two handles part.
    view.forward(1, 2) = 1.0;
    grid->BuildScreenRegion(nullptr, &view);
    EXPECT_EQ(grid->HitTestHandles(CPoint3D(60, 70, 0)), kDepthHandleTop);
    EXPECT_EQ(grid->HitTestHandles(CPoint3D(62, 32, 0)), kDepthHandleBottom);
    EXPECT_EQ(grid->HitTestHandles(CPoint3D(63, 33, 0)), 1);
}

// The rubber band of a grid without an undo copy puts back its fill kind,
// colour and texture.
TEST_F(GridDraw, OutlineWithoutUndoCopyKeepsItsAttributes)
{
    C3DGridEntity* grid = AddGrid(doc, kGridBox, TwoRows());
    grid->SetFillKind(1);
    grid->SetColor(RGB(1, 2, 3));
    grid->SetTextureCodeValue(1005);
    app.SetRubberColor(RGB(0, 200, 0));
    grid->DrawOutline(&dc, &view, 0);
    EXPECT_EQ(image.pixel(20, 30), qRgb(0, 200, 0));
    EXPECT_EQ(grid->GetFillKind(), 1);
    EXPECT_EQ(grid->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(grid->GetTextureCode(), 1005);
    EXPECT_EQ(grid->GetProfile(1)->GetColor(), RGB(1, 2, 3));
    EXPECT_FALSE(grid->IsInProgress());
}

// The fill region of a box is its first profile and the sides to the
// second; of a closed solid the cells that face the viewer.
TEST_F(GridDraw, FillRegions)
{
    std::vector<Points> rows = { kSquare, kSquare };
    for (CPoint3D& p : rows[1])
        p.x += 30.0;
    C3DGridEntity* box = AddGrid(doc, kGridBox, rows);
    CRgn region;
    box->BuildFillRegion(&region, &view);
    EXPECT_TRUE(region.PtInRegion(30, 30));
    EXPECT_TRUE(region.PtInRegion(120, 30));
    EXPECT_FALSE(region.PtInRegion(140, 30));

    // A flat strip whose cells turn counter-clockwise: they face +z, and
    // none does once the solid is turned over about x.
    C3DGridEntity* solid = AddGrid(doc, kGridSphere, TwoRows());
    CRgn cells;
    solid->BuildFillRegion(&cells, &view);
    EXPECT_TRUE(cells.PtInRegion(30, 30));
    EXPECT_TRUE(cells.PtInRegion(95, 45));
    solid->SetRotation(3.1415926535898, 0.0, 0.0);
    solid->UpdateTransform(nullptr);
    solid->BuildFillRegion(&cells, &view);
    CRect turned;
    cells.GetRgnBox(&turned);
    EXPECT_TRUE(turned.IsRectEmpty());
}

// The image map area is the grid's screen rectangle less the offsets.
TEST_F(GridDraw, ImageMapAreaIsTheScreenRectangle)
{
    C3DGridEntity* grid = AddGrid(doc, kGridBox, { kSquare, kSquare });
    const std::string path = ::testing::TempDir() + "grid_map.txt";
    {
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        grid->WriteImageMapArea(&file, 5, 5, &view);
        grid->SetHyperlink("http://example.com/solid");
        grid->WriteImageMapArea(&file, 5, 5, &view);
    }
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("rect"), std::string::npos) << text;
    EXPECT_NE(text.find("13, 3, 97, 47"), std::string::npos) << text;
    EXPECT_EQ(text.find("rect"), text.rfind("rect"));
}

// The undo copy holds copies of the profiles and faces, each profile keeps
// its own undo copy, and a depth drag moves profile 2 and face 2 from it.
TEST_F(GridDraw, UndoCopyAndDepthDrag)
{
    std::vector<Points> rows = { kSquare, kSquare };
    for (CPoint3D& p : rows[1])
        p.z = 20.0;
    C3DGridEntity* grid = AddGrid(doc, kGridBox, rows, rows);
    grid->SetSolidKind(kGridBox);
    const int copyID = grid->Duplicate(0);
    ASSERT_GT(copyID, 0);
    EXPECT_EQ(grid->GetUndoCopyID(), copyID);
    auto* copy = dynamic_cast<C3DGridEntity*>(doc.GetEntity(copyID));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSolidKind(), kGridBox);
    EXPECT_EQ(copy->GetProfileIDs(), (std::vector<int> { copyID + 1, copyID + 2 }));
    EXPECT_EQ(copy->GetFaceIDs(), (std::vector<int> { copyID + 3, copyID + 4 }));
    EXPECT_TRUE(copy->GetMemberIDs().empty());
    EXPECT_EQ(grid->GetProfile(2)->GetUndoCopyID(), copyID + 2);
    EXPECT_EQ(doc.GetEntity(copyID + 3)->GetOwnerID(), copyID);

    for (int drag = 0; drag < 2; ++drag) {
        grid->DragDepthHandle(&dc, &view, 1, 5.0);
        CPoint3D profilePoint, facePoint;
        grid->GetProfile(2)->GetPoints(&profilePoint, 1, 0);
        grid->GetFace(2)->GetPoints(&facePoint, 1, 0);
        EXPECT_EQ(profilePoint.z, 25.0);
        EXPECT_EQ(facePoint.z, 25.0);
    }
    EXPECT_FALSE(grid->IsInProgress());
}

// A shade mode gives the grid and its faces the material and the colour,
// and its profiles the colour; a plain colour drops the material.
TEST(GridEntityCopies, ShadeModeAndColour)
{
    CKrdDoc doc;
    C3DGridEntity* grid = AddGrid(doc, kGridBox, { kSquare, kSquare }, { kSquare, kSquare });
    grid->SetShadeMode(1007, RGB(9, 8, 7));
    EXPECT_EQ(grid->GetTextureCode(), 1007);
    EXPECT_EQ(grid->GetColor(), RGB(9, 8, 7));
    for (int position = 1; position <= 2; ++position) {
        auto* face = dynamic_cast<CShadeEntity*>(grid->GetFace(position));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetTextureCode(), 1007);
        EXPECT_EQ(face->GetColor(), RGB(9, 8, 7));
        EXPECT_EQ(grid->GetProfile(position)->GetColor(), RGB(9, 8, 7));
    }
    grid->SetColor(RGB(1, 1, 1));
    EXPECT_EQ(grid->GetTextureCode(), 0);
    EXPECT_EQ(grid->GetProfile(2)->GetColor(), RGB(1, 1, 1));
}

// A clone in another document is a grid with its own profiles and faces.
TEST(GridEntityCopies, CloneIntoAnotherDocument)
{
    CKrdDoc source;
    C3DGridEntity* grid = AddGrid(source, kGridBox, { kSquare, kSquare }, { kSquare });
    CKrdDoc target;
    AddPlainLine(target, { { 1, 1, 0 }, { 2, 2, 0 } });
    auto* clone = dynamic_cast<C3DGridEntity*>(grid->CloneIntoDocument(0, &target));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetID(), 2);
    EXPECT_EQ(clone->GetProfileIDs(), (std::vector<int> { 3, 4 }));
    EXPECT_EQ(clone->GetFaceIDs(), (std::vector<int> { 5 }));
    EXPECT_EQ(target.GetRootGroup()->GetMemberIDs(), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(grid->GetUndoCopyID(), -1);
    CPoint3D low, high;
    clone->GetExtents(low, high);
    EXPECT_EQ(high.x, 100.0);
}

// An extruded text is one grid per outline, the later ones members of the
// first. Its copy moved (in another document or in its own) has every
// outline's profiles, faces and extents where it is drawn.
struct NestedMoveCase {
    const char* name;
    bool otherDocument;
    CPoint3D offset;
};

void PrintTo(const NestedMoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridEntityNestedMove : public ::testing::TestWithParam<NestedMoveCase> { };

TEST_P(GridEntityNestedMove, EveryOutlineFollowsTheCopy)
{
    const NestedMoveCase& c = GetParam();
    const Points second
        = { { 200, 300, 0 }, { 260, 300, 0 }, { 260, 400, 0 }, { 200, 400, 0 }, { 200, 300, 0 } };
    auto deeper = [](Points points) {
        for (CPoint3D& p : points)
            p.z = 5;
        return points;
    };
    CKrdDoc source;
    C3DGridEntity* first = AddGrid(source, kGridGeneral, { kSquare, deeper(kSquare) }, { kSquare });
    AddGrid(source, kGridGeneral, { second, deeper(second) }, { second }, -1, first);
    first->RecalcExtents(1, 0);
    CKrdDoc target;
    CKrdDoc& home = c.otherDocument ? target : source;
    C3DGridEntity* copy = nullptr;
    if (c.otherDocument) {
        copy = dynamic_cast<C3DGridEntity*>(first->CloneIntoDocument(0, &target));
    } else {
        copy = dynamic_cast<C3DGridEntity*>(source.GetEntity(first->Duplicate(0)));
    }
    ASSERT_NE(copy, nullptr);
    std::vector<C3DGridEntity*> nested;
    for (int id : copy->GetMemberIDs()) {
        if (auto* grid = dynamic_cast<C3DGridEntity*>(home.GetEntity(id)))
            nested.push_back(grid);
    }
    ASSERT_EQ(nested.size(), 1u);

    copy->Move(c.offset, 0);
    copy->RecalcExtents(1, 0);

    CPoint3D low, high;
    copy->GetExtents(low, high);
    EXPECT_EQ(low.x, 20 + c.offset.x);
    EXPECT_EQ(low.y, 10 + c.offset.y);
    EXPECT_EQ(high.x, 260 + c.offset.x);
    EXPECT_EQ(high.y, 400 + c.offset.y);
    EXPECT_EQ(high.z, 5 + c.offset.z);
    nested[0]->GetExtents(low, high);
    EXPECT_EQ(low.x, 200 + c.offset.x);
    EXPECT_EQ(low.y, 300 + c.offset.y);
    EXPECT_EQ(high.y, 400 + c.offset.y);
    CPoint3D p;
    nested[0]->GetProfile(2)->GetPoints(&p, 1, 2);
    EXPECT_EQ(p.x, 260 + c.offset.x);
    EXPECT_EQ(p.z, 5 + c.offset.z);
    nested[0]->GetFace(1)->GetPoints(&p, 1, 0);
    EXPECT_EQ(p.y, 300 + c.offset.y);
    // The original stays where it was.
    first->RecalcExtents(1, 0);
    first->GetExtents(low, high);
    EXPECT_EQ(high.y, 400.0);
}

INSTANTIATE_TEST_SUITE_P(Copies, GridEntityNestedMove,
    ::testing::Values(NestedMoveCase { "CloneMovedDown", true, { 15, -164, 0 } },
        NestedMoveCase { "CloneMovedInDepth", true, { -3, 7, 11 } },
        NestedMoveCase { "DuplicateMoved", false, { 40, 25, 0 } }),
    [](const ::testing::TestParamInfo<NestedMoveCase>& info) {
        return std::string(info.param.name);
    });

// The rubber band of the solid commands: a box of the two points two
// drawing units deep, a sphere of meridians turned a sixteenth of a turn
// each.
TEST(GridEntityPrimitive, BoxAndSphere)
{
    CKrdDoc doc;
    C3DGridEntity* box = AddGrid(doc, kGridBox, { {}, {} }, { {}, {} });
    CPoint3D corners[2] = { { 10, 20, 5 }, { 50, 80, 7 } };
    box->BuildPrimitive(corners, 2);
    EXPECT_EQ(corners[0].z, 0.0);
    ASSERT_EQ(box->GetProfile(2)->GetPointCount(), 5);
    ASSERT_EQ(box->GetFace(1)->GetPointCount(), 5);
    CPoint3D top;
    box->GetProfile(2)->GetPoints(&top, 1, 2);
    EXPECT_EQ(top.z, 2.0 * doc.GetDrawingUnit());
    EXPECT_TRUE((top.x == 10.0 || top.x == 50.0) && (top.y == 20.0 || top.y == 80.0));

    std::vector<Points> empty(17);
    C3DGridEntity* sphere = AddGrid(doc, kGridSphere, empty);
    CPoint3D span[2] = { { 0, 0, 0 }, { 40, 60, 0 } };
    sphere->BuildPrimitive(span, 2);
    const int columns = sphere->GetColumnCount();
    EXPECT_EQ(columns, 17);
    const CPoint3D centre(20, 30, 0);
    for (int position = 1; position <= 17; ++position) {
        ASSERT_EQ(sphere->GetProfile(position)->GetPointCount(), columns) << position;
        for (int j = 0; j < columns; ++j) {
            CPoint3D p;
            sphere->GetProfile(position)->GetPoints(&p, 1, j);
            const double r = std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z);
            EXPECT_GE(r, 20.0 - 1e-9);
            EXPECT_LE(r, 20.0 / std::cos(3.1415926535898 / 16) + 1e-6);
        }
    }
    // The turns leave the poles where they were: the cells there close on
    // three points.
    Points cell;
    int count = 0;
    sphere->GetCellPolygon(cell, &count, 5, 0);
    EXPECT_EQ(count, 4);
    sphere->GetCellPolygon(cell, &count, 5, columns - 2);
    EXPECT_EQ(count, 4);
    // A full turn and one step: the last profile lies on the first.
    for (int j = 0; j < columns; ++j) {
        CPoint3D a, b;
        sphere->GetProfile(1)->GetPoints(&a, 1, j);
        sphere->GetProfile(17)->GetPoints(&b, 1, j);
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.z, b.z, 1e-9);
    }
}
