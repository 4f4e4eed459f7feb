// A command that starts while the drawing cursor is hidden repaints every
// view with its feedback, so that the band, the markers and the cursor are
// drawn afresh over a clean picture. That repaint need not draw every entity
// again: a view whose kept off-screen picture is current puts it back. The
// document sets this scope around that repaint; the view reads it.
#pragma once

class CKeptPictureScope {
public:
    CKeptPictureScope();
    ~CKeptPictureScope();
    CKeptPictureScope(const CKeptPictureScope&) = delete;
    CKeptPictureScope& operator=(const CKeptPictureScope&) = delete;
    // True while a scope is open.
    static bool Active();
};
