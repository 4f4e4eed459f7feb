// The icon a desktop shows for the program's windows: the main window and
// every drawing window (its sub-window in the main window) show the
// program's own icon (resources/icons, drawn by tools/draw_app_icon.py),
// not the toolkit's.
#include "../support/drawing_window.h"

#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>

#include <string>

namespace {

constexpr WORD kFileNew = 57600;

// The icon's picture at `size`, as the desktop asks for it; both pictures
// premultiplied, as a pixmap keeps them.
QImage IconAt(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage DrawnIcon(int size)
{
    return QImage(QString("%1/resources/icons/%2/tessaly.png").arg(TESSALY_SOURCE_DIR).arg(size))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What differs between two pictures, for the failure message.
std::string Difference(const QImage& shown, const QImage& drawn)
{
    if (shown.size() != drawn.size())
        return "a picture of " + std::to_string(shown.width()) + " x "
            + std::to_string(shown.height()) + ", not " + std::to_string(drawn.width()) + " x "
            + std::to_string(drawn.height());
    int pixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            pixels += shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
    return std::to_string(pixels) + " pixels differ";
}

class WindowIcon : public test_support::DrawingWindowTest { };

TEST_F(WindowIcon, TheMainWindowAndEveryDrawingWindowShowTheProgramsIcon)
{
    const QImage small = DrawnIcon(16);
    const QImage large = DrawnIcon(48);
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());

    QWidget* main = frame->GetWidget()->window();
    ASSERT_TRUE(main->isWindow());
    EXPECT_TRUE(IconAt(main->windowIcon(), 16) == small)
        << Difference(IconAt(main->windowIcon(), 16), small);
    EXPECT_TRUE(IconAt(main->windowIcon(), 48) == large)
        << Difference(IconAt(main->windowIcon(), 48), large);

    // The first drawing and one opened after it.
    Command(kFileNew);
    QApplication::processEvents();
    const QList<QMdiSubWindow*> drawings = frame->GetMdiArea()->subWindowList();
    ASSERT_EQ(drawings.size(), 2);
    for (QMdiSubWindow* drawing : drawings) {
        const std::string title = drawing->windowTitle().toStdString();
        EXPECT_TRUE(IconAt(drawing->windowIcon(), 16) == small)
            << title << ": " << Difference(IconAt(drawing->windowIcon(), 16), small);
        EXPECT_TRUE(IconAt(drawing->windowIcon(), 48) == large)
            << title << ": " << Difference(IconAt(drawing->windowIcon(), 48), large);
    }
}

} // namespace
