// The frame's colour palettes and the symbol library: made with the other
// bars, the Fill Color and Line Color commands that pop a palette up beside
// the Command bar, and enabling the colour bars.
#include "frame/main_frame.h"

namespace {

constexpr UINT kFillColourBar = 4268;
constexpr UINT kObjectColourBar = 4270;
constexpr UINT kLineColourBar = 4272;
constexpr int kColourButton = 8; // the Command bar's button they pop up beside
// Where the palettes float when they are made.
constexpr CPoint kPaletteHome { 100, 150 };

struct ColourPaletteSpec {
    UINT id;
    const char* title;
    // The palette's own buttons; its colour grid comes before them.
    std::vector<UINT> buttons;
};

const std::array<ColourPaletteSpec, 3>& ColourPalettes()
{
    // No Fill, Solid Fill, Gradient Fill, Custom Color... / none / Custom Color...
    static const std::array<ColourPaletteSpec, 3> specs = { {
        { kFillColourBar, "Fill Color", { 10522, 10523, 10524, 10539 } },
        { kObjectColourBar, "3-D Object Color", {} },
        { kLineColourBar, "Line Color", { 10540 } },
    } };
    return specs;
}

} // namespace

bool CMainFrame::CreateSymbolLibrary()
{
    auto bar = std::make_unique<CSymbolBar>();
    if (!bar->Create(this, "Symbol Library", CSymbolBar::kBarId,
            WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT))
        return false;
    bar->SetBarStyle(
        bar->GetBarStyle() | (m_toolTips ? CBRS_TOOLTIPS : 0) | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(bar.get());
    m_symbolBar = std::move(bar);
    return true;
}

bool CMainFrame::CreateColourPalettes()
{
    const DWORD style = WS_CHILD | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_FLYBY
        | CBRS_SIZE_FIXED | (m_toolTips ? CBRS_TOOLTIPS : 0);
    for (std::size_t k = 0; k < ColourPalettes().size(); ++k) {
        const ColourPaletteSpec& spec = ColourPalettes()[k];
        CPaletteBar& bar = m_colourPalettes[k];
        // Not flat.
        if (!bar.CreateEx(this, 0, style, RECT {}, spec.id)
            || !bar.SetButtons(spec.buttons.data(), int(spec.buttons.size()))
            || !bar.LoadBarBitmap())
            return false;
        bar.SetWindowText(spec.title);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        CFrameWnd::FloatControlBar(&bar, kPaletteHome, CBRS_ALIGN_TOP);
        ShowControlBar(&bar, FALSE, FALSE);
    }
    return true;
}

CPaletteBar* CMainFrame::GetColourPalette(UINT id)
{
    for (std::size_t k = 0; k < ColourPalettes().size(); ++k)
        if (ColourPalettes()[k].id == id)
            return m_colourPalettes[k].GetSafeHwnd() ? &m_colourPalettes[k] : nullptr;
    return nullptr;
}

void CMainFrame::ToggleColourPalette(UINT id, const char* title)
{
    CPaletteBar* palette = GetColourPalette(id);
    if (!palette)
        return;
    if (palette->IsWindowVisible()) {
        ShowControlBar(palette, FALSE, FALSE);
        return;
    }
    if (title)
        palette->SetWindowText(title);
    FloatBesideCommandButton(palette, kColourButton);
}

void CMainFrame::OnFillColor()
{
    ToggleColourPalette(kFillColourBar, "Fill Color");
}

void CMainFrame::OnLineColor()
{
    ToggleColourPalette(kLineColourBar, nullptr);
}

void CMainFrame::EnableColorBars(BOOL enable)
{
    for (CWnd* bar :
        { static_cast<CWnd*>(&m_commandBar), static_cast<CWnd*>(GetColourPalette(kFillColourBar)) })
        if (bar && bar->GetSafeHwnd() && bar->IsWindowVisible())
            bar->EnableWindow(enable);
}
