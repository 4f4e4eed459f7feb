// The strip holder that gives the bars, dialogs, ribbons and toolboxes
// button pictures in the user's button colours. It sits below the frame so
// that the dialogs and ribbons use the same class as the bars.
#pragma once

#include "platform/control_bar.h"

#include <QImage>

class CBitmap;
class CDC;

// A tool bar that never gets a window: it loads a strip with the standard
// button colours mapped to the user's (face, shadow, highlight, text) and
// copies it into a bitmap.
class CKdBitmapBar : public CToolBar {
    DECLARE_DYNAMIC(CKdBitmapBar)

public:
    CKdBitmapBar();
    ~CKdBitmapBar() override;

    // The strip resources/bitmaps/<id>.png, colours mapped; FALSE when
    // there is none.
    BOOL LoadBitmap(UINT id);
    // Fills the strip's rectangle of `destination` with the button face and
    // copies the strip onto it; nothing without a loaded strip. The rest of
    // a larger destination keeps its pixels.
    void CopyButtonBitmap(CBitmap* destination) const;
    const QImage& GetStrip() const { return m_strip; }

private:
    QImage m_strip;
};

// A picture resource drawn at (x, y), `width` x `height` pixels of it: mapped
// onto the button face through a CKdBitmapBar (picture buttons), or copied
// as it is (list items). Nothing when the resource is missing.
void DrawButtonPicture(CDC* dc, int bitmapId, int x, int y, int width, int height);
void DrawPlainPicture(CDC* dc, int bitmapId, int x, int y, int width, int height);
