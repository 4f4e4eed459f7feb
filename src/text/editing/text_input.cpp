/*
 * Holds one text input per document and draws the text being typed or edited straight into the
 * document's views, with the caret in one of them. The text is UTF-8 and the insert position is a
 * byte offset kept on a character boundary, which the inserting, deleting and moving functions
 * rely on. Those functions change only the text and the position, so the caller redraws and places
 * the caret. Drawing, measuring and hit testing all take their font from ScreenFont, whose height
 * follows the zoom of the view. Opening an entity fills the same state from its stored text and
 * points; EndTyping empties it and gives the accelerators back.
 */
#include "text/editing/text_input.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/text_entity.h"
#include "platform/accel_template.h"
#include "platform/caret.h"
#include "platform/dc.h"
#include "platform/frame.h"
#include "platform/mdi.h"
#include "platform/view.h"
#include "platform/win_app.h"
#include "platform/wnd.h"
#include "text/kd_text.h"
#include "text/rich/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CTextInput, CObject)

namespace {

// The longest text read back from an entity, its font suffix included.
constexpr int kEntityTextRoom = 260;
// The font an opened entity's text is described with before its height is
// known.
constexpr LONG kEditFontHeight = -36;
// Stays the height when no member of the opened entity has a point to measure.
constexpr double kEditTextHeight = 36.0;
// The band the text covers is this many of its screen heights either side
// of the base line.
constexpr double kLineBand = 1.4;
// Above and below the cell, a press still lands on the text.
constexpr int kHitMarginAbove = 6;
constexpr int kHitMarginBelow = 12;

CFrameWnd* MainFrame()
{
    // Gives null when there is no main window or it is no frame, so callers check the result.
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

CFrameWnd* ActiveChildFrame()
{
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return mdi ? mdi->MDIGetActive() : nullptr;
}

HACCEL TypingAccelerators()
{
    // Loaded once, so each call gives the same handle and UseTypingAccelerators can compare
    // against it to see whether the typing table is already in place.
    static const HACCEL table = LoadAccelerators("IDR_ACCELERATOR4");
    return table;
}

// The screen cell of a text height at a zoom, truncated; the minimum height
// of an edited text, made from 12 pixels, must give 12 again.
LONG CellPixels(double zoom, double height)
{
    // A product such as 11.9999999999 would truncate to 11 without the small addition.
    return LONG(zoom * height * CTextInput::kCellFactor + 1e-9);
}

// Colours compare by their red, green and blue alone.
COLORREF Rgb(COLORREF color)
{
    // The top byte is dropped, so two values that differ only there count as the same colour.
    return color & 0x00FFFFFF;
}

// The start of the character before byte `index`, and the end of the one
// at it.
int PreviousBoundary(const std::string& text, int index)
{
    // In "aé" (bytes 61 C3 A9) index 3 first gives 2, a continuation byte, and then steps back to
    // 1. Index 0 stays 0.
    int i = std::max(0, index - 1);
    while (i > 0 && richtext::IsContinuationByte(text[std::size_t(i)]))
        --i;
    return i;
}

int NextBoundary(const std::string& text, int index)
{
    const int size = int(text.size());
    // In "aé" index 1 first gives 2, inside the é, and then moves on to 3. At the end of the text
    // the result stays the size.
    int i = std::min(size, index + 1);
    while (i < size && richtext::IsContinuationByte(text[std::size_t(i)]))
        ++i;
    return i;
}

} // namespace

CTextInput::CTextInput(CKrdDoc* document)
    : m_document(document)
{
}

CTextInput::~CTextInput() = default;

namespace {

std::map<const CKrdDoc*, std::unique_ptr<CTextInput>>& Inputs()
{
    // A local static is built on first use, so the map is ready even when another file asks for an
    // input during static initialisation.
    static std::map<const CKrdDoc*, std::unique_ptr<CTextInput>> inputs;
    return inputs;
}

// The text engine asks whether a Text Art being made was typed here.
const bool g_probeInstalled = (SetCanvasTypingProbe([](const CKrdDoc* document) {
    // Find is used rather than Of, so that asking does not create an input for a document that has
    // none.
    const CTextInput* input = CTextInput::Find(document);
    return input && input->GetState() == CTextInput::kTyping;
}),
    true);

} // namespace

// Creates the input on the first request. The map owns it, and the pointer stays good until
// Release is called for the document, even when other documents are added.
CTextInput* CTextInput::Of(CKrdDoc* document)
{
    if (!document)
        return nullptr;
    std::unique_ptr<CTextInput>& input = Inputs()[document];
    if (!input)
        input = std::make_unique<CTextInput>(document);
    return input.get();
}

CTextInput* CTextInput::Find(const CKrdDoc* document)
{
    const auto found = Inputs().find(document);
    return found == Inputs().end() ? nullptr : found->second.get();
}

// Destroys the input, so pointers obtained from Of or Find must not be used afterwards. The map is
// keyed by address: an entry left behind would be handed to a later document allocated at the same
// place.
void CTextInput::Release(const CKrdDoc* document)
{
    Inputs().erase(document);
}

CView* CTextInput::WindowOf(const CViewPort* view)
{
    // A cross cast: it succeeds only for an object that is both a view port and a CView. A null
    // view, another kind of view port or a window not yet created gives null.
    auto* window = dynamic_cast<CView*>(const_cast<CViewPort*>(view));
    return window && window->GetSafeHwnd() ? window : nullptr;
}

double CTextInput::ScreenTextHeight() const
{
    return (m_state & kEditing) ? m_textHeight : GetAppContext().GetTextSize();
}

// Outside editing this also refreshes m_underline from the current font, so the call is not a pure
// query. Without a view the zoom counts as 1.
LOGFONT CTextInput::ScreenFont(const CViewPort* view)
{
    LOGFONT font {};
    if (m_state & kEditing) {
        font = m_font;
    } else {
        GetAppContext().GetCurrentFont(font);
        m_underline = font.lfUnderline;
    }
    // A negative height asks the font mapper for character height rather than cell height, and a
    // zero width lets it choose the font's natural proportions.
    font.lfHeight = -CellPixels(view ? view->GetZoomFactor() : 1.0, ScreenTextHeight());
    font.lfWidth = 0;
    return font;
}

void CTextInput::SetText(const std::string& text)
{
    m_text = richtext::ValidUtf8(text);
    // The new text may be shorter or have other character boundaries, so the old position is
    // clamped and aligned again.
    SetInsertIndex(m_index);
}

// Out of range values go to the nearest end, and an index inside a character moves back to its
// start: 2 in "aé" becomes 1. The end of the text is accepted as it is, since there is no byte
// there to look at.
void CTextInput::SetInsertIndex(int index)
{
    index = std::clamp(index, 0, int(m_text.size()));
    while (index > 0 && index < int(m_text.size())
        && richtext::IsContinuationByte(m_text[std::size_t(index)]))
        --index;
    m_index = index;
}

void CTextInput::SetAnchor(const CPoint3D& point)
{
    // The extent starts again at the anchor; drawing horizontal text then widens it.
    m_anchor = point;
    m_extent = point;
}

// Measures the first `bytes` bytes with the font selected in `dc`, so the caller selects the
// screen font first and passes a character boundary.
int CTextInput::ExtentOf(CDC& dc, int bytes) const
{
    bytes = std::clamp(bytes, 0, int(m_text.size()));
    if (bytes == 0)
        return 0;
    return dc.GetTextExtent(m_text.data(), bytes).cx;
}

void CTextInput::DrawInViews(int draw)
{
    // The caret is drawn by inverting pixels, so painting beneath a visible one would leave
    // traces. Hiding is counted by the system, so the window is looked up once and each hide is
    // matched by one show.
    CView* caretWindow = WindowOf(m_caretView);
    if (caretWindow)
        caretWindow->HideCaret();
    if (m_document) {
        for (CViewPort* view : m_document->GetViews())
            DrawInView(view, draw);
    }
    if (caretWindow)
        caretWindow->ShowCaret();
}

// With `draw` zero the same text is painted in the paper's colour, which erases it. That covers
// the old pixels only while text, anchor, font and zoom are as they were when it was drawn, so
// erase before changing them.
void CTextInput::DrawInView(CViewPort* view, int draw)
{
    CView* window = WindowOf(view);
    if (!window)
        return;
    const CAppContext& app = GetAppContext();
    CClientDC dc(window);
    window->OnPrepareDC(&dc);
    dc.SelectClipRgn(nullptr);

    const COLORREF paper = Rgb(app.GetPaperColor());
    COLORREF color = paper;
    if (draw) {
        color = Rgb(app.GetCurrentColor());
        // Text in the paper's colour could not be seen.
        if (color == paper)
            color = paper ^ 0x00FFFFFF;
    }
    const COLORREF oldColor = dc.SetTextColor(color);
    CPen pen(PS_SOLID, 1, color);
    CPen* oldPen = dc.SelectObject(&pen);

    const LOGFONT logFont = ScreenFont(view);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc.SelectObject(&font);
    // Centred alignment keeps the reference point at the top of the character, so vertical text
    // hangs below the anchor, while horizontal text stands on it as its base line.
    const UINT oldAlign = dc.SetTextAlign(m_vertical ? TA_CENTER : TA_BASELINE);

    POINT at {};
    view->WorldToDevicePoints(&m_anchor, &at, 1);
    const int cell = std::abs(int(logFont.lfHeight));
    POINT caret = at;
    if (m_vertical) {
        // An opaque background would let each character's box cover part of its neighbour.
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        int y = at.y;
        int index = 0;
        // One character per cell, downwards. The caret ends below the last character that lies
        // wholly before the insert position: with a cell of 20 and position 2 in "abc" it stands
        // 40 below the anchor.
        while (index < int(m_text.size())) {
            const int next = NextBoundary(m_text, index);
            dc.TextOut(at.x, y, m_text.data() + index, next - index);
            y += cell;
            index = next;
            if (index <= m_index)
                caret.y = y;
        }
        dc.SetBkMode(oldMode);
    } else {
        if (!m_text.empty())
            dc.TextOut(at.x, at.y, m_text.data(), int(m_text.size()));
        const CSize size
            = m_text.empty() ? CSize(0, 0) : dc.GetTextExtent(m_text.data(), int(m_text.size()));
        // The extent only grows here, so after characters are deleted InvalidateInViews still
        // covers the widest text drawn since the anchor was set.
        CPoint3D reached;
        view->DevicePointToWorld(POINT { at.x + size.cx, at.y - size.cy }, &reached);
        if (reached.x > m_extent.x) {
            m_extent.x = reached.x;
            m_extent.y = reached.y;
        }
        caret.x = at.x + ExtentOf(dc, m_index);
        caret.y = at.y - cell;
    }
    // There is one caret, so only its own view moves it. The position is in logical units until
    // LPtoDP turns it into the client pixels SetCaretPos takes.
    if (view == m_caretView) {
        dc.LPtoDP(&caret);
        CView::SetCaretPos(caret);
    }

    // The old objects go back before the font and pen are destroyed at the end of the function,
    // since GDI cannot delete an object that is still selected.
    dc.SetTextAlign(oldAlign);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldPen);
    dc.SetTextColor(oldColor);
}

