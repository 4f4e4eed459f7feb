// A drawing saved while zoomed and opened again, in the real window: it
// shows page and entities as they were when it was saved, in one mapping;
// Fit to Window then fits it as it fitted the drawing before it was saved,
// and a zoom typed into the zoom box zooms it.
#include "../support/drawing_window.h"
#include "frame/bars/palette_bar.h"

#include <QComboBox>

#include <ostream>
#include <string>

namespace {

constexpr WORD kLine = 10025;
constexpr WORD kZoomIn = 10038; // View > Zoom > Zoom In: about the point clicked
constexpr WORD kZoomPrevious = 10081;
constexpr WORD kFitToWindow = 10063;

// How the drawing is zoomed before it is saved.
enum class Zoomed { InAtAPoint, ByTheBox, ByTheBoxAndScrolled };

struct ZoomCase {
    const char* name;
    Zoomed zoomed;
};
[[maybe_unused]] void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReopenZoomed : public test_support::DrawingWindowTest,
                     public ::testing::WithParamInterface<ZoomCase> {
protected:
    QComboBox* Box() const
    {
        return qobject_cast<QComboBox*>(frame->GetStandardBar().GetZoomCombo().GetControlWidget());
    }
    // The box's text taken whole, the zoom typed over it and Enter.
    void TypeZoom(const char* text)
    {
        test_support::UserKeyInto(Box(), Qt::Key_End);
        test_support::UserKeyInto(Box(), Qt::Key_Home, Qt::ShiftModifier);
        test_support::UserTypeInto(Box(), text);
        test_support::UserKeyInto(Box(), Qt::Key_Return);
        test_support::LetTheLoopRun();
    }
    void MenuCommand(WORD id)
    {
        Command(id);
        test_support::LetTheLoopRun();
    }
    void DrawLines()
    {
        MenuCommand(kLine);
        Click(QPoint(300, 200));
        Click(QPoint(700, 400));
        Click(QPoint(650, 150));
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
        ASSERT_FALSE(Entities().empty());
    }
    void Zoom(Zoomed how)
    {
        switch (how) {
        case Zoomed::InAtAPoint:
            MenuCommand(kZoomIn);
            Click(QPoint(400, 250));
            break;
        case Zoomed::ByTheBox:
            TypeZoom("70");
            break;
        case Zoomed::ByTheBoxAndScrolled:
            TypeZoom("250");
            Wheel(QPoint(500, 300), -3);
            Wheel(QPoint(500, 300), -2, Qt::ShiftModifier);
            break;
        }
        test_support::LetTheLoopRun();
    }
    CRect PageOnScreen() const { return CRect(view->GetPageDeviceRect()); }
};

TEST_P(ReopenZoomed, ShowsWhatWasSavedAndEveryZoomWorksOnIt)
{
    DrawLines();
    const std::size_t lines = Entities().size();
    const double fitted = view->GetZoomFactor();
    Zoom(GetParam().zoomed);
    const double zoom = view->GetZoomFactor();
    ASSERT_NE(zoom, fitted);
    const QImage saved = Shown();
    const CRect savedPage = PageOnScreen();
    // Fit to Window as the drawing takes it before it is saved; Zoom
    // Previous goes back to the zoom it is saved in.
    MenuCommand(kFitToWindow);
    const QImage fit = Shown();
    const CRect fitPage = PageOnScreen();
    ASSERT_NE(fit, saved);
    MenuCommand(kZoomPrevious);
    ASSERT_EQ(view->GetZoomFactor(), zoom);
    ASSERT_EQ(Shown(), saved);

    SaveAndReopen("zoomed.tsy");
    ASSERT_EQ(Entities().size(), lines);
    EXPECT_EQ(view->GetZoomFactor(), zoom);
    EXPECT_EQ(Shown(), saved) << "page and lines are not shown as saved";
    EXPECT_EQ(PageOnScreen(), savedPage);

    MenuCommand(kFitToWindow);
    EXPECT_EQ(Shown(), fit) << "Fit to Window does not fit as before";
    EXPECT_EQ(PageOnScreen(), fitPage);

    TypeZoom("40");
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 0.4);
    EXPECT_NE(Shown(), fit);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ReopenZoomed,
    ::testing::Values(ZoomCase { "ZoomInAtAPointFromTheMenu", Zoomed::InAtAPoint },
        ZoomCase { "TypedIntoTheZoomBox", Zoomed::ByTheBox },
        ZoomCase { "TypedIntoTheZoomBoxAndScrolled", Zoomed::ByTheBoxAndScrolled }),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

} // namespace
