// Shaded solids in a real drawing window, as a person draws them: View >
// Create Shaded, Draw > 3-D Objects > Sphere by a press, a drag and a
// release. The screen shows the sphere shaded (compared with its expected
// picture in tests/data/shading), tilting it renders it again, a cancel
// request before its image is back leaves the view without it, and the
// printed page (poppler's pdftoppm) shows it shaded too. With View > Create
// as Wireframe the sphere is its wireframe.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"

#include "entities/grid_entity.h"
#include "platform/cmd_target.h"
#include "platform/dc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCreateAsWireframe = 10864;
constexpr WORD kCreateShaded = 10866;
constexpr WORD kSphere = 10676;
constexpr WORD kEsc = 10070;
constexpr WORD kSelectAll = 10133;
constexpr WORD kTiltUp = 10714;
constexpr WORD kCancelRequest = 10401;
constexpr WORD kRegenerateAllViews = 10350;
constexpr WORD kPrint = 10017;
constexpr WORD kWireframe = 10756;
constexpr WORD kLighting = 10758;
constexpr WORD kLightFront = 34005;
constexpr WORD kLightLowerRight = 34009;
constexpr WORD kLightLeft = 34004;

const QPoint kFrom(340, 240);
const QPoint kTo(460, 360);

bool Paper(QRgb c)
{
    return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

class ShadingWindow : public test_support::DrawingWindowTest {
protected:
    void DrawSphere()
    {
        Command(kSphere);
        Drag(kFrom, kTo, 6);
        Command(kEsc);
        QApplication::processEvents();
    }
    // Where the sphere shows: the middle of its screen rectangle, and the
    // radius of the disc within it (widget positions).
    void Disc(QPoint* centre, int* radius) const
    {
        CRect rect;
        Sphere()->GetScreenRect(&rect, view, 1);
        CPoint middle((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        view->ClientToScreen(&middle);
        *centre = widget->mapFromGlobal(QPoint(middle.x, middle.y));
        // The rectangle has a margin of 2 pixels round the disc.
        *radius = (std::min(rect.Width(), rect.Height()) - 4) / 2;
    }
    C3DGridEntity* Sphere() const
    {
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity))
                return grid;
        return nullptr;
    }
    // The share of the pixels within `radius` of the centre that are not
    // paper.
    static double Covered(const QImage& picture, QPoint centre, int radius)
    {
        int inside = 0, covered = 0;
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x) {
                if (x * x + y * y > radius * radius)
                    continue;
                ++inside;
                covered += !Paper(picture.pixel(centre.x() + x, centre.y() + y));
            }
        return inside ? double(covered) / inside : 0.0;
    }
    // The check mark a menu item shows: 0, 1, or 2 for indeterminate.
    int Checked(UINT id)
    {
        CTestCmdUI ui(id);
        ui.m_nCheck = -1;
        ui.DoUpdate(frame, FALSE);
        return ui.m_nCheck;
    }
    static int Differences(const QImage& a, const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    QImage Area(const QImage& shown) const { return shown.copy(QRect(260, 160, 280, 280)); }
};

// Shaded: the disc is filled, lit from the viewer (lighter in the middle
// than near the rim), in the sphere's colour; tilted, it is rendered again
// and still filled.
TEST_F(ShadingWindow, ASphereCreatedShadedShowsShaded)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    ASSERT_EQ(app->GetCurrentFillMode(), 1);
    const QImage blank = Shown();
    DrawSphere();
    C3DGridEntity* sphere = Sphere();
    ASSERT_TRUE(sphere);
    ASSERT_EQ(sphere->GetFillKind(), 1);
    const QImage shown = Shown();
    EXPECT_TRUE(sphere->HasShadeBitmap());
    QPoint centre;
    int radius = 0;
    Disc(&centre, &radius);
    ASSERT_GT(radius, 30);
    EXPECT_GT(Covered(shown, centre, radius - 3), 0.99);
    const QRgb middle = shown.pixel(centre);
    const QRgb nearRim = shown.pixel(centre + QPoint(0, radius - 5));
    EXPECT_GT(qGray(middle), qGray(nearRim) + 20);
    test_support::ExpectPicture(Area(shown), "shading/sphere_shaded");

    Command(kSelectAll);
    Command(kTiltUp);
    const QImage tilted = Shown();
    EXPECT_TRUE(sphere->HasShadeBitmap());
    EXPECT_GT(Differences(Area(tilted), Area(shown)), 200) << "rendered again, turned";
    EXPECT_GT(Covered(tilted, centre, radius - 3), 0.99);
    EXPECT_GT(Differences(tilted, blank), 10000);
}

