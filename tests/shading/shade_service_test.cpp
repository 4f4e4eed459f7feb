// The renderer's service without a window: a document deleted while its
// sphere renders on the worker takes the render with it, and nothing of it
// reaches the deleted document afterwards.
#include "../support/qt_environment.h"
#include "../support/test_view_port.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "geometry/solid_frames.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "shading/shade_service.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts the render of a shaded sphere in a windowless document, then deletes the document before
// the event loop has run. AddSphere supplies the solid, and the test follows the count of running
// renders from one to zero. No events may be processed between the start and the deletion, or the
// picture could arrive first and the case would go untested.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// Turns a two-point meridian, from the centre to one radius along x, through a full circle in 16
// steps; null means a step failed.
C3DGridEntity* AddSphere(CKrdDoc& doc, const CPoint3D& centre, double radius)
{
    std::vector<CPoint3D> meridian = { centre, centre.Offset(radius, 0, 0) };
    int count = 2;
    SolidFrame frame;
    int sense = 0;
    if (BuildSolidFrame(meridian, &count, frame, kSphereCommand, 16, 16, &sense) != 1)
        return nullptr;
    CDrawEntity params;
    params.SetColor(RGB(0, 0, 160));
    params.SetPointCount(17);
    C3DGridEntity* sphere = doc.AddGridEntity(&params, nullptr);
    if (!sphere)
        return nullptr;
    sphere->SetSolidKind(kGridSphere);
    CDrawEntity line;
    line.SetTypeCode(BYTE(kLineType));
    if (doc.AddRevolvedProfiles(
            &line, meridian.data(), count, frame, 2 * 3.1415926535898, 16, sphere)
        != 1)
        return nullptr;
    sphere->RecalcExtents(1, 0);
    sphere->CenterReferencePoint();
    sphere->SetFillKind(1);
    return sphere;
}

} // namespace

TEST(ShadeService, ADocumentDeletedWhileItsObjectRendersTakesTheRenderWithIt)
{
    InstallShadingRenderer();
    const ShadeRenderer* renderer = GetShadeRenderer();
    ASSERT_TRUE(renderer && renderer->renderEntity);
    {
        auto doc = std::make_unique<CKrdDoc>();
        TestViewPort view;
        doc->AddView(&view);
        doc->SetActiveView(&view);
        C3DGridEntity* sphere = AddSphere(*doc, CPoint3D(100, 80, 0), 60);
        ASSERT_TRUE(sphere);
        QImage image(300, 200, QImage::Format_RGB32);
        CDC dc;
        dc.AttachImage(&image);
        // The 0 comes back with the render still running, so the image can be detached at once.
        EXPECT_EQ(renderer->renderEntity(&dc, &view, *doc, sphere->GetID(), 0, 0), 0);
        dc.DetachImage();
        ASSERT_EQ(RunningShadedRenders(doc.get()), 1);
        // The view is still alive here, and the count is read without processing events, so the
        // deletion itself has to end the render.
        doc.reset();
        EXPECT_EQ(RunningShadedRenders(), 0);
    }
    // The worker's image comes back to nobody.
    QDeadlineTimer limit(2000);
    while (!limit.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(RunningShadedRenders(), 0);
    SetShadeRenderer(nullptr);
}