// The width in the caret's view at its zoom; 0 when that view has no window or the text is empty.
int CTextInput::GetTextWidth()
{
    CView* window = WindowOf(m_caretView);
    if (!window || m_text.empty())
        return 0;
    CClientDC dc(window);
    window->OnPrepareDC(&dc);
    const LOGFONT logFont = ScreenFont(m_caretView);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc.SelectObject(&font);
    const UINT oldAlign = dc.SetTextAlign(m_vertical ? TA_CENTER : TA_BASELINE);
    const int width = ExtentOf(dc, int(m_text.size()));
    dc.SetTextAlign(oldAlign);
    dc.SelectObject(oldFont);
    return width;
}

BOOL CTextInput::HitTest(const CPoint3D& point)
{
    CView* window = WindowOf(m_caretView);
    if (!window)
        return FALSE;
    CClientDC dc(window);
    window->OnPrepareDC(&dc);
    const LOGFONT logFont = ScreenFont(m_caretView);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc.SelectObject(&font);
    // Empty text gives a box without width, so no point hits it.
    const CSize size
        = m_text.empty() ? CSize(0, 0) : dc.GetTextExtent(m_text.data(), int(m_text.size()));
    dc.SelectObject(oldFont);

    POINT at {};
    m_caretView->WorldToDevicePoints(&m_anchor, &at, 1);
    // The bottom is counted from the raised top. With a font height of -20, a base line at 100 and
    // a text 24 high, the box runs from 74 to 110, which is 6 beyond the text on either side.
    const CRect box(at.x, at.y + logFont.lfHeight - kHitMarginAbove, at.x + size.cx,
        at.y + logFont.lfHeight - kHitMarginAbove + size.cy + kHitMarginBelow);
    POINT p {};
    m_caretView->WorldToDevicePoints(&point, &p, 1);
    return box.PtInRect(p);
}

