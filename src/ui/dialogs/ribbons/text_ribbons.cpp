/*
 * Carries text, font and layout values between the application settings, the ribbon fields and the
 * text being typed on the drawing. A ribbon's LoadSettings copies the settings into its members,
 * the field exchange moves them to and from the controls, and StoreSettings writes them back. The
 * single-line ribbons also share the recent-text list, which lives in the application context and
 * is read or changed only between a lock that succeeds and its unlock. The Text Art ribbon holds
 * no text itself: it works on the document's CTextInput, and its changes run between erasing and
 * redrawing that text. MakeTextRibbon ties each command number to its ribbon class.
 */
#include "ui/dialogs/ribbons/text_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/view.h"
#include "text/editing/text_input.h"
#include "ui/dialogs/ribbons/small_ribbons.h"
#include "ui/dialogs/spell_check.h"
#include "ui/framework/edit_value.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

namespace {

constexpr double kLargest = 10000000000.0;

// Commands.
constexpr WORD kTextArt = 10110;
constexpr WORD kTextArc = 10113;
constexpr WORD kAttribute = 10114;
constexpr WORD kTextLine1 = 10456;
constexpr WORD kTextLine2 = 10457;
constexpr WORD kTextLine3 = 10464;
constexpr WORD kTextFit1 = 10465;
constexpr WORD kTextFit2 = 10466;
constexpr WORD kBalloon = 10467;
constexpr WORD kTextPatch1 = 10468;
constexpr WORD kTextPatch2 = 10469;
constexpr WORD kTextContour = 10472;
constexpr WORD kTextFit = 15420;
// The transparent commands that take the style of a text in the drawing.
constexpr WORD kPickTextStyle = 10032;
// Text Arc and Text Contour post this one, while Text Line and Text Art post 10032.
constexpr WORD kPickArcTextStyle = 10085;
constexpr WORD kOptionsClosed = 10084;

constexpr int kOptionBitmap = 5062;
constexpr int kPickBitmap = 5002;
constexpr int kSpellBitmap = 5004;

// The command record keeps 255 bytes of text and its terminator.
constexpr int kRecordTextBytes = 255;

constexpr NumericField kArtSizeField { CTextArtRibbon::IDC_SIZE, 0.00001, kLargest, kNoWrap,
    kLengthPrecision, kEditFeetInches };

// A missing document or a unit of zero counts as 1.0, so the division in
// CTextArtRibbon::LoadSettings has no zero divisor and a size passes through unchanged.
double DrawingUnitOf(const CKrdDoc* document)
{
    const double unit = document ? document->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

// Packs the current font into the two style bits the Text Art ribbon uses: 1 for a weight above
// 400, 2 for italic. A font of weight 700 that is also italic gives 1 | 2 = 3, and a plain one of
// weight 400 gives 0.
int CurrentFontStyle()
{
    LOGFONT font;
    GetAppContext().GetCurrentFont(font);
    return (font.lfWeight > 400 ? 1 : 0) | (font.lfItalic ? 2 : 0);
}

// The first `maxBytes` bytes of a UTF-8 text at most, never ending inside a
// character.
QByteArray CutUtf8Bytes(const CString& text, int maxBytes)
{
    QByteArray bytes(text.GetString(), text.GetLength());
    if (bytes.size() <= maxBytes)
        return bytes;
    // bytes[end] is the first byte left out. While it is a continuation byte (binary 10xxxxxx) the
    // cut would split a character, so it moves back to that character's lead byte. With a limit of
    // 255 and a two-byte character at 254 and 255, end goes from 255 to 254 and the whole
    // character is dropped.
    int end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

// Both sides are decoded before comparing, so ignoring case works on characters and not on bytes:
// "Ä" and "ä" match although their UTF-8 bytes differ. The slot is read up to its terminator,
// which RememberRecentText leaves in the slots it writes.
bool SameText(const char* slot, const QByteArray& text, bool matchCase)
{
    const QString a = QString::fromUtf8(slot);
    const QString b = QString::fromUtf8(text);
    return a.compare(b, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Reaches the Qt combo box behind a dialog control. The result is null when the id has no control,
// the control is of another class, or its widget is not a combo box, so callers test it.
QComboBox* ComboWidget(CWnd* dialog, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(dialog->GetDlgItem(id));
    return control ? qobject_cast<QComboBox*>(control->GetControlWidget()) : nullptr;
}

// An id the window does not carry is passed over, here and in EnableItem, so a caller need not
// know which controls its template has.
void ShowItem(CWnd* dialog, int id, BOOL shown)
{
    if (CWnd* item = dialog->GetDlgItem(id))
        item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd* dialog, int id, BOOL enabled)
{
    if (CWnd* item = dialog->GetDlgItem(id))
        item->EnableWindow(enabled);
}

} // namespace

// --- The recent texts ---------------------------------------------------------------

void RememberRecentText(TextListBlock& list, const CString& text, bool matchCase)
{
    // One byte of the slot is held back for the terminator. The text is cut before the search, so
    // a long text used again still matches the cut form stored earlier.
    const QByteArray kept = CutUtf8Bytes(text, TextListBlock::kSlotSize - 1);
    // The stored count is forced into the range of the slots before it is used as an index, so a
    // count out of range cannot lead outside the array.
    int count = std::clamp(int(list.count), 0, TextListBlock::kSlots);
    int at = 0;
    while (at < count && !SameText(list.texts[at], kept, matchCase))
        ++at;
    // The entries after the one replaced (or, in a full list, after the
    // oldest) move down one place; the text goes in last.
    if (at == count && count == TextListBlock::kSlots)
        at = 0;
    else if (at == count)
        ++count;
    // Closes the gap at `at`. With A, B, C in the list and B used again, at is 1, C moves to place
    // 1 and B is written to place 2, giving A, C, B. For a new text in a list with room, at is
    // already the last place and nothing moves.
    for (int i = at; i + 1 < count; ++i)
        std::memcpy(list.texts[i], list.texts[i + 1], TextListBlock::kSlotSize);
    char* slot = list.texts[count - 1];
    // The whole slot is cleared first: it may hold a longer text, and the zeros after the copied
    // bytes are the new text's terminator.
    std::memset(slot, 0, TextListBlock::kSlotSize);
    std::memcpy(slot, kept.constData(), size_t(kept.size()));
    list.count = count;
}

std::vector<CString> RecentTextsNewestFirst(const TextListBlock& list)
{
    std::vector<CString> texts;
    const int count = std::clamp(int(list.count), 0, TextListBlock::kSlots);
    // Slots run from oldest to newest, so the walk goes backwards. strnlen stops at the slot's
    // end, so a slot filled without a terminator does not run into the next one.
    for (int i = count - 1; i >= 0; --i)
        texts.emplace_back(list.texts[i], int(strnlen(list.texts[i], TextListBlock::kSlotSize)));
    return texts;
}

WORD TextFitCommand(int lines, BOOL eraseLines, BOOL fitToLength)
{
    // With no choice made the command stays as it is.
    if (lines < 0 || lines > 2)
        return 0;
    // Erasing picks the second command of each pair, and fitToLength has no effect for two or four
    // lines. With one line, erasing is tested first: both boxes ticked give 10464, only the fit
    // box 10457, neither 10456.
    if (lines == 1)
        return eraseLines ? kTextFit2 : kTextFit1;
    if (lines == 2)
        return eraseLines ? kTextPatch2 : kTextPatch1;
    if (eraseLines)
        return kTextLine3;
    return fitToLength ? kTextLine2 : kTextLine1;
}

// --- CSingleLineTextRibbon ---------------------------------------------------------

CSingleLineTextRibbon::CSingleLineTextRibbon(WORD command, CWnd* parent)
    : CKdDialog(4030, command, parent)
{
    OnClicked(IDC_OPTION, [this] { OpenOptions(); });
    // The option window is dropped when this command arrives, so the next press of the option
    // button builds a new one.
    OnClicked(kOptionsClosed, [this] { m_options.reset(); });
}

CSingleLineTextRibbon::~CSingleLineTextRibbon() = default;

void CSingleLineTextRibbon::LoadSettings(CKrdDoc& document, int)
{
    m_document = &document;
    m_view = document.GetActiveView();
    // The current text may come from a command that takes several lines, so it is brought to one
    // line within kMostChars before the field shows it.
    m_text = MakeSingleLineText(GetAppContext().GetTextContent(), kMostChars);
}

// The field must be read before the base class closes the window. A ribbon that has no window
// leaves m_text and the recent texts as they were, though its option window is still dropped.
void CSingleLineTextRibbon::CloseRibbonWindow()
{
    m_options.reset();
    if (HasRibbonWindow()) {
        // The text as it is shown: a text typed and then cancelled is kept
        // as well as one the command took.
        CString shown;
        GetDlgItemText(IDC_TEXT, shown);
        m_text = MakeSingleLineText(shown, kMostChars);
        CAppContext& app = GetAppContext();
        // A null list means the lock failed: nothing is remembered then, and the unlock is skipped
        // with it.
        if (TextListBlock* list = app.LockTextList()) {
            RememberRecentText(*list, m_text, RecentTextsMatchCase());
            app.UnlockTextList();
        }
    }
    CKdDialog::CloseRibbonWindow();
}

BOOL CSingleLineTextRibbon::OnInitDialog()
{
    CAppContext& app = GetAppContext();
    if (TextListBlock* list = app.LockTextList()) {
        const std::vector<CString> recent = RecentTextsNewestFirst(*list);
        // The newest recent text stands in only when the settings gave no text; a text from
        // LoadSettings is kept.
        if (!recent.empty() && m_text.IsEmpty())
            m_text = MakeSingleLineText(recent.front(), kMostChars);
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TEXT)))
            for (const CString& text : recent)
                combo->AddString(text);
        app.UnlockTextList();
    }
    const BOOL result = CKdDialog::OnInitDialog();
    // Selected last, after the base class has set the dialog up, so that the first key typed
    // replaces the whole text.
    SelectWholeText();
    return result;
}

// The selection is made on the Qt line edit inside the combo box; a combo box without one, which
// cannot be edited, is left alone.
void CSingleLineTextRibbon::SelectWholeText()
{
    if (QComboBox* combo = ComboWidget(this, IDC_TEXT))
        if (QLineEdit* edit = combo->lineEdit())
            edit->selectAll();
}

void CSingleLineTextRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    if (dx->m_bSaveAndValidate) {
        CString shown;
        GetDlgItemText(IDC_TEXT, shown);
        // What comes out of the field is made a single line again, so m_text keeps that form
        // whatever was pasted. The other direction shows m_text as it stands.
        m_text = MakeSingleLineText(shown, kMostChars);
    } else {
        SetDlgItemText(IDC_TEXT, m_text);
    }
}

