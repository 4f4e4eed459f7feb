// The picture commands on a selected picture, from the menus of the real
// window: brightness changes what the window shows, Reset picture brings
// the stored picture back and then greys itself, and a changed picture is
// what the saved drawing keeps.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"

#include "platform/menu.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr WORD kInsertPicture = 10855;
constexpr WORD kSelectAll = 10133;
constexpr WORD kIncreaseBrightness = 10880;
constexpr WORD kDecreaseBrightness = 10881;
constexpr WORD kBlur = 10887;
constexpr WORD kGray = 10897;
constexpr WORD kResetPicture = 10904;
constexpr WORD kBox = 10673;
constexpr WORD kEsc = 10070;
constexpr QPoint kCorner(300, 400);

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

class PictureAdjustWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override { app->paths[kBmpDir] = dir.path().toUtf8().constData(); }
    bool Greyed(UINT id)
    {
        CMenu* bar = frame->GetMenu();
        CMenu* popup = bar ? PopupHolding(bar, id) : nullptr;
        EXPECT_TRUE(popup) << id << " is in no menu";
        if (!popup)
            return true;
        frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup->GetSafeHmenu()), 0);
        return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // A flat picture of one colour, 60 x 40 pixels, inserted at kCorner and
    // selected.
    void InsertFlatPicture(QRgb colour)
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(dir.path() + "/flat.png", "PNG"));
        int shown = 0;
        test_support::WhenFileDialogShownType("flat.png", &shown);
        Command(kInsertPicture);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
        Click(kCorner);
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        Command(kSelectAll);
        QApplication::processEvents();
    }
    // The colour in the middle of the picture on the screen.
    QRgb ShownColour()
    {
        const double zoom = view->GetZoomFactor();
        const CPoint at = ClientAt(kCorner);
        return Shown().pixel(at.x + int(30 * zoom), at.y - int(20 * zoom));
    }
};

TEST_F(PictureAdjustWindow, NothingSelectedGreysTheAdjustments)
{
    EXPECT_TRUE(Greyed(kIncreaseBrightness));
    EXPECT_TRUE(Greyed(kResetPicture));
}

TEST_F(PictureAdjustWindow, BrightnessShowsAndResetBringsTheStoredPictureBack)
{
    InsertFlatPicture(qRgb(100, 120, 140));
    EXPECT_EQ(ShownColour(), qRgb(100, 120, 140));
    EXPECT_FALSE(Greyed(kIncreaseBrightness));
    EXPECT_TRUE(Greyed(kResetPicture));

    Command(kIncreaseBrightness);
    EXPECT_EQ(ShownColour(), qRgb(160, 180, 200));
    Command(kBlur);
    Command(kGray);
    EXPECT_EQ(ShownColour(), qRgb(176, 176, 176));
    EXPECT_FALSE(Greyed(kResetPicture));

    Command(kResetPicture);
    EXPECT_EQ(ShownColour(), qRgb(100, 120, 140));
    EXPECT_TRUE(Greyed(kResetPicture));
}

TEST_F(PictureAdjustWindow, UndoBringsThePictureBackAsItWas)
{
    constexpr WORD kUndo = 57643;
    constexpr WORD kRedo = 57644;
    InsertFlatPicture(qRgb(100, 120, 140));
    Command(kIncreaseBrightness);
    Command(kGray);
    EXPECT_EQ(ShownColour(), qRgb(176, 176, 176));
    Command(kUndo);
    EXPECT_EQ(ShownColour(), qRgb(160, 180, 200));
    Command(kUndo);
    EXPECT_EQ(ShownColour(), qRgb(100, 120, 140));
    Command(kRedo);
    EXPECT_EQ(ShownColour(), qRgb(160, 180, 200));
    EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(PictureAdjustWindow, TheSavedDrawingKeepsTheChangedPicture)
{
    InsertFlatPicture(qRgb(100, 120, 140));
    Command(kDecreaseBrightness);
    EXPECT_EQ(ShownColour(), qRgb(40, 60, 80));
    SaveAndReopen("darker.tsy");
    EXPECT_EQ(ShownColour(), qRgb(40, 60, 80));
}

// Without a picture the adjustments change the rendered image of the
// shaded solid selected alone: Decrease brightness darkens what the window
// shows of it, makes nothing lighter, and leaves the paper around it (the
// image's white, which shows what lies below) as it was.
TEST_F(PictureAdjustWindow, DecreaseBrightnessDarkensTheSelectedShadedSolid)
{
    Command(kBox);
    Drag(QPoint(300, 200), QPoint(460, 340), 6);
    Command(kEsc);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_TRUE(Greyed(kDecreaseBrightness));
    Command(kSelectAll);
    QApplication::processEvents();
    EXPECT_FALSE(Greyed(kDecreaseBrightness));
    const QImage before = Shown();
    Command(kDecreaseBrightness);
    const QImage after = Shown();
    ASSERT_EQ(after.size(), before.size());
    int darker = 0;
    int lighter = 0;
    int paperLost = 0;
    const auto level = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const int change = level(after.pixel(x, y)) - level(before.pixel(x, y));
            darker += change < 0 ? 1 : 0;
            lighter += change > 0 ? 1 : 0;
            paperLost += change != 0 && before.pixel(x, y) == qRgb(255, 255, 255);
        }
    EXPECT_GT(darker, 1000);
    EXPECT_EQ(lighter, 0);
    EXPECT_EQ(paperLost, 0);
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace
