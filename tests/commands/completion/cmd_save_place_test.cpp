// The placing completions given the way a person gives them (start, points,
// Enter): arrows, point marks, the dimension engine's kinds with their
// attributes and refusals, and Merge's drawing-handle step.
#include "../dispatch/dispatch_test_support.h"

#include "../../support/test_view_port.h"
#include "commands/completion/krd_cmd_save.h"
#include "dimension/kd_dim.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kArrow = 10018;
constexpr WORD kPointmark = 10021;
constexpr WORD kMerge = 10043;

struct Drawing {
    Drawing()
    {
        view.FlipY(120);
        view.document = &doc;
        doc.AddView(&view);
        app.activeDocument = &doc;
    }
    ~Drawing() { doc.RemoveView(&view); }
    // Start, the points, Enter; the entities made.
    std::vector<CDrawEntity*> Run(WORD id, const std::vector<CPoint3D>& points)
    {
        const int first = doc.GetNextEntityID();
        app.StartCommand(doc, id, 8);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        doc.OnFinishCommand();
        std::vector<CDrawEntity*> made;
        for (int entityId = first; entityId < doc.GetNextEntityID(); ++entityId)
            if (auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(entityId)))
                made.push_back(entity);
        return made;
    }
    CommandAppContext app;
    RecordingFrame frame;
    CKrdDoc doc;
    TestViewPort view;
};

std::vector<CPoint3D> PointsOf(CEntity& entity)
{
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

TEST(PlaceArrow, HeadIsTheSizeOptionAtTheTextSizeAndOnlyAtTheEnd)
{
    Drawing d;
    d.app.arrowHeadSize = 2.0;
    d.app.textSize = 0.5;
    d.app.arrowHeadType = 3;
    const auto made = d.Run(kArrow, { { 0, 0, 0 }, { 40, 10, 0 } });
    EXPECT_TRUE(d.app.failures.empty());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made[0]->GetArrowheadSize(), 1.0);
    EXPECT_EQ(made[0]->GetStartArrowhead(), kNoArrowhead);
    EXPECT_EQ(made[0]->GetEndArrowhead(), 3);
    EXPECT_EQ(PointsOf(*made[0]).size(), 2u);
}

TEST(PlacePointMark, ThreePointsFlatOnTheGroundWithTheMarkType)
{
    Drawing d;
    d.app.pointMarkSize = 2.0;
    d.app.pointMarkType = 5;
    const auto made = d.Run(kPointmark, { { 10, 20, 5 } });
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), kPointMarkType);
    EXPECT_EQ(made[0]->GetLineType(), 5);
    const auto points = PointsOf(*made[0]);
    ASSERT_EQ(points.size(), 3u);
    const CPoint3D expected[3] = { { 10, 20, 0 }, { 10, 20, 0 }, { 10, 22, 0 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(points[std::size_t(i)].z, 0.0) << i;
    }
}

// Stand-ins for the engine's kinds: one adds a line of the engine's
// attributes, one meets a document that refuses.
int MakeFromRecord(CKdDim& engine, std::vector<CPoint3D>& points, int& count)
{
    if (count < 2)
        return 1;
    CDrawEntity record;
    engine.m_attr.CopyTo(&record, 0);
    record.SetPointCount(short(count));
    return engine.m_pDoc->AddEntityFromParams(&record, "", points.data());
}

int RefusedByDocument(CKdDim&, std::vector<CPoint3D>&, int&)
{
    return 0;
}

struct DimensionCase {
    std::string name;
    WORD command;
    bool colorCurrent;
    bool layerCurrent;
    int type;
};