// The settings take the whole of m_text, but the command record takes 255 bytes at most, so a long
// text with many multi-byte characters can be shorter in the record than in the settings.
void CSingleLineTextRibbon::StoreText(CKrdDoc& document)
{
    GetAppContext().SetTextContent(m_text);
    document.SetCommandFilePath(CutUtf8Bytes(m_text, kRecordTextBytes).constData());
}

void CSingleLineTextRibbon::OpenOptions()
{
    // The window is built at the first press and given the document once; later presses reuse it
    // until it is dropped by its closing command or with the ribbon.
    if (!m_options) {
        m_options = std::make_unique<CTextOptionDlg>();
        m_options->SetDocument(m_document);
    }
    m_options->OpenFrom(this);
}

void CSingleLineTextRibbon::ApplyTextOptions()
{
    // Both tests are needed: the object may not exist yet, or may exist without an open window. In
    // either case the settings stay as they are.
    if (m_options && m_options->GetSafeHwnd())
        m_options->Apply();
}

void CSingleLineTextRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    DrawRibbonPictureButton(dis, id == IDC_OPTION ? kOptionBitmap : kPickBitmap);
}

// --- CTextLineRibbon ---------------------------------------------------------------

CTextLineRibbon::CTextLineRibbon(WORD command, CWnd* parent)
    : CSingleLineTextRibbon(command, parent)
{
    OnNotification(IDC_TEXT, CBN_SETFOCUS, [this] { SelectWholeText(); });
    OnClicked(IDC_PICK_STYLE, [] { GetFrameContext().PostCommand(kPickTextStyle, 0); });
    OnClicked(IDC_SPELL_CHECK, [this] { SpellCheck(); });
}