// Returns a byte offset on a character boundary, fit for SetInsertIndex. Points left of the anchor
// give 0 and points past the text give its size.
int CTextInput::CharPosFromPoint(const CPoint3D& point)
{
    CView* window = WindowOf(m_caretView);
    if (!window || m_text.empty())
        return 0;
    POINT at {};
    POINT p {};
    m_caretView->WorldToDevicePoints(&m_anchor, &at, 1);
    m_caretView->WorldToDevicePoints(&point, &p, 1);
    if (p.x <= at.x)
        return 0;

    CClientDC dc(window);
    window->OnPrepareDC(&dc);
    const LOGFONT logFont = ScreenFont(m_caretView);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc.SelectObject(&font);
    const int count = int(m_text.size());
    int result = count;
    if (p.x < at.x + ExtentOf(dc, count)) {
        int before = 0;
        int left = 0;
        while (before < count) {
            const int after = NextBoundary(m_text, before);
            // Measured from the start of the text each time, so the edges agree with where
            // ExtentOf puts the caret.
            const int right = ExtentOf(dc, after);
            if (at.x + right >= p.x) {
                // The nearer edge wins and a tie goes to the right one: for a character from 110
                // to 120, a press at 114 lands before it and one at 115 after it.
                result = (p.x - (at.x + left) < (at.x + right) - p.x) ? before : after;
                break;
            }
            before = after;
            left = right;
        }
    }
    dc.SelectObject(oldFont);
    return result;
}

