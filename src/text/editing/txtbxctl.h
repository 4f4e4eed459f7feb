// CTxtBxCtl: the in-place editor of a text box. A child window of the view
// that lies over the box while it is edited: it paints the box's frame at
// the view's zoom, turns keys, characters and the mouse into calls on the
// frame, keeps the caret, takes dropped rich text and carries out the
// character and paragraph format commands the view routes to it. It holds
// no text: every edit goes into the item's CTFrame. One editor per text box,
// made on the first edit and kept; each view knows its one active editor.
#pragma once

#include "platform/drop_target.h"
#include "platform/wnd.h"
#include "text/rich/formats.h"

#include <memory>

struct HACCEL__;
using HACCEL = HACCEL__*;

class CCmdUI;
class CDC;
class CTextBoxItem;
class CTFrame;
class CTxtBxCtl;

// Takes drops only on an editor window, and hands them to it.
class CTxtBxDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
};

class CTxtBxCtl : public CWnd {
    DECLARE_DYNAMIC(CTxtBxCtl)

public:
    // The commands the editor posts to the main frame.
    static constexpr WORD kEscapeCommand = 10070;
    static constexpr WORD kIncreaseSizeCommand = 10793;
    static constexpr WORD kDecreaseSizeCommand = 10794;
    static constexpr WORD kRedrawCommand = 10040;
    static constexpr WORD kUndoCommand = 57643;
    static constexpr WORD kRedoCommand = 57644;
    static constexpr LONG kBulletIndent = 280;

    // Takes the item's frame and becomes its owner window; the item must
    // not be null.
    explicit CTxtBxCtl(CTextBoxItem* item);
    ~CTxtBxCtl() override;

    // A visible child of `parent` in `rect`.
    BOOL Create(const RECT& rect, CWnd* parent);
    // The window goes under another parent (it is made anew there, hidden
    // or shown as it was).
    void MoveToParent(CWnd* parent);
    // Destroys the window for good (the item is going).
    void Close();
    // Ends the editing: the box is drawn by the view again.
    void EndEdit();
    // Passes the colour to the item; -1.
    LRESULT SetFillColor(COLORREF color);
    // The selection's format changed: both caches are read again.
    void ResetFormatCache();

    // The format caches, read from the frame when stale.
    const CTCharFormat& GetSelCharFormat();
    const CTParaFormat& GetSelParaFormat();
    void SetSelCharFormat(CTCharFormat format);
    void SetSelParaFormat(const CTParaFormat* format);

    // The format commands and their update handlers.
    void ToggleCharEffect(DWORD mask, DWORD effect);
    void UpdateCharEffect(CCmdUI* cmdUI, DWORD mask, DWORD effect);
    void SetParaAlignment(WORD alignment);
    void UpdateParaAlignment(CCmdUI* cmdUI, WORD alignment);
    // 0 normal text, 1 superscript, 2 subscript.
    void SetBaselineKind(int kind);
    void UpdateBaselineKind(CCmdUI* cmdUI, int kind);
    void OnBullets();
    void OnUpdateBullets(CCmdUI* cmdUI);
    void OnUpdateFontSize(CCmdUI* cmdUI);
    void OnFont();
    void OnColor();
    void SetTextColor(COLORREF color);
    // Reaches the editor and does nothing.
    void OnInsertDateTime() { }

    CTextBoxItem* GetItem() const { return m_pItem; }
    CTFrame* GetFrame() const { return m_pFrame; }
    int GetWordWrap() const { return m_nWordWrap; }
    // The printer's context the editor lays text out for: made with the
    // window, made again when the printer changes; null without a printer.
    CDC* GetPrinterDC() const { return m_printerDc.get(); }

    virtual void OnDraw(CDC* dc);
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave();
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);

    // The active editor of a view window, or null.
    static CTxtBxCtl* GetViewEditor(const CWnd* view);
    static void SetViewEditor(const CWnd* view, CTxtBxCtl* editor);
    // The accelerator table set aside while an editor has the focus.
    static HACCEL GetSavedAccelerators();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnChar(UINT nChar, UINT repCnt, UINT flags) override;
    void OnKeyDown(UINT nChar, UINT repCnt, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    // The view the editor lies in, when its parent is one.
    CWnd* ParentView() const;
    // Another window showing the parent view's drawing, or null.
    CWnd* OtherViewOfDrawing() const;
    void RefreshCharFormat();
    void RefreshParaFormat();
    void RepaintNow();
    void RebuildPrinterDC();

    int m_nWordWrap = 2;
    CTextBoxItem* m_pItem;
    CTParaFormat m_paraFormat;
    CTCharFormat m_charFormat;
    int m_bCharFormatStale = 1;
    int m_bParaFormatStale = 1;
    LONG m_nBulletIndent = kBulletIndent;
    CTFrame* m_pFrame;
    CTxtBxDropTarget m_dropTarget;
    std::unique_ptr<CDC> m_printerDc;

    // The character a handled key would type next is not typed.
    bool m_swallowChar = false;
    // Set while the window is destroyed for good or moved on purpose.
    bool m_closing = false;
    // Where the window is made again after its view closed.
    CWnd* m_pMoveTo = nullptr;
    bool m_wasVisible = false;
    // The frame's change count the other views of the drawing were last
    // asked to draw.
    int m_nChangesShown = 0;
};

// Whether the clipboard holds text or rich text the editor can paste.
BOOL TextBoxCanPaste(CTxtBxCtl* editor);