void CTextLineRibbon::StoreSettings(CKrdDoc& document)
{
    const WORD command = GetCommand();
    if (command == kAttribute || command == kBalloon)
        StoreText(document);
    // Unlike the text, the options are written for every command this ribbon serves.
    ApplyTextOptions();
}

BOOL CTextLineRibbon::OnInitDialog()
{
    const BOOL result = CSingleLineTextRibbon::OnInitDialog();
    // Every command this ribbon serves lays its text out horizontally.
    ShowItem(this, IDC_VERTICAL, FALSE);
    // The button stays visible but is disabled when there is no word processor to do the check.
    EnableItem(this, IDC_SPELL_CHECK, GetAppContext().HasWordProcessor());
    return result;
}

void CTextLineRibbon::SpellCheck()
{
    // The field is read first so that characters just typed are checked too. The check works on a
    // copy, and m_text and the field change only when it reports success; the result is then
    // brought back to one line.
    ExchangeRibbon(TRUE);
    CString text = m_text;
    if (SpellCheckText(text)) {
        m_text = MakeSingleLineText(text, kMostChars);
        ExchangeRibbon(FALSE);
    }
}

// --- CTextArcRibbon ----------------------------------------------------------------

CTextArcRibbon::CTextArcRibbon(WORD command, CWnd* parent)
    : CSingleLineTextRibbon(command, parent)
{
    // The arc's band follows the text as it is typed.
    OnNotification(IDC_TEXT, CBN_EDITCHANGE, [this] { ApplyOnLeave(-1); });
    // A text picked from the list does not raise the edit-change notification, so the selection
    // needs its own handler for the band to follow.
    OnNotification(IDC_TEXT, CBN_SELCHANGE, [this] { ApplyOnLeave(-1); });
    OnClicked(IDC_PICK_STYLE, [] { GetFrameContext().PostCommand(kPickArcTextStyle, 0); });
}

