// The colour swatches of the property bar and the Command bar.
#include "frame/bars/swatch_bar.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "frame/main_frame.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// Null passes through at each step: without a main frame or a current document the result is null,
// so callers test it before asking for colours.
CEntity* FirstSelectedEntity()
{
    CMainFrame* frame = GetMainFrame();
    CKrdDoc* document = frame ? frame->GetCurrentDocument() : nullptr;
    return document ? document->GetFirstSelectedEntity() : nullptr;
}

} // namespace

// Only the cell width chooses the size: from 24 pixels up the stripe covers x 3 to 19 and y 16 to
// 19 (17 by 4), below that x 0 to 12 and y 12 to 14 (13 by 3).
CRect CColorSwatchBar::SwatchRect() const
{
    // Right and bottom outside.
    return GetImageSize().cx >= 24 ? CRect(3, 16, 20, 20) : CRect(0, 12, 13, 15);
}

// The cell is cut from the strip afresh on every call, so a new colour never lands on a picture
// that already carries an old one. An index of -1 means the bar has no such button and nothing is
// painted.
void CColorSwatchBar::PaintSwatch(int index, COLORREF colour)
{
    const QImage* strip = GetBitmap();
    QAction* action = GetButtonAction(index);
    if (!GetMainFrame() || !strip || index < 0 || !action)
        return;
    UINT id = 0;
    UINT style = 0;
    int image = 0;
    GetButtonInfo(index, id, style, image);
    const int w = GetImageSize().cx;
    const int h = GetImageSize().cy;
    // The whole cell must lie on the strip: with 16-pixel cells on a strip 160 wide, image 9 ends
    // at 160 and passes, while image 10 would end at 176 and is refused.
    if (image < 0 || (image + 1) * w > strip->width())
        return;
    // The height is capped at the strip's, since QImage::copy fills the area outside the source
    // with blank pixels. The 32-bit format is what lets the loop below treat a row as QRgb values
    // and store transparency.
    QImage cell = strip->copy(image * w, 0, w, std::min(h, strip->height()))
                      .convertToFormat(QImage::Format_ARGB32);
    // The strip's button face lets the button's own colour through, as the
    // bar's other pictures do.
    for (int y = 0; y < cell.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xC0C0C0)
                row[x] = 0;
    }
    {
        // Painted after the grey has been cleared, so a swatch colour that is itself C0C0C0 stays
        // opaque. The inner block ends the painter before the pixmap is made from the cell.
        QPainter p(&cell);
        const CRect r = SwatchRect();
        p.fillRect(QRect(r.left, r.top, r.Width(), r.Height()),
            QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
    action->setIcon(QIcon(QPixmap::fromImage(cell)));
}

void CColorSwatchBar::PaintFillSwatch()
{
    PaintSwatch(m_fillSwatch, m_fillColour);
}

void CColorSwatchBar::PaintLineSwatch()
{
    PaintSwatch(m_lineSwatch, m_lineColour);
}

// Paints without comparing colours, because the buttons may be new even where the colours are not.
// With nothing selected the indexes are still stored, and the colours of the last entity stay in
// the fields.
void CColorSwatchBar::SetSwatchButtons(int lineIndex, int fillIndex)
{
    m_lineSwatch = lineIndex;
    m_fillSwatch = fillIndex;
    CEntity* entity = FirstSelectedEntity();
    if (!entity)
        return;
    // A grid's own colour belongs on the fill swatch; for other entities that same colour is the
    // outline.
    if (entity->IsKindOf(RUNTIME_CLASS(C3DGridEntity))) {
        m_fillColour = entity->GetColor();
        PaintFillSwatch();
    } else {
        m_lineColour = entity->GetColor();
        PaintLineSwatch();
    }
    if (auto* drawn = dynamic_cast<CDrawEntity*>(entity)) {
        m_fillColour = drawn->GetFillColor(0);
        PaintFillSwatch();
    }
}

// Compares the entity's colours with the stored ones and rebuilds a picture only on a difference,
// as this runs again and again. The stored colours must therefore match what was last painted.
void CPropertyBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CColorSwatchBar::OnUpdateCmdUI(target, disableIfNoHandler);
    // A box that has the keyboard is left alone, or the refresh would overwrite what the user is
    // typing.
    if (m_variant == 6 && m_fontName.GetSafeHwnd() && !BoxHasFocus())
        RefreshTextControls();
    CEntity* entity = FirstSelectedEntity();
    if (!entity)
        return;
    if (entity->IsKindOf(RUNTIME_CLASS(C3DGridEntity))) {
        if (entity->GetColor() != m_fillColour) {
            m_fillColour = entity->GetColor();
            PaintFillSwatch();
        }
        return;
    }
    auto* item = dynamic_cast<CDrawItemEntity*>(entity);
    if (item && item->GetTextBoxItem())
        return; // its fill colour is the text box's, asked of the view
    // A draw item without a text box leaves the line swatch as it was, but its fill colour is
    // still compared below.
    if (!item && entity->GetColor() != m_lineColour) {
        m_lineColour = entity->GetColor();
        PaintLineSwatch();
    }
    if (auto* drawn = dynamic_cast<CDrawEntity*>(entity);
        drawn && drawn->GetFillColor(0) != m_fillColour) {
        m_fillColour = drawn->GetFillColor(0);
        PaintFillSwatch();
    }
}

// Looks both buttons up by command each time, so the swatches follow the buttons wherever they
// stand in the bar.
void CCommandToolBar::ShowCurrentColours()
{
    const CAppContext& app = GetAppContext();
    m_lineSwatch = CommandToIndex(kLineStyleCommand);
    m_fillSwatch = CommandToIndex(kFillColorCommand);
    m_lineColour = app.GetCurrentColor();
    m_fillColour = app.GetCurrentFillColor();
    PaintLineSwatch();
    PaintFillSwatch();
}

// The swatches are painted from the strip, so they can only follow a successful load.
BOOL CCommandToolBar::LoadBarBitmap()
{
    if (!CColorSwatchBar::LoadBarBitmap())
        return FALSE;
    ShowCurrentColours();
    return TRUE;
}

void CCommandToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CColorSwatchBar::OnUpdateCmdUI(target, disableIfNoHandler);
    const CAppContext& app = GetAppContext();
    // One changed colour repaints both swatches; that also stores both colours, so the next call
    // returns here.
    if (app.GetCurrentFillColor() == m_fillColour && app.GetCurrentColor() == m_lineColour)
        return;
    ShowCurrentColours();
}
