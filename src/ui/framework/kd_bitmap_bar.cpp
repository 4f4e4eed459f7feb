/*
 * Turns bitmap resources into pictures on a device context. LoadBitmap reads a PNG and swaps four
 * standard button colours for the user's, CopyButtonBitmap paints that strip into a bitmap, and
 * BlitPicture copies the bitmap to the target through a memory context. DrawButtonPicture runs
 * these in that order on a temporary bar, while DrawPlainPicture blits the image in its own
 * colours.
 */
#include "ui/framework/kd_bitmap_bar.h"

#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"

#include <QPainter>

IMPLEMENT_DYNAMIC(CKdBitmapBar, CToolBar)

namespace {

QRgb ToQRgb(COLORREF c)
{
    // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are repacked.
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

// --- CKdBitmapBar -----------------------------------------------------------

CKdBitmapBar::CKdBitmapBar() = default;
CKdBitmapBar::~CKdBitmapBar() = default;

BOOL CKdBitmapBar::LoadBitmap(UINT id)
{
    QImage strip(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(id));
    if (strip.isNull())
        return FALSE;
    // The loop below reads each scan line as 32-bit QRgb values, which needs this format.
    strip = strip.convertToFormat(QImage::Format_RGB32);
    // The standard button colours become the user's, as on the bars.
    const std::pair<QRgb, int> map[] = {
        { qRgb(192, 192, 192), COLOR_BTNFACE },
        { qRgb(128, 128, 128), COLOR_BTNSHADOW },
        { qRgb(255, 255, 255), COLOR_BTNHIGHLIGHT },
        { qRgb(0, 0, 0), COLOR_BTNTEXT },
    };
    QRgb to[4];
    for (int i = 0; i < 4; ++i)
        to[i] = ToQRgb(GetSysColor(map[i].second));
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            for (int i = 0; i < 4; ++i)
                if ((row[x] & 0xFFFFFF) == (map[i].first & 0xFFFFFF)) {
                    row[x] = to[i];
                    // Stopping at the first match keeps a replaced pixel from being mapped again:
                    // with a user's face colour of (128, 128, 128), it would next turn into the
                    // shadow colour.
                    break;
                }
    }
    // Stored only now, so a failed load leaves the earlier strip in place.
    m_strip = strip;
    return TRUE;
}

void CKdBitmapBar::CopyButtonBitmap(CBitmap* destination) const
{
    QImage* target = destination ? destination->GetImage() : nullptr;
    if (m_strip.isNull() || !target)
        return;
    QPainter p(target);
    p.fillRect(QRect(0, 0, m_strip.width(), m_strip.height()),
        QColor(ToQRgb(GetSysColor(COLOR_BTNFACE))));
    p.drawImage(0, 0, m_strip);
}

// --- Pictures of buttons and list items --------------------------------------

namespace {

void BlitPicture(CDC* dc, CBitmap& bitmap, int x, int y, int width, int height)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    dc->BitBlt(x, y, width, height, &memory, 0, 0, SRCCOPY);
    // The caller's bitmap is deselected before the memory context goes.
    memory.SelectObject(old);
}

} // namespace

void DrawButtonPicture(CDC* dc, int bitmapId, int x, int y, int width, int height)
{
    CKdBitmapBar bar;
    if (!bar.LoadBitmap(UINT(bitmapId)))
        return;
    // The new image's pixels are uninitialised; CopyButtonBitmap covers them all because the sizes
    // match.
    QImage face(bar.GetStrip().size(), QImage::Format_RGB32);
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(face))
        return;
    bar.CopyButtonBitmap(&bitmap);
    BlitPicture(dc, bitmap, x, y, width, height);
}

void DrawPlainPicture(CDC* dc, int bitmapId, int x, int y, int width, int height)
{
    const QImage image(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(bitmapId));
    CBitmap bitmap;
    if (image.isNull() || !bitmap.CreateFromImage(image))
        return;
    BlitPicture(dc, bitmap, x, y, width, height);
}