void CTextArcRibbon::StoreSettings(CKrdDoc& document)
{
    if (GetCommand() != kTextArc)
        return;
    StoreText(document);
    ApplyTextOptions();
}

BOOL CTextArcRibbon::OnInitDialog()
{
    const BOOL result = CSingleLineTextRibbon::OnInitDialog();
    // A text along an arc is neither set vertically nor checked here: the
    // two controls the shared window carries would do nothing.
    ShowItem(this, IDC_VERTICAL, FALSE);
    ShowItem(this, IDC_SPELL_CHECK, FALSE);
    return result;
}

// --- CTextArtRibbon ----------------------------------------------------------------

CTextArtRibbon::CTextArtRibbon(WORD command, CWnd* parent)
    : CKdDialog(4030, command, parent)
{
    // The base is built with 4030, as the single-line ribbons are; this call gives Text Art its
    // own window template.
    SetWindowTemplate(4155);
    // Typing a size only marks the field as edited. The size reaches the settings with the next
    // exchange, for instance on Enter or when a toggle is pressed.
    OnNotification(IDC_SIZE, EN_CHANGE, [this] { m_sizeEdited = 1; });
    OnNotification(IDC_SIZE, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    for (int id : { IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, IDC_LEFT, IDC_CENTRE, IDC_RIGHT })
        OnClicked(id, [this, id] { PressToggle(id); });
    // A tick applies at once, as the toggles do.
    OnClicked(IDC_VERTICAL, [this] { RedrawTypedTextAround([this] { ApplySettings(); }); });
    OnNotification(
        IDC_FONT, CBN_SELCHANGE, [this] { RedrawTypedTextAround([this] { ApplySettings(); }); });
    // Changes no setting of its own; the typed text is erased, the ribbon read and the text drawn
    // again.
    OnNotification(IDC_FONT, CBN_KILLFOCUS, [this] { RefreshTypedText(); });
    OnClicked(IDC_PICK_STYLE, [] { GetFrameContext().PostCommand(kPickTextStyle, 0); });
    OnClicked(IDC_SPELL_CHECK, [this] { SpellCheck(); });
}

void CTextArtRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    m_document = &document;
    m_view = document.GetActiveView();
    m_commandId = document.GetCurrentCommand();
    m_verticalText = app.GetVerticalText();
    // Shown in drawing units and multiplied back in ReadSettings: a stored size of 5.0 with a
    // drawing unit of 2.0 shows as 2.5, and 2.5 * 2.0 is stored again as 5.0. Both places must use
    // the same unit.
    m_size = app.GetTextSize() / DrawingUnitOf(&document);
    // Outside the mathematical mode the angle is shown as 90 minus the stored one, and
    // ReadSettings undoes it with the same formula: 30 shows as 60, and 90 - 60 stores 30.
    m_angle = app.IsMathematicalAngle() ? app.GetTextAngle() : 90.0 - app.GetTextAngle();
    m_style = CurrentFontStyle();
    m_alignment = app.GetTextAlign();
    m_saveAsVector = app.GetTextSaveAsVector();
    app.GetTextFontName(m_fontFace);
    // A face that is not installed shows as the family standing for it.
    m_fontFace = InstalledFaceName(m_fontFace);
    // The toggles are derived from the style bits and the alignment number here; ReadSettings
    // turns them back, so a new style bit or alignment needs a change in both.
    m_bold = (m_style & 1) != 0;
    m_italic = (m_style & 2) != 0;
    m_left = m_alignment == 0;
    m_centre = m_alignment == 1;
    m_right = m_alignment == 2;
    LOGFONT font;
    app.GetCurrentFont(font);
    // Underline has no bit in m_style, so it is taken from the font itself and written back there.
    m_underline = font.lfUnderline != 0;
}