void PrintTo(const DimensionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceDimension : public ::testing::TestWithParam<DimensionCase> {
protected:
    void SetUp() override { SetDimensionKindRoutine(GetParam().command, &MakeFromRecord); }
    void TearDown() override { SetDimensionKindRoutine(GetParam().command, nullptr); }
};

TEST_P(PlaceDimension, RecordTakesTheDimensionOrCurrentColourAndLayer)
{
    const DimensionCase& c = GetParam();
    // The drawing reads its dimension options when it is made.
    WriteProfileInt("Drawing Options", "DimColorCurrent", c.colorCurrent ? 1 : 0);
    WriteProfileInt("Drawing Options", "DimLayerCurrent", c.layerCurrent ? 1 : 0);
    Drawing d;
    d.app.currentColor = RGB(1, 2, 3);
    d.doc.SetDimensionColor(RGB(200, 0, 0));
    d.doc.SetCurrentLayer(4);
    d.doc.SetDimensionLayer(7);
    ASSERT_EQ(d.doc.GetDimColorCurrent(), c.colorCurrent ? 1 : 0);
    const auto made = d.Run(c.command, { { 0, 0, 0 }, { 50, 0, 0 }, { 25, 20, 0 } });
    EXPECT_TRUE(d.app.failures.empty());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetColor(), c.colorCurrent ? RGB(1, 2, 3) : RGB(200, 0, 0));
    EXPECT_EQ(made[0]->GetLayer(), c.layerCurrent ? 4 : 7);
    EXPECT_EQ(made[0]->GetTypeCode(), c.type);
    EXPECT_EQ(made[0]->GetLineType(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlaceDimension,
    ::testing::Values(DimensionCase { "LinearInDimensionColour", 10120, false, false, 75 },
        DimensionCase { "DistanceOnlyOnCurrentLayer", 10316, false, true, 75 },
        DimensionCase { "AngleInCurrentColour", 10121, true, false, 74 },
        DimensionCase { "CoordinateAllCurrent", 10181, true, true, 81 }),
    [](const ::testing::TestParamInfo<DimensionCase>& info) { return info.param.name; });

TEST(PlaceDimensionRefusal, RefusedDimensionFailsTooFewPointsDoNot)
{
    Drawing d;
    SetDimensionKindRoutine(10120, &RefusedByDocument);
    d.Run(10120, { { 0, 0, 0 }, { 50, 0, 0 }, { 25, 20, 0 } });
    EXPECT_EQ(d.app.failures.size(), 1u);
    SetDimensionKindRoutine(10120, &MakeFromRecord);
    d.app.failures.clear();
    EXPECT_TRUE(d.Run(10120, { { 0, 0, 0 } }).empty());
    EXPECT_TRUE(d.app.failures.empty());
    SetDimensionKindRoutine(10120, nullptr);
    // Without its kind the command waits for the engine.
    d.Run(10120, { { 0, 0, 0 }, { 50, 0, 0 }, { 25, 20, 0 } });
    EXPECT_EQ(d.app.failures.size(), 1u);
}

class PlaceMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("merged.tsy");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        d.app.mergeFilePath = path.toUtf8().constData();
        d.app.mergeSelectsNew = 1;
        std::vector<CPoint3D> line { { 20, 20, 0 }, { 30, 20, 0 } };
        d.doc.AddEntity(kLineType, line.data(), 2, "");
        d.doc.AddEntity(kLineType, line.data(), 2, "");
        d.doc.SetEntityFlags(2, 1);
        d.doc.RebuildSelection();
    }
    QTemporaryDir dir;
    QString path;
    Drawing d;
};

TEST_F(PlaceMerge, FileGoneFailsAndKeepsTheSelection)
{
    ASSERT_TRUE(QFile::remove(path));
    d.Run(kMerge, { { 1, 1, 0 }, { 5, 5, 0 } });
    ASSERT_EQ(d.app.failures.size(), 1u);
    EXPECT_EQ(d.doc.GetEntityFlags(2) & 1, 1);
    EXPECT_EQ(d.doc.GetEntityFlags(1) & 1, 0);
}

TEST_F(PlaceMerge, EqualHandlesGiveOneReferencePoint)
{
    d.Run(kMerge, { { 3, 4, 0 }, { 3, 4, 0 } });
    EXPECT_TRUE(d.app.failures.empty());
    ASSERT_EQ(d.doc.GetHandlePoints()->count, 1);
    EXPECT_DOUBLE_EQ(d.doc.GetHandlePoints()->points[0].x, 3.0);
    d.Run(kMerge, { { 3, 4, 0 }, { 9, 4, 0 } });
    EXPECT_EQ(d.doc.GetHandlePoints()->count, 2);
}

} // namespace
