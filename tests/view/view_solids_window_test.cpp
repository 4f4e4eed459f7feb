// 3-D grids and a Text Art object in a real drawing window: a drawing that
// holds a box, a sphere and a Text Art opens; a click on the box shows its
// frame and both depth diamonds, on the sphere only its frame; in
// point-select mode the Text Art shows its control lines and their handles.
// Each picture is compared with its expected one in tests/data/view.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

using Points = std::vector<CPoint3D>;

constexpr COLORREF kSolidColor = RGB(0, 0, 160);
constexpr WORD kRegenerateAllViews = 10350;

// The two-point box of a solid command at these world corners, tilted so
// that its two depth handles part on the screen.
void AddBox(CKrdDoc& doc, const CPoint3D& low, const CPoint3D& high)
{
    CDrawEntity params;
    params.SetColor(kSolidColor);
    params.SetPointCount(2);
    C3DGridEntity* box = doc.AddGridEntity(&params, nullptr);
    ASSERT_TRUE(box);
    box->SetSolidKind(kGridBox);
    CDrawEntity line;
    line.SetTypeCode(BYTE(kLineType));
    line.SetColor(kSolidColor);
    line.SetPointCount(0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(doc.AddDrawEntity(&line, nullptr, box), 1);
        CDrawEntity face;
        face.SetColor(kSolidColor);
        const double up[3] = { 0, 0, 1 };
        ASSERT_EQ(doc.AddShadeEntity(&face, nullptr, box, up), 1);
    }
    CPoint3D corners[2] = { low, high };
    box->BuildPrimitive(corners, 2);
    box->RecalcExtents(1, 0);
    box->CenterReferencePoint();
    box->SetRotation(0.6, 0.0, 0.0);
    box->UpdateTransform(nullptr);
}

// A sphere as the Sphere command makes it: the meridian of its frame turned
// a full turn in 16 steps, each copy a profile.
void AddSphere(CKrdDoc& doc, const CPoint3D& centre, double radius)
{
    std::vector<CPoint3D> meridian = { centre, centre.Offset(radius, 0, 0) };
    int count = 2;
    SolidFrame frame;
    int sense = 0;
    ASSERT_EQ(BuildSolidFrame(meridian, &count, frame, kSphereCommand, 16, 16, &sense), 1);
    CDrawEntity params;
    params.SetColor(kSolidColor);
    params.SetPointCount(17);
    C3DGridEntity* sphere = doc.AddGridEntity(&params, nullptr);
    ASSERT_TRUE(sphere);
    sphere->SetSolidKind(kGridSphere);
    CDrawEntity line;
    line.SetTypeCode(BYTE(kLineType));
    line.SetColor(kSolidColor);
    ASSERT_EQ(doc.AddRevolvedProfiles(
                  &line, meridian.data(), count, frame, 2 * 3.1415926535898, 16, sphere),
        1);
    sphere->RecalcExtents(1, 0);
    sphere->CenterReferencePoint();
}

// A Text Art object on two control lines from `start` to `end`, the second
// `up` above the first.
void AddTextArt(CKrdDoc& doc, const CPoint3D& start, const CPoint3D& end, const CPoint3D& up)
{
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArtType));
    params.SetColor(RGB(0, 0, 0));
    // Its code: both lines run from their first points.
    params.SetLineType(0);
    // A Text Art object's own points are its characters' scale records.
    const CPoint3D records[3] = { { 1, 1, 0 }, { 1, 1, 0 }, { 1, 1, 0 } };
    const int id = doc.GetNextEntityID();
    ASSERT_EQ(doc.AddTextEntity(&params,
                  "Art\x14"
                  "4000000034Liberation Sans",
                  records, 3),
        1);
    auto* text = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    ASSERT_TRUE(text);
    for (double k : { 0.0, 1.0 }) {
        const CPoint3D line[2]
            = { start.Offset(up.x * k, up.y * k, 0), end.Offset(up.x * k, up.y * k, 0) };
        CDrawEntity member;
        member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
        ASSERT_EQ(doc.AddTextDrawEntity(&member, "", line, 2, text), 1);
    }
    text->SetLineThickness(2.0f);
    text->SetFillKind(1);
    text->SetFillColor(RGB(0, 0, 0), 0);
    text->RecalcExtents(1, 0);
}

class SolidsWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The drawing is made and saved by another document, then opened
        // the way the recent-file list opens it.
        auto world = [&](int x, int y) { return WorldAt(QPoint(x, y)); };
        CKrdDoc source;
        ASSERT_TRUE(source.OnNewDocument());
        AddBox(source, world(120, 330), world(300, 220));
        AddSphere(source, world(480, 280), (world(560, 280).x - world(480, 280).x));
        const CPoint3D start = world(620, 320);
        const CPoint3D up = world(620, 270);
        AddTextArt(source, start, world(740, 320), CPoint3D(up.x - start.x, up.y - start.y, 0));
        path = CString((dir.path() + "/solids.tsy").toUtf8().constData());
        ASSERT_TRUE(source.SaveDrawingFile(path));
        ASSERT_TRUE(app->OpenDrawingFile(path, FALSE));
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPathName(), path);
        ASSERT_EQ(doc->GetViews().size(), 1u);
        view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
        ASSERT_TRUE(view);
        widget = view->GetWidget();
    }

    // Compares with tests/data/view/<name>.png.
    void ExpectPicture(const QImage& actual, const std::string& name)
    {
        test_support::ExpectPicture(actual, "view/" + name);
    }
    QImage Area(const QImage& picture) const { return picture.copy(QRect(80, 150, 700, 240)); }
    CEntity* Selected() const
    {
        for (CEntity* entity : Entities())
            if (entity->GetMark() & 1)
                return entity;
        return nullptr;
    }

    CString path;
};

TEST_F(SolidsWindow, TheDrawingOpensWithItsSolidsAndText)
{
    const std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kGridType);
    EXPECT_EQ(entities[1]->GetTypeCode(), kGridType);
    EXPECT_EQ(entities[2]->GetTypeCode(), kTextArtType);
    ExpectPicture(Area(Shown()), "solids_opened");
}

TEST_F(SolidsWindow, AClickOnTheBoxShowsItsFrameAndBothDepthDiamonds)
{
    Click(QPoint(210, 300));
    QApplication::processEvents();
    ASSERT_EQ(Selected(), Entities()[0]);
    ExpectPicture(Area(Shown()), "solids_box_selected");
}

TEST_F(SolidsWindow, AClickOnTheSphereShowsOnlyItsFrame)
{
    Click(QPoint(480, 280));
    QApplication::processEvents();
    ASSERT_EQ(Selected(), Entities()[1]);
    ExpectPicture(Area(Shown()), "solids_sphere_selected");
}

TEST_F(SolidsWindow, InPointSelectModeTheTextArtShowsItsControlLines)
{
    Click(QPoint(680, 295));
    QApplication::processEvents();
    ASSERT_EQ(Selected(), Entities()[2]);
    // The click leaves the object selected as a whole; the point-editing
    // mode is the application's setting that the selection draws by.
    app->SetPointSelect(1);
    // The setting changed behind the window's back: the user has the
    // drawing drawn again (View > Regenerate All Views).
    Command(kRegenerateAllViews);
    ExpectPicture(Area(Shown()), "solids_text_points");
}

} // namespace