void CTextArtRibbon::StoreSettings(CKrdDoc&)
{
    GetAppContext().SetVerticalText(m_verticalText);
    SetTextFontFace(m_fontFace);
    ReadSettings();
}

// Links a button id to its flag for both PressToggle and OnDrawItem, so a button is drawn from the
// same flag its press changes. Null means the id is not a toggle.
BOOL* CTextArtRibbon::ToggleState(int id)
{
    switch (id) {
    case IDC_BOLD:
        return &m_bold;
    case IDC_ITALIC:
        return &m_italic;
    case IDC_UNDERLINE:
        return &m_underline;
    case IDC_LEFT:
        return &m_left;
    case IDC_CENTRE:
        return &m_centre;
    case IDC_RIGHT:
        return &m_right;
    default:
        return nullptr;
    }
}

void CTextArtRibbon::PressToggle(int id)
{
    BOOL* state = ToggleState(id);
    if (!state)
        return;
    RedrawTypedTextAround([this, id, state] {
        *state = !*state;
        // Switching one alignment on switches the other two off. Pressing the one already on
        // leaves none pressed, and ReadSettings then keeps the number: with centre released,
        // m_alignment stays 1.
        if (*state && (id == IDC_LEFT || id == IDC_CENTRE || id == IDC_RIGHT)) {
            m_left = id == IDC_LEFT;
            m_centre = id == IDC_CENTRE;
            m_right = id == IDC_RIGHT;
        }
        // The alignment buttons are repainted along with the pressed one, since a press can
        // release a neighbour.
        for (int button : { id, int(IDC_LEFT), int(IDC_CENTRE), int(IDC_RIGHT) })
            if (CWnd* item = GetDlgItem(button))
                item->Invalidate();
        ApplySettings();
    });
}

