// Crop Picture from the menu of the real window: in crop mode the right
// handle of the selected picture's frame, dragged inwards, cuts the picture
// there instead of squeezing it; dragged out past the picture it leaves
// blank frame. Undo takes the crop back; the saved drawing keeps it; Crop
// Picture again ends the mode and the handle scales once more.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"

#include "items/draw_item_entity.h"
#include "platform/menu.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr WORD kInsertPicture = 10855;
constexpr WORD kSelectAll = 10133;
constexpr WORD kCropPicture = 11150;
constexpr WORD kUndo = 57643;
constexpr QPoint kCorner(300, 420);
constexpr QRgb kRed = qRgb(200, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 210);
constexpr QRgb kPaper = qRgb(255, 255, 255);

// Four quarters, 40 x 30 pixels: red, blue over green, yellow.
QImage Quarters()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y,
                x < 20 ? (y < 15 ? kRed : qRgb(0, 160, 0)) : (y < 15 ? kBlue : qRgb(240, 200, 0)));
    return image;
}

CMenu* PopupHolding(CMenu* menu, UINT id)
{
    const int count = int(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        if (menu->GetMenuItemID(pos) == id)
            return menu;
        if (CMenu* sub = menu->GetSubMenu(pos))
            if (CMenu* found = PopupHolding(sub, id))
                return found;
    }
    return nullptr;
}

class PictureCropWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override { app->paths[kBmpDir] = dir.path().toUtf8().constData(); }
    void InsertQuarters()
    {
        ASSERT_TRUE(Quarters().save(dir.path() + "/quarters.png", "PNG"));
        int shown = 0;
        test_support::WhenFileDialogShownType("quarters.png", &shown);
        Command(kInsertPicture);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
        Click(kCorner);
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        Command(kSelectAll);
        QApplication::processEvents();
    }
    CDrawItemEntity* Placed()
    {
        const auto entities = Entities();
        return entities.size() == 1u ? dynamic_cast<CDrawItemEntity*>(entities.front()) : nullptr;
    }
    // The menu item's state: greyed, checked.
    UINT MenuState(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        EXPECT_TRUE(popup) << id << " is in no menu";
        if (!popup)
            return MF_GRAYED;
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return popup->GetMenuState(id, MF_BYCOMMAND);
    }
    // The window point of the frame's right handle (the edge middle
    // furthest right).
    QPoint RightHandle()
    {
        CPoint3D handles[15];
        view->GetHandlePointsWorld(handles);
        int right = 4;
        for (int i = 5; i < 8; ++i)
            if (handles[i].x > handles[right].x)
                right = i;
        return WidgetAt(handles[right]);
    }
    // The right handle dragged by `dx` window pixels, step by step.
    void DragRightHandle(int dx)
    {
        const QPoint from = RightHandle();
        Move(from);
        QApplication::processEvents();
        MousePress(from, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_GE(doc->GetCurrentCommand(), 10487);
        EXPECT_LE(doc->GetCurrentCommand(), 10502);
        for (int step = 1; step <= 4; ++step) {
            Move(from + QPoint(dx * step / 4, 0));
            QApplication::processEvents();
        }
        MouseRelease(from + QPoint(dx, 0), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The frame's device width.
    int FrameWidth()
    {
        CDrawItemEntity* placed = Placed();
        if (!placed)
            return 0;
        const CPoint3D corners[2] = { placed->FramePoint(0), placed->FramePoint(1) };
        POINT device[2] {};
        view->WorldToDevicePoints(corners, device, 2);
        return int(device[1].x - device[0].x);
    }
    // The colour shown in the top half of the picture at a fraction of the
    // frame's width from its left edge.
    QRgb ShownAcross(double fx)
    {
        CDrawItemEntity* placed = Placed();
        if (!placed)
            return 0;
        const CPoint3D corners[2] = { placed->FramePoint(0), placed->FramePoint(2) };
        POINT device[2] {};
        view->WorldToDevicePoints(corners, device, 2);
        const CPoint scroll = view->GetScrollPosition();
        const int x = int(device[0].x + (device[1].x - device[0].x) * fx) - scroll.x;
        const int y = int(device[0].y + (device[1].y - device[0].y) * 0.25) - scroll.y;
        return Shown().pixel(x, y);
    }
};

TEST_F(PictureCropWindow, TheRightHandleCutsThePictureInCropMode)
{
    InsertQuarters();
    EXPECT_FALSE(MenuState(kCropPicture) & MF_GRAYED);
    EXPECT_FALSE(MenuState(kCropPicture) & MF_CHECKED);
    Command(kCropPicture);
    QApplication::processEvents();
    EXPECT_TRUE(app->IsCropMode());
    EXPECT_TRUE(MenuState(kCropPicture) & MF_CHECKED);
    ASSERT_TRUE(doc->HasSelection());

    const int width = FrameWidth();
    ASSERT_GT(width, 20);
    DragRightHandle(-width / 4);
    CDrawItemEntity* placed = Placed();
    ASSERT_TRUE(placed);
    ASSERT_TRUE(placed->HasCrop());
    // What the frame lost at the right is cut from the picture's 40
    // pixels there (the handle scales the selection's frame, a little
    // larger than the picture's).
    const int narrower = FrameWidth();
    ASSERT_LT(narrower, width - 2);
    EXPECT_NEAR(placed->m_rcCropMargins.right, 40.0 * (width - narrower) / width, 1.0);
    EXPECT_EQ(placed->m_rcCropMargins.left, 0);
    EXPECT_FLOAT_EQ(placed->m_fCropRight, 1.0f);
    EXPECT_FLOAT_EQ(placed->m_fCropLeft, 0.0f);
    // Cut, not squeezed: 55 % of the narrower frame is still the red half
    // (squeezed it would be blue), 90 % the blue one.
    EXPECT_EQ(ShownAcross(0.55), kRed);
    EXPECT_EQ(ShownAcross(0.9), kBlue);

    SaveAndReopen("cropped.tsy");
    ASSERT_TRUE(Placed());
    EXPECT_TRUE(Placed()->HasCrop());
    EXPECT_EQ(ShownAcross(0.55), kRed);
    EXPECT_EQ(ShownAcross(0.9), kBlue);
}

TEST_F(PictureCropWindow, DraggedOutPastThePictureTheFrameShowsPaper)
{
    InsertQuarters();
    Command(kCropPicture);
    QApplication::processEvents();
    const int width = FrameWidth();
    ASSERT_GT(width, 20);
    DragRightHandle(width / 2);
    CDrawItemEntity* placed = Placed();
    ASSERT_TRUE(placed && placed->HasCrop());
    // Nothing is cut; the picture keeps its width in the wider frame.
    const int wider = FrameWidth();
    ASSERT_GT(wider, width + width / 4);
    EXPECT_EQ(placed->m_rcCropMargins.right, 0);
    EXPECT_NEAR(placed->m_fCropRight, double(width) / wider, 0.02);
    EXPECT_EQ(ShownAcross(0.6 * width / wider), kBlue);
    EXPECT_EQ(ShownAcross((1.0 + double(width) / wider) / 2), kPaper);

    // One undo step takes the crop back.
    Command(kUndo);
    QApplication::processEvents();
    ASSERT_TRUE(Placed());
    EXPECT_FALSE(Placed()->HasCrop());
    EXPECT_NEAR(FrameWidth(), width, 1);
    EXPECT_EQ(ShownAcross(0.4), kRed);
    EXPECT_EQ(ShownAcross(0.6), kBlue);
}

TEST_F(PictureCropWindow, CropPictureAgainEndsTheModeAndTheHandleScales)
{
    InsertQuarters();
    Command(kCropPicture);
    QApplication::processEvents();
    Command(kCropPicture);
    QApplication::processEvents();
    EXPECT_FALSE(app->IsCropMode());
    EXPECT_FALSE(MenuState(kCropPicture) & MF_CHECKED);
    ASSERT_TRUE(doc->HasSelection());
    const int width = FrameWidth();
    DragRightHandle(-width / 4);
    ASSERT_TRUE(Placed());
    EXPECT_FALSE(Placed()->HasCrop());
    // Squeezed: 55 % of the frame is the blue half.
    EXPECT_EQ(ShownAcross(0.55), kBlue);
}

// Crop mode ends when its window gives way to another.
TEST_F(PictureCropWindow, AnotherWindowEndsCropMode)
{
    constexpr WORD kNewWindow = 57648;
    InsertQuarters();
    Command(kCropPicture);
    QApplication::processEvents();
    ASSERT_TRUE(app->IsCropMode());
    Command(kNewWindow);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetViews().size(), 2u);
    EXPECT_FALSE(app->IsCropMode());
}

} // namespace