// Loads the entity's text, font, place and height with the insert position at the end. An unknown
// id returns FALSE before anything is changed. It neither draws, creates the caret nor switches
// the accelerators; that is left to the caller.
BOOL CTextInput::BeginEditEntity(CViewPort* view, int id)
{
    CEntity* entity = m_document ? m_document->GetEntity(id) : nullptr;
    if (!entity)
        return FALSE;
    m_font = LOGFONT {};
    // The extra zeroed byte keeps the text terminated when the copy fills the whole room.
    char stored[kEntityTextRoom + 1] {};
    m_document->GetEntityTextCopy(id, stored, kEntityTextRoom);
    std::string text = stored;
    // The suffix is kept as stored, from the mark on; a text without a mark leaves m_fontSpec
    // empty.
    const std::size_t mark = text.find(kTextFontMark);
    m_fontSpec = mark == std::string::npos ? std::string() : text.substr(mark);
    // A text without its suffix is edited whole, in the current font.
    DecodeTextFont(&m_font, text, int(kEditFontHeight));
    m_font.lfHeight = kEditFontHeight;
    m_font.lfWidth = 0;
    m_font.lfOutPrecision = 7;
    m_font.lfClipPrecision = 0x30;
    m_font.lfPitchAndFamily = 4;
    m_textHeight = kEditTextHeight;

    m_caretView = view;
    // From here on ScreenFont and ScreenTextHeight answer with this entity's font and height,
    // which the width measured at the end depends on.
    m_state = kEditing;
    m_text = richtext::ValidUtf8(text);
    m_index = int(m_text.size());
    m_entityId = id;

    // The object's place: of each member's points the leftmost; of those
    // the lowest is the base line's start and the highest gives the height.
    bool found = false;
    CPoint3D low;
    CPoint3D high;
    const int members = GetTextArtMemberCount(*m_document, *entity);
    // Positions count from 1. Members without points are skipped, which also makes points[0] below
    // valid.
    for (int position = 1; position <= members; ++position) {
        const CEntity* member = GetTextArtMember(*m_document, *entity, position);
        if (!member || member->GetPointCount() <= 0)
            continue;
        std::vector<CPoint3D> points(std::size_t(member->GetPointCount()));
        member->GetPoints(points.data(), int(points.size()), 0);
        // Members whose leftmost points are (2,0), (2,10) and (1,5) give the anchor (2,0) and the
        // height 10.
        CPoint3D left = points[0];
        for (const CPoint3D& q : points)
            if (q.x < left.x)
                left = q;
        if (!found || left.y < low.y)
            low = left;
        if (!found || left.y > high.y)
            high = left;
        found = true;
    }
    if (found) {
        SetAnchor(low);
        m_textHeight = high.y - low.y;
    } else {
        SetAnchor(CPoint3D());
    }
    // A single member makes low and high the same point and the height 0, so the minimum is what
    // makes such a text visible. The zoom test also avoids dividing by zero.
    const double zoom = view ? view->GetZoomFactor() : 1.0;
    if (zoom > 0 && zoom * m_textHeight * kCellFactor < kMinimumEditPixels)
        m_textHeight = kMinimumEditPixels / (zoom * kCellFactor);
    m_font.lfHeight = -CellPixels(zoom, m_textHeight);
    // Measured last, because it needs the view, the text, the font and the final height.
    m_startWidth = GetTextWidth();
    return TRUE;
}