void CTextArtRibbon::ApplySettings()
{
    ExchangeRibbon(TRUE);
    CAppContext& app = GetAppContext();
    app.SetDefaultFontStyle(m_style);
    SetTextFontFace(m_fontFace);
    ReadSettings();
}

void CTextArtRibbon::ReadSettings()
{
    CAppContext& app = GetAppContext();
    app.SetDefaultFontStyle(m_style);
    // m_commandId is the document's command at LoadSettings. Under another command the size,
    // angle, vector choice and line count in the settings are left alone, while the font style,
    // underline, alignment and vertical text below are still written.
    if (m_commandId == kTextArt) {
        app.SetTextSize(m_size * DrawingUnitOf(m_document));
        app.SetTextJustification(m_alignment);
        app.SetTextCreateAs(m_saveAsVector);
        app.SetControlLineCount(m_oneLine ? 1 : m_fourLines ? 4 : 2);
        app.SetTextAngle(app.IsMathematicalAngle() ? m_angle : 90.0 - m_angle);
    }
    // With no alignment button pressed the alignment stays as it was.
    if (m_left)
        m_alignment = 0;
    else if (m_centre)
        m_alignment = 1;
    else if (m_right)
        m_alignment = 2;
    app.SetTextJustification(m_alignment);
    // The toggles decide the new style: bold and italic together give 1 + 2 = 3.
    m_style = (m_bold ? 1 : 0) + (m_italic ? 2 : 0);
    LOGFONT font;
    app.GetCurrentFont(font);
    font.lfUnderline = m_underline ? 1 : 0;
    app.SetDefaultFont(font);
    // Written after the font, because `font` was read before the new style was known and still
    // carries the earlier weight and slant.
    app.SetDefaultFontStyle(m_style);
    app.SetVerticalText(m_verticalText);
}

void CTextArtRibbon::RedrawTypedTextAround(const std::function<void()>& change)
{
    CTextInput* input = m_document ? CTextInput::Find(m_document) : nullptr;
    // Decided once, before the change, so that the erasing and the redrawing are either both done
    // or both left out. An empty text has nothing to erase.
    const bool typing = input && input->IsTyping() && !input->GetText().empty();
    // The text is erased in the form it was drawn in: once the settings
    // changed, drawing it in the paper colour would leave the old glyphs'
    // edges behind.
    if (typing)
        input->DrawInViews(0);
    // Runs exactly once, whether or not a text is being typed, and before the early return below;
    // the callers rely on it to apply their settings.
    change();
    // The text being typed stands as the object made of it will.
    if (input && input->IsTyping())
        input->SetVertical(GetAppContext().GetVerticalText());
    if (!typing)
        return;
    // The command's ribbon values are read again after the change and before drawing, so that the
    // text appears in the new form.
    GetAppContext().ReadCommandRibbon(
        *m_document, m_document->GetCurrentCommand(), nullptr, nullptr, 0, nullptr, nullptr);
    input->DrawInViews(1);
    // The caret follows the text's new height.
    input->CreateCaret();
    input->PlaceCaret();
    // The caret is created, placed and only then shown. A caret view that is not a CView skips
    // only the showing.
    if (auto* window = dynamic_cast<CView*>(input->GetCaretView()))
        window->ShowCaret();
}

void CTextArtRibbon::RefreshTypedText()
{
    RedrawTypedTextAround([] {});
}

void CTextArtRibbon::SpellCheck()
{
    CTextInput* input = m_document ? CTextInput::Find(m_document) : nullptr;
    if (!input) {
        // With no text input on the document the check still runs, on an empty text, and its
        // result is dropped.
        CString empty;
        SpellCheckText(empty);
        return;
    }
    CString text(input->GetText().c_str());
    if (!SpellCheckText(text))
        return;
    // The corrected text is made a single line within the 255 bytes the command record holds.
    const CString corrected = MakeSingleLineText(text, kRecordTextBytes);
    const bool typing = input->IsTyping() && !input->GetText().empty();
    // The old text must be erased before SetText replaces it, since the input then no longer knows
    // which glyphs are on the screen.
    if (typing)
        input->DrawInViews(0);
    input->SetText(std::string(corrected.GetString(), size_t(corrected.GetLength())));
    if (typing)
        input->DrawInViews(1);
}

