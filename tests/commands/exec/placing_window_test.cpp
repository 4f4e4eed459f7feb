// Placing commands in a real drawing window, given as a person gives them:
// a connector from a rectangle into empty space and one that starts in empty
// space, a dimension object, and a text box dragged open.
#include "../../support/drawing_window.h"

#include "entities/connector.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "text/editing/txtbxctl.h"

#include <QTemporaryDir>

#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kRectangle = 10029;
constexpr WORD kConnector = 10151;
constexpr WORD kDimensionObject = 10153;
constexpr WORD kTextBox = 10760;
constexpr WORD kUndo = 57643;
constexpr WORD kRegenerateAllViews = 10350;

class PlacingWindowTest : public test_support::DrawingWindowTest {
protected:
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void Click(QPoint at)
    {
        DrawingWindowTest::Click(at);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to)
    {
        Move(from);
        QApplication::processEvents();
        MousePress(from);
        QApplication::processEvents();
        for (int i = 1; i <= 4; ++i) {
            Move(from + (to - from) * i / 4);
            QApplication::processEvents();
        }
        MouseRelease(to);
        QApplication::processEvents();
    }
    // A rectangle drawn with its command between two widget corners.
    void DrawRectangle(QPoint a, QPoint b)
    {
        Menu(kRectangle);
        Click(a);
        Click(b);
        Menu(kIdle);
        ASSERT_EQ(Entities().size(), 1u);
    }
    std::vector<CPoint3D> PointsOf(CEntity& entity) const
    {
        std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
        if (!points.empty())
            entity.GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    // Pixels of the colour in the picture's box.
    static int CountColour(const QImage& image, QRect box, QRgb colour)
    {
        int n = 0;
        box &= image.rect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        return n;
    }
};

TEST_F(PlacingWindowTest, ConnectorFromRectangleToEmptySpaceHasAFreeEnd)
{
    DrawRectangle(QPoint(200, 200), QPoint(300, 300));
    app->SetArrowSize(0.25);
    app->SetArrowType(2);
    const QPoint start(250, 300); // on the bottom side
    const QPoint end(600, 500); // nothing there
    Menu(kConnector);
    Click(start);
    Click(end);
    Menu(kIdle);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";
    ASSERT_EQ(Entities().size(), 2u);
    CEntity* connector = Entities()[1];
    EXPECT_EQ(connector->GetTypeCode(), kConnectorType);
    EXPECT_TRUE(connector->IsKindOf(RUNTIME_CLASS(CConnector)));
    EXPECT_EQ(connector->GetColor(), RGB(255, 0, 0));
    const std::vector<CPoint3D> points = PointsOf(*connector);
    ASSERT_GE(points.size(), 4u);
    // The route's end is where the user let go: no object holds it.
    const CPoint3D free = WorldAt(end);
    const CPoint3D last = points[points.size() - 3];
    EXPECT_NEAR(last.x, free.x, 1e-6);
    EXPECT_NEAR(last.y, free.y, 1e-6);
    // The settings the connector is drawn with went back.
    EXPECT_DOUBLE_EQ(app->GetArrowHeadSize(), 0.25);
    EXPECT_EQ(app->GetArrowHeadType(), 2);
    // It is drawn: red ink between the rectangle and the free end.
    const QImage picture = Shown();
    EXPECT_GT(CountColour(picture, QRect(start, end).normalized(), qRgb(255, 0, 0)), 20);
}

TEST_F(PlacingWindowTest, ConnectorFromEmptySpaceMakesNothing)
{
    DrawRectangle(QPoint(200, 200), QPoint(300, 300));
    app->SetArrowSize(0.25);
    app->SetArrowType(2);
    const QImage before = Shown();
    const int next = doc->GetNextEntityID();
    Menu(kConnector);
    Click(QPoint(600, 500));
    Click(QPoint(250, 300));
    Menu(kIdle);
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(doc->GetNextEntityID(), next);
    EXPECT_DOUBLE_EQ(app->GetArrowHeadSize(), 0.25);
    EXPECT_EQ(app->GetArrowHeadType(), 2);
    EXPECT_EQ(Shown(), before);
}

TEST_F(PlacingWindowTest, DimensionObjectKeepsTheUsersArrowheads)
{
    DrawRectangle(QPoint(200, 200), QPoint(300, 300));
    app->SetArrowSize(0.25);
    app->SetArrowType(2);
    const QImage before = Shown();
    Menu(kDimensionObject);
    Click(QPoint(300, 250));
    Click(QPoint(500, 250));
    Menu(kIdle);
    ASSERT_EQ(Entities().size(), 2u);
    CEntity* dimension = Entities()[1];
    EXPECT_EQ(dimension->GetTypeCode(), kDimensionType);
    EXPECT_TRUE(dimension->IsKindOf(RUNTIME_CLASS(CDimension)));
    // Made with the dimension object's own head: 0.15 of the text size.
    EXPECT_DOUBLE_EQ(dimension->GetArrowheadSize(), 0.15 * app->GetTextSize());
    EXPECT_EQ(PointsOf(*dimension).size(), 4u);
    EXPECT_DOUBLE_EQ(app->GetArrowHeadSize(), 0.25);
    EXPECT_EQ(app->GetArrowHeadType(), 2);
    // What the screen shows of it is what a full redraw shows, and Undo
    // takes it away again.
    const QImage shown = Shown();
    EXPECT_NE(shown, before);
    Command(kRegenerateAllViews);
    EXPECT_EQ(shown, Shown());
    Menu(kUndo);
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Shown(), before);
}

TEST_F(PlacingWindowTest, DraggedTextBoxIsWhiteBorderedAndOpenForTyping)
{
    const QPoint a(300, 200), b(500, 320);
    Menu(kTextBox);
    Drag(a, b);
    EXPECT_TRUE(messages.requests().empty()) << "no failure box";
    ASSERT_EQ(Entities().size(), 1u);
    auto* box = dynamic_cast<CDrawItemEntity*>(Entities()[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetTypeCode(), 93);
    ASSERT_EQ(box->GetPointCount(), 4);
    const CPoint3D p = WorldAt(a), q = WorldAt(b);
    const double xs[4] = { p.x, q.x, q.x, p.x };
    const double ys[4] = { p.y, p.y, q.y, q.y };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(box->FramePoint(i).x, xs[i], 1e-6) << i;
        EXPECT_NEAR(box->FramePoint(i).y, ys[i], 1e-6) << i;
    }
    CTextBoxItem* item = box->GetTextBoxItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetFillColor(), RGB(255, 255, 255));
    EXPECT_EQ(item->GetBorderStyle(), CTextBoxItem::kBorderSolid);
    ASSERT_TRUE(item->GetEditor());
    EXPECT_TRUE(item->GetEditor()->IsWindowVisible());
    EXPECT_EQ(item->GetEditView(), static_cast<CViewPort*>(view));
}

} // namespace
