// Auto Trace from the menu of the real window: a black square on white in a
// placed picture, the square clicked, gives one closed line of about four
// corners around it; a click beside the picture traces nothing; a picture
// whose stored pixels cannot be read says so.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"

#include "entities/draw_entity.h"
#include "geometry/type_codes.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr WORD kInsertPicture = 10855;
constexpr WORD kSelectAll = 10133;
constexpr WORD kAutoTrace = 10485;
constexpr QPoint kCorner(300, 450);

class AutoTraceWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override { app->paths[kBmpDir] = dir.path().toUtf8().constData(); }
    // 160 x 120 white pixels with a black square of 80 x 60 in the middle,
    // placed at kCorner and selected.
    void InsertSquarePicture()
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        for (int y = 30; y < 90; ++y)
            for (int x = 40; x < 120; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        ASSERT_TRUE(image.save(dir.path() + "/square.png", "PNG"));
        int shown = 0;
        test_support::WhenFileDialogShownType("square.png", &shown);
        Command(kInsertPicture);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
        Click(kCorner);
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        Command(kSelectAll);
        QApplication::processEvents();
    }
    // The window point of a picture pixel.
    QPoint PicturePoint(int x, int y) const
    {
        const double zoom = view->GetZoomFactor();
        return QPoint(kCorner.x() + int(std::lround(x * zoom)),
            kCorner.y() - int(std::lround((120 - y) * zoom)));
    }
    void TraceAt(QPoint at)
    {
        Command(kAutoTrace);
        QApplication::processEvents();
        Click(at);
        QApplication::processEvents();
    }
};

TEST_F(AutoTraceWindow, ABlackSquareGivesOneClosedLineOfAboutFourCorners)
{
    InsertSquarePicture();
    TraceAt(PicturePoint(80, 60));
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    auto* line = dynamic_cast<CDrawEntity*>(entities[1]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetTypeCode(), kLineType);
    EXPECT_EQ(line->GetColor() & 0x00FFFFFF, 0u); // black, the square's colour
    std::vector<CPoint3D> points(std::size_t(line->GetPointCount()) + 8);
    int count = 0;
    line->GetAllPoints(points.data(), &count);
    ASSERT_GE(count, 5);
    EXPECT_LE(count, 7); // about four corners and the closing point
    EXPECT_DOUBLE_EQ(points[0].x, points[std::size_t(count - 1)].x);
    EXPECT_DOUBLE_EQ(points[0].y, points[std::size_t(count - 1)].y);
    // The line runs round the square: its box is the square's on the screen.
    double left = 1e300, right = -1e300, low = 1e300, high = -1e300;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, points[std::size_t(i)].x);
        right = std::max(right, points[std::size_t(i)].x);
        low = std::min(low, points[std::size_t(i)].y);
        high = std::max(high, points[std::size_t(i)].y);
    }
    const CPoint3D topLeft = WorldAt(PicturePoint(40, 30));
    const CPoint3D bottomRight = WorldAt(PicturePoint(120, 90));
    const double pixel = std::fabs(WorldAt(QPoint(0, 0)).x - WorldAt(QPoint(1, 0)).x);
    EXPECT_NEAR(left, topLeft.x, 3 * pixel);
    EXPECT_NEAR(right, bottomRight.x, 3 * pixel);
    EXPECT_NEAR(high, topLeft.y, 3 * pixel);
    EXPECT_NEAR(low, bottomRight.y, 3 * pixel);
}

TEST_F(AutoTraceWindow, AClickBesideThePictureTracesNothing)
{
    InsertSquarePicture();
    const std::size_t said = messages.requests().size();
    TraceAt(QPoint(kCorner.x() - 60, kCorner.y() + 40));
    EXPECT_EQ(Entities().size(), 1u);
    ASSERT_EQ(messages.requests().size(), said + 1);
    EXPECT_NE(messages.requests().back().text.Find("not on the picture"), -1)
        << messages.requests().back().text.GetString();
}

TEST_F(AutoTraceWindow, APictureThatCannotBeReadSaysSo)
{
    InsertSquarePicture();
    // The drawing's stored picture damaged in the file (its bytes zeroed).
    const std::string path = (dir.path() + "/damaged.tsy").toStdString();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    doc->SetModifiedFlag(FALSE);
    ASSERT_EQ(QProcess::execute("/usr/bin/python3",
                  { "-c",
                      "import olefile,sys\n"
                      "f=olefile.OleFileIO(sys.argv[1],write_mode=True)\n"
                      "n=len(f.openstream('DrawItem 1/Contents').read())\n"
                      "f.write_stream('DrawItem 1/Contents',b'\\0'*n)\n"
                      "f.close()\n",
                      QString::fromStdString(path) }),
        0);
    doc->OnFileClose();
    for (int i = 0; i < 50 && app->GetCurrentDocument(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(app->OpenDocumentFile(path.c_str()));
    QApplication::processEvents();
    TakeCurrentDrawing();
    ASSERT_EQ(Entities().size(), 1u);
    Command(kSelectAll);
    const std::size_t said = messages.requests().size();
    TraceAt(PicturePoint(80, 60));
    EXPECT_EQ(Entities().size(), 1u);
    ASSERT_EQ(messages.requests().size(), said + 1);
    EXPECT_NE(messages.requests().back().text.Find("cannot be read"), -1)
        << messages.requests().back().text.GetString();
}

} // namespace