BOOL CTextArtRibbon::OnInitDialog()
{
    EnableItem(this, IDC_SPELL_CHECK, GetAppContext().HasWordProcessor());
    // The list is filled before the base class sets the dialog up, so that the face name can find
    // its entry when the fields are filled.
    FillOutlineFontList(dynamic_cast<CComboBox*>(GetDlgItem(IDC_FONT)));
    return CKdDialog::OnInitDialog();
}

void CTextArtRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, IDC_VERTICAL, m_verticalText);
    ExchangeNumericField(dx, kArtSizeField, m_size, &m_sizeEdited);
    DDX_CBString(dx, IDC_FONT, m_fontFace);
}

void CTextArtRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    int bitmap = 0;
    switch (id) {
    case IDC_BOLD:
        bitmap = 5319;
        break;
    case IDC_ITALIC:
        bitmap = 5320;
        break;
    case IDC_UNDERLINE:
        bitmap = 5321;
        break;
    case IDC_LEFT:
        bitmap = 5322;
        break;
    case IDC_CENTRE:
        bitmap = 5323;
        break;
    case IDC_RIGHT:
        bitmap = 5324;
        break;
    case IDC_PICK_STYLE:
        bitmap = kPickBitmap;
        break;
    case IDC_SPELL_CHECK:
        bitmap = kSpellBitmap;
        break;
    default:
        CKdDialog::OnDrawItem(id, dis);
        return;
    }
    // A toggle that is on looks pressed.
    const BOOL* state = ToggleState(id);
    // The pressed look is set on a copy, so the caller's structure keeps its state.
    DRAWITEMSTRUCT shown = *dis;
    if (state && *state)
        shown.itemState |= ODS_SELECTED;
    DrawRibbonPictureButton(&shown, bitmap);
}

// Enter takes the ribbon's values at once, a size typed too, as Enter does
// in the other ribbons.
void CTextArtRibbon::OnOK()
{
    RedrawTypedTextAround([this] { ApplySettings(); });
    CKdDialog::OnOK();
}

// --- CTextFitRibbon ----------------------------------------------------------------

CTextFitRibbon::CTextFitRibbon(WORD command, CWnd* parent)
    : CKdDialog(4156, command, parent)
{
}

WORD CTextFitRibbon::CommandForClick()
{
    // Without a window the members are used as they stand; their starting values (one line,
    // nothing ticked) give 10456.
    if (HasRibbonWindow())
        ExchangeRibbon(TRUE);
    return TextFitCommand(m_lines, m_eraseLines, m_fitToLength);
}

void CTextFitRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, IDC_FIT, m_fitToLength);
    DDX_Check(dx, IDC_ERASE, m_eraseLines);
    // The radio group gives 0, 1 or 2 counted from its first button, and -1 when none is chosen,
    // for which TextFitCommand returns 0.
    DDX_Radio(dx, IDC_ONE_LINE, m_lines);
}

// --- The factory ---------------------------------------------------------------------

std::unique_ptr<CCommandRibbon> MakeTextRibbon(WORD command, CWnd* parent)
{
    // Commands that share a class are told apart later through GetCommand in its StoreSettings, so
    // a command added to a case here should be checked against that method too.
    switch (command) {
    case kAttribute:
    case kTextLine1:
    case kTextLine2:
    case kTextLine3:
    case kTextFit1:
    case kTextFit2:
    case kBalloon:
    case kTextPatch1:
    case kTextPatch2:
        return std::make_unique<CTextLineRibbon>(command, parent);
    case kTextArc:
    case kTextContour:
        return std::make_unique<CTextArcRibbon>(command, parent);
    case kTextArt:
        return std::make_unique<CTextArtRibbon>(command, parent);
    case kTextFit:
        return std::make_unique<CTextFitRibbon>(command, parent);
    default:
        return nullptr;
    }
}