// As a wireframe the sphere is lines: most of the disc is paper.
TEST_F(ShadingWindow, ASphereCreatedAsWireframeShowsItsLines)
{
    Command(kCreateAsWireframe);
    ASSERT_EQ(app->GetCurrentFillMode(), 0);
    DrawSphere();
    ASSERT_TRUE(Sphere());
    EXPECT_EQ(Sphere()->GetFillKind(), 0);
    QPoint centre;
    int radius = 0;
    Disc(&centre, &radius);
    ASSERT_GT(radius, 30);
    const double covered = Covered(Shown(), centre, radius - 3);
    EXPECT_GT(covered, 0.02);
    EXPECT_LT(covered, 0.5);
}

// A cancel request that comes before the image is back: no image, no part
// of one on the screen, nothing left running; a later redraw renders it.
TEST_F(ShadingWindow, CancelBeforeTheImageIsBackLeavesTheViewWithoutIt)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    ASSERT_TRUE(Sphere());
    QPoint centre;
    int radius = 0;
    Disc(&centre, &radius);
    ASSERT_GT(Covered(Shown(), centre, radius - 3), 0.99);
    Command(kSelectAll);
    // The tilt drops the picture; the paint it asks for starts the render,
    // and the request stops it.
    Command(kTiltUp);
    Command(kCancelRequest);
    const QImage cancelled = Shown();
    EXPECT_EQ(RunningShadedRenders(), 0);
    EXPECT_FALSE(Sphere()->HasShadeBitmap());
    EXPECT_LT(Covered(cancelled, centre, radius - 10), 0.05) << "no half image";
    EXPECT_FALSE(frame->GetCancelRequest());
    Command(kRegenerateAllViews);
    EXPECT_GT(Covered(Shown(), centre, radius - 10), 0.99);
    EXPECT_TRUE(Sphere()->HasShadeBitmap());
}

// View > 3-D View > Wireframe shows the selected sphere as its lines and,
// chosen again, shaded; its item is checked while it shows the wireframe.
TEST_F(ShadingWindow, WireframeSwitchesTheSelectedSolid)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    C3DGridEntity* sphere = Sphere();
    ASSERT_TRUE(sphere);
    QPoint centre;
    int radius = 0;
    Disc(&centre, &radius);
    const QImage shaded = Shown();
    Command(kSelectAll);
    EXPECT_EQ(Checked(kWireframe), 0);
    Command(kWireframe);
    EXPECT_EQ(sphere->GetFillKind(), 0);
    EXPECT_LT(Covered(Shown(), centre, radius - 3), 0.5);
    EXPECT_EQ(Checked(kWireframe), 1);
    Command(kWireframe);
    EXPECT_EQ(sphere->GetFillKind(), 1);
    Command(kEsc);
    EXPECT_EQ(Differences(Shown(), shaded), 0);
}

// The light positions: the first is the light at the viewer (its item is
// checked); another moves the light, the sphere is rendered again with its
// lighter side towards it, and the file keeps it.
TEST_F(ShadingWindow, ALightPositionRendersTheSolidLitFromThere)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    C3DGridEntity* sphere = Sphere();
    ASSERT_TRUE(sphere);
    QPoint centre;
    int radius = 0;
    Disc(&centre, &radius);
    Command(kSelectAll);
    EXPECT_EQ(sphere->GetLightPosition(), 4);
    EXPECT_EQ(Checked(kLightFront), 1);
    EXPECT_EQ(Checked(kLightLowerRight), 0);
    Command(kLightLowerRight);
    EXPECT_EQ(sphere->GetLightPosition(), 8);
    EXPECT_EQ(Checked(kLightLowerRight), 1);
    Command(kEsc);
    const QImage shown = Shown();
    const QPoint lowerRight = centre + QPoint(radius / 2, radius / 2);
    const QPoint upperLeft = centre - QPoint(radius / 2, radius / 2);
    EXPECT_GT(qGray(shown.pixel(lowerRight)), qGray(shown.pixel(upperLeft)) + 20);
    EXPECT_TRUE(doc->IsModified());
}

// Lighting drops the nine light positions at the cursor; "Left" lights the
// sphere from the left.
TEST_F(ShadingWindow, LightingOffersTheLightPositions)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    C3DGridEntity* sphere = Sphere();
    ASSERT_TRUE(sphere);
    Command(kSelectAll);
    QStringList offered;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : popup->actions())
            offered << action->text();
        for (QAction* action : popup->actions())
            if (action->text() == "Left") {
                test_support::UserClick(popup, popup->actionGeometry(action).center());
                return;
            }
        popup->close();
    });
    timer->start();
    Command(kLighting);
    QApplication::processEvents();
    EXPECT_EQ(offered.size(), 9);
    EXPECT_EQ(sphere->GetLightPosition(), 1);
    EXPECT_EQ(Checked(kLightLeft), 1);
}