void CTextInput::InvalidateInViews()
{
    if (!m_document)
        return;
    // In world units; each view scales it by its own zoom. For a cell of 20 pixels the band is 28,
    // so horizontal text is repainted from 28 above the base line to 28 below, and a vertical text
    // of three characters down to 84 below.
    const double line = ScreenTextHeight() * kCellFactor * kLineBand;
    for (CViewPort* view : m_document->GetViews()) {
        CView* window = WindowOf(view);
        if (!window)
            continue;
        POINT ends[2] {};
        const CPoint3D world[2] = { m_anchor, m_extent };
        view->WorldToDevicePoints(world, ends, 2);
        const int band = int(std::ceil(view->GetZoomFactor() * line));
        // A vertical text runs down a line for every character.
        const int lines = m_vertical ? std::max(1, richtext::CharCount(m_text)) : 1;
        CRect rect(std::min(ends[0].x, ends[1].x) - band / 2 - 2, ends[0].y - band,
            std::max(ends[0].x, ends[1].x) + band / 2 + 2, ends[0].y + band * lines);
        {
            // The inner block releases the dc before UpdateWindow makes the window paint at once.
            CClientDC dc(window);
            window->OnPrepareDC(&dc);
            dc.LPtoDP(&rect);
        }
        window->InvalidateRect(&rect, FALSE);
        window->UpdateWindow();
    }
}

void CTextInput::UseTypingAccelerators()
{
    CFrameWnd* frame = MainFrame();
    if (!frame)
        return;
    // Only the first switch saves the tables. A repeated call would otherwise save the typing
    // table as the original, and the frame could not get its own back.
    if (!m_savedFrameAccelerators && frame->m_hAccelTable != TypingAccelerators()) {
        m_savedFrameAccelerators = frame->m_hAccelTable;
        if (CFrameWnd* child = ActiveChildFrame()) {
            m_savedChildAccelerators = child->m_hAccelTable;
            // Without a table of its own the child cannot take typed keys as shortcuts.
            child->m_hAccelTable = nullptr;
        }
    }
    frame->m_hAccelTable = TypingAccelerators();
}

void CTextInput::GiveBackAccelerators()
{
    if (!m_savedFrameAccelerators)
        return;
    if (CFrameWnd* frame = MainFrame())
        frame->m_hAccelTable = m_savedFrameAccelerators;
    // A child that has a table is left alone, since another child may have become active since the
    // switch.
    if (CFrameWnd* child = ActiveChildFrame(); child && !child->m_hAccelTable)
        child->m_hAccelTable = m_savedChildAccelerators;
    m_savedFrameAccelerators = nullptr;
    m_savedChildAccelerators = nullptr;
}

