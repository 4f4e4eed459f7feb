// Button sizes, strip ids, the bars' right-click menu and the fixed palette.
#include "frame/bars/bar_support.h"

#include "context/app_context.h"
#include "frame/main_frame.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"

#include <QGuiApplication>
#include <QScreen>


namespace {

// Gives the frame's bars their shared measures and helpers. The choice of large or small is read
// from the application context at each call, so a bar must ask again for both its sizes and its
// strip id after the setting changes. The strip table serves the small set only, because in the
// large set ids stand for themselves but for one bar. The menu, screen and palette helpers keep no
// state between calls.
constexpr UINT kToolbarsMenu = 4369;

// Large strip id -> small strip id.
constexpr std::pair<int, int> kSmallStrips[] = {
    { 4250, 5402 },
    { 4252, 5399 },
    { 4260, 5406 },
    { 4262, 5401 },
    { 4264, 5403 },
    { 4266, 5404 },
    { 4268, 4269 },
    { 4270, 4271 },
    { 4272, 4273 },
    { 4294, 5398 },
    { 4352, 5400 },
    { 4363, 10977 },
    { 4571, 5405 },
    { 10789, 168 },
    { 10946, 10971 },
    { 11003, 11005 },
    { 10947, 10975 },
    { 10948, 10972 },
    { 10949, 10974 },
    { 10950, 10976 },
    { 10951, 10973 },
    { 10955, 10978 },
    { 11002, 11006 },
    { 11010, 11011 },
};

constexpr int kTextFormatBar = 10789;
constexpr int kTextFormatLarge = 191;

} // namespace

void GetToolbarButtonSizes(SIZE* button, SIZE* image)
{
    // In both sets the button is 7 pixels larger than its image each way: 31 - 24 and 30 - 23, or
    // 23 - 16 and 22 - 15.
    const bool large = GetAppContext().largeButtons != 0;
    if (button)
        *button = large ? SIZE { 31, 30 } : SIZE { 23, 22 };
    if (image)
        *image = large ? SIZE { 24, 23 } : SIZE { 16, 15 };
}

int MapToolbarBitmapId(int id, BOOL large)
{
    if (large)
        return id == kTextFormatBar ? kTextFormatLarge : id;
    // Large 4250 becomes 5402 here and an id outside the table gives -1, whereas the large set
    // hands an unknown id back unchanged.
    for (const auto& [big, small] : kSmallStrips)
        if (big == id)
            return small;
    return -1;
}

int GetToolbarBitmapId(int id)
{
    return MapToolbarBitmapId(id, GetAppContext().largeButtons != 0);
}

CMenu* LoadToolbarsPopupMenu(CMenu* menu)
{
    if (!menu || !menu->LoadMenu(kToolbarsMenu))
        return nullptr;
    return menu->GetSubMenu(0);
}

void ShowToolbarsMenu(CWnd* bar, CPoint client)
{
    CMainFrame* frame = GetMainFrame();
    if (!bar || !frame)
        return;
    if (frame->IsModal()) {
        MessageBeep(UINT(-1));
        return;
    }
    // The menu has to outlive the TrackPopupMenu call, since the pop-up is only a part of it.
    CMenu menu;
    CMenu* popup = LoadToolbarsPopupMenu(&menu);
    if (!popup)
        return;
    CPoint screen = client;
    bar->ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, frame);
}

// --- Floating windows on the screen ----------------------------------------------

namespace {

constexpr int kScreenMargin = 20;
constexpr int kClampStep = 10;

// `at` moved back in steps until `at` + `size` + the margin fits `screen`,
// then no further than 0.
int ClampToScreen(int at, int size, int screen)
{
    // The excess is rounded up to whole steps: at 900, size 200 and screen 1024 give 96, so the
    // window moves back 100, to 800. The sum is made in long long so that large coordinates cannot
    // overflow. A window wider than the screen ends at 0.
    const long long over = (long long)at + size + kScreenMargin - screen;
    long long moved = at;
    if (over > 0)
        moved -= kClampStep * ((over + kClampStep - 1) / kClampStep);
    return moved < 0 ? 0 : int(moved);
}

} // namespace

void ClampWindowToScreen(int width, int height, int* x, int* y)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !x || !y)
        return;
    const QRect area = screen->geometry();
    *x = ClampToScreen(*x, width, area.width());
    *y = ClampToScreen(*y, height, area.height());
}

// --- The fixed palette ----------------------------------------------------------

std::array<FixedPaletteEntry, 256> CreateFixedPalette()
{
    static constexpr BYTE kRedGreen[8] = { 0, 36, 73, 109, 146, 182, 219, 255 };
    static constexpr BYTE kBlue[4] = { 0, 85, 170, 255 };
    // Within a row neighbouring entries differ in one step of one colour.
    static constexpr int kGreenBlue[16][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 2, 0 },
        { 2, 1 }, { 3, 0 }, { 3, 1 }, { 3, 2 }, { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 3 }, { 1, 3 },
        { 2, 3 }, { 3, 3 } };
    std::array<FixedPaletteEntry, 256> entries {};
    for (int row = 0; row < 16; ++row)
        for (int k = 0; k < 16; ++k) {
            FixedPaletteEntry& e = entries[std::size_t(16 * row + k)];
            e.red = kRedGreen[row % 8];
            // Rows 8 to 15 take the upper half of the green levels. Entry 149 is row 9, k 5: red
            // level 1 is 36, green level 4 + 2 is 219 and blue level 1 is 85.
            e.green = kRedGreen[4 * (row / 8) + kGreenBlue[k][0]];
            e.blue = kBlue[kGreenBlue[k][1]];
            e.flags = 0;
        }
    return entries;
}