// A picture of the drawing made off the screen (as Copy Image makes it)
// has the shaded sphere rendered in it even when no paint rendered it
// before; the screen's own paint renders it on the worker.
TEST_F(ShadingWindow, APictureMadeOffTheScreenRendersTheSolidAtOnce)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    C3DGridEntity* sphere = Sphere();
    ASSERT_TRUE(sphere);
    Shown();
    QPoint centre;
    int radius = 0;
    Disc(&centre, &radius);
    CPoint client = ClientAt(centre);
    auto picture = [&](bool now) {
        sphere->FreeShadeBitmap();
        CRect area;
        view->GetClientRect(&area);
        QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        const double clip[4] = { 0, 0, double(area.Width()), double(area.Height()) };
        if (now) {
            ShadeRenderNow renderNow;
            doc->DrawEntities(&dc, view, clip, 0, FALSE, 0);
        } else {
            doc->DrawEntities(&dc, view, clip, 0, FALSE, 0);
        }
        dc.DetachImage();
        return image;
    };
    const QImage later = picture(false);
    EXPECT_TRUE(Paper(later.pixel(client.x, client.y)));
    CancelShadedRenders();
    const QImage now = picture(true);
    EXPECT_FALSE(Paper(now.pixel(client.x, client.y)));
    EXPECT_GT(Covered(now, QPoint(client.x, client.y), radius - 3), 0.99);
}

// The drawing closed while its sphere's render runs: once the document is
// gone nothing of the render is left running, and the program goes on.
TEST_F(ShadingWindow, ClosingTheDrawingWhileItRendersEndsTheRender)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    C3DGridEntity* sphere = Sphere();
    ASSERT_TRUE(sphere);
    Shown();
    // What the next paint does for the sphere once its picture is gone:
    // the render starts and the paint goes on.
    sphere->FreeShadeBitmap();
    const ShadeRenderer* renderer = GetShadeRenderer();
    ASSERT_TRUE(renderer && renderer->renderEntity);
    CRect area;
    view->GetClientRect(&area);
    QImage image(area.Width(), area.Height(), QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    EXPECT_EQ(renderer->renderEntity(&dc, view, *doc, sphere->GetID(), 0, 0), 0);
    dc.DetachImage();
    ASSERT_EQ(RunningShadedRenders(doc), 1);
    doc->SetModifiedFlag(FALSE);
    doc->OnFileClose();
    for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(app->GetCurrentDocument(), nullptr);
    doc = nullptr;
    // The window goes at once, the document on the loop's next turn.
    test_support::LetTheLoopRun();
    EXPECT_EQ(RunningShadedRenders(), 0);
    // A new drawing renders its own sphere.
    Command(57600);
    QApplication::processEvents();
    TakeCurrentDrawing();
    ASSERT_EQ(app->GetCurrentFillMode(), 1);
    DrawSphere();
    ASSERT_TRUE(Sphere());
    Shown();
    EXPECT_TRUE(Sphere()->HasShadeBitmap());
}

bool Have(const char* tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// File > Print to a PDF file: the page shows the sphere filled and shaded.
TEST_F(ShadingWindow, ThePrintedSphereIsShaded)
{
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    DrawSphere();
    ASSERT_TRUE(Sphere());
    Shown();
    const QString path = dir.path() + "/sphere.pdf";
    int shown = 0;
    test_support::WhenModalShown(
        "Tessaly Print Command", [](QWidget* w) { test_support::Press(w, "OK"); }, &shown);
    const QString folder = QDir::currentPath();
    QDir::setCurrent(QFileInfo(path).absolutePath());
    test_support::WhenFileDialogShownType(QFileInfo(path).fileName());
    Command(kPrint);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QFile::exists(path) && doc->GetCurrentCommand() == 10000 && !app->IsPrinting())
            break;
    }
    QDir::setCurrent(folder);
    ASSERT_EQ(shown, 1);
    ASSERT_TRUE(QFile::exists(path));
    QProcess run;
    run.start("pdftoppm", { "-r", "72", "-png", "-singlefile", path, dir.path() + "/page" });
    ASSERT_TRUE(run.waitForFinished(30000));
    const QImage page(dir.path() + "/page.png");
    ASSERT_FALSE(page.isNull());
    // The shaded grey of the sphere (the lines of a wireframe print black):
    // many pixels, not all alike.
    int grey = 0;
    int lightest = 0, darkest = 255;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const int g = qGray(page.pixel(x, y));
            if (g > 60 && g < 245) {
                ++grey;
                lightest = std::max(lightest, g);
                darkest = std::min(darkest, g);
            }
        }
    EXPECT_GT(grey, 2000) << "a filled disc, not lines";
    EXPECT_GT(lightest - darkest, 40) << "shaded";
}

} // namespace
