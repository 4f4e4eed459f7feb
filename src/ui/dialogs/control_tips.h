// Tool tips over a dialog's controls and the named pictures of picture
// buttons, shared by the dialogs that show them.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <QObject>

#include <functional>

class CBitmap;
class CDialog;

// Loads the picture resource `name` (resources/bitmaps/<name>.png). FALSE
// when there is none.
BOOL LoadPicture(CBitmap& bitmap, const char* name);

// Shows a dialog's tool tips: asks `text` for the tip of the control the
// mouse rests on (by control id); FALSE or an empty text shows none.
class ControlTipFilter : public QObject {
public:
    explicit ControlTipFilter(std::function<BOOL(int, CString&)> text);

    // Watches every control of `dialog`'s template.
    void Install(CDialog& dialog);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tip `watched` would show now (what a resting mouse asks for).
    CString TipOf(QObject* watched) const;

private:
    std::function<BOOL(int, CString&)> m_text;
};