// Forgets the text without erasing it from the views, so any erasing with DrawInViews has to come
// first, while the text and state are still there.
void CTextInput::EndTyping()
{
    const bool hadCaret = WindowOf(m_caretView) != nullptr;
    m_state = kIdle;
    m_text.clear();
    m_fontSpec.clear();
    m_index = 0;
    if (hadCaret)
        DestroyCaret();
    GiveBackAccelerators();
}

// Inserts one code point as UTF-8 and moves past it; 0x20AC becomes the bytes E2 82 AC. Surrogates
// and values above 0x10FFFF are refused, which keeps the text valid. Control codes are stored like
// other characters, so the caller handles keys such as Backspace before calling.
BOOL CTextInput::InsertCharacter(UINT code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return FALSE;
    std::string valid;
    if (code < 0x80) {
        valid += char(code);
    } else if (code < 0x800) {
        valid += char(0xC0 | (code >> 6));
        valid += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        valid += char(0xE0 | (code >> 12));
        valid += char(0x80 | ((code >> 6) & 0x3F));
        valid += char(0x80 | (code & 0x3F));
    } else {
        valid += char(0xF0 | (code >> 18));
        valid += char(0x80 | ((code >> 12) & 0x3F));
        valid += char(0x80 | ((code >> 6) & 0x3F));
        valid += char(0x80 | (code & 0x3F));
    }
    m_text.insert(std::size_t(m_index), valid);
    m_index += int(valid.size());
    return TRUE;
}

BOOL CTextInput::DeleteBefore()
{
    if (m_index <= 0)
        return FALSE;
    // Whole characters are removed: at position 3 in "aé" two bytes go and the position becomes 1.
    const int start = PreviousBoundary(m_text, m_index);
    m_text.erase(std::size_t(start), std::size_t(m_index - start));
    m_index = start;
    return TRUE;
}

// The position stays, as the following text moves up to it. FALSE at the end of the text means
// nothing changed.
BOOL CTextInput::DeleteAfter()
{
    if (m_index >= int(m_text.size()))
        return FALSE;
    const int end = NextBoundary(m_text, m_index);
    m_text.erase(std::size_t(m_index), std::size_t(end - m_index));
    return TRUE;
}

BOOL CTextInput::MoveLeft()
{
    if (m_index <= 0)
        return FALSE;
    m_index = PreviousBoundary(m_text, m_index);
    return TRUE;
}

BOOL CTextInput::MoveRight()
{
    if (m_index >= int(m_text.size()))
        return FALSE;
    m_index = NextBoundary(m_text, m_index);
    return TRUE;
}

void CTextInput::CreateCaret()
{
    CView* window = WindowOf(m_caretView);
    if (!window)
        return;
    const LOGFONT font = ScreenFont(m_caretView);
    // Width 0 asks the system for its standard caret width. A new caret is hidden and has no place
    // yet, so it must still be positioned and shown. The height is fixed here, so a change of zoom
    // or text height needs a new caret.
    window->CreateSolidCaret(0, std::abs(int(font.lfHeight)));
}

// Computes without drawing the same place DrawInView gives the caret, so the two must be changed
// together. The result is in client pixels.
CPoint CTextInput::CaretPosition()
{
    CView* window = WindowOf(m_caretView);
    if (!window)
        return CPoint(0, 0);
    CClientDC dc(window);
    window->OnPrepareDC(&dc);
    const LOGFONT logFont = ScreenFont(m_caretView);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc.SelectObject(&font);
    POINT at {};
    m_caretView->WorldToDevicePoints(&m_anchor, &at, 1);
    const int cell = std::abs(int(logFont.lfHeight));
    if (m_vertical) {
        // Characters are counted, not bytes: an é before the caret takes two bytes but one cell.
        at.y
            += cell * richtext::CharCount(std::string_view(m_text).substr(0, std::size_t(m_index)));
    } else {
        at.x += ExtentOf(dc, m_index);
        at.y -= cell;
    }
    dc.SelectObject(oldFont);
    dc.LPtoDP(&at);
    return CPoint(at.x, at.y);
}

void CTextInput::PlaceCaret()
{
    // Without this test the caret would be sent to (0, 0), which CaretPosition returns when there
    // is no window.
    if (WindowOf(m_caretView))
        CView::SetCaretPos(CaretPosition());
}
