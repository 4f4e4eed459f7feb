// The text option window.
#include "ui/dialogs/text_option_dlg.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/glyph_outline.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstring>

namespace {

constexpr double kLargest = 10000000000.0;

// Commands.
constexpr WORD kTextArt = 10110;
constexpr WORD kTextArc = 10113;
constexpr WORD kAttribute = 10114;
constexpr WORD kTextBlock = 10314;
constexpr WORD kAutoSign = 10470;
constexpr WORD kTextLine1 = 10456;
constexpr WORD kTextLine2 = 10457;
constexpr WORD kTextLine3 = 10464;
constexpr WORD kTextPatch2 = 10469;

// The lower limit lies just above zero, so a size of 0 or less is out of range; the width scale
// below uses the same limits.
constexpr NumericField kSizeField { CTextOptionDlg::IDC_SIZE, 0.00001, kLargest, kNoWrap,
    kLengthPrecision, kEditFeetInches };
constexpr NumericField kAngleField { CTextOptionDlg::IDC_ANGLE, -360.0, 360.0, kNoWrap,
    kAnglePrecision, kEditAngle };
constexpr NumericField kWidthScaleField { CTextOptionDlg::IDC_WIDTH_SCALE, 0.00001, kLargest,
    kNoWrap, 2, kEditPlainNumber };

// The commands that place text along lines: they take size and alignment
// from elsewhere.
bool IsLineTextCommand(WORD command)
{
    // The last test takes in every id from 10464 to 10469, so a command numbered in that span
    // counts as line text even without a constant here, while 10458 to 10463 do not.
    return command == kTextLine1 || command == kTextLine2
        || (command >= kTextLine3 && command <= kTextPatch2);
}

// TakeSettings and Apply both branch on this, so a command added here has its angle loaded and
// written back as a pair. Text arc and attribute are left out and have branches of their own.
bool UsesAngle(WORD command)
{
    return command == kTextArt || command == kTextBlock || command == kAutoSign;
}

// The result is never zero, because TakeSettings divides by it. Apply multiplies by the same
// value: with a unit of 25.4, a stored size of 50.8 shows as 2 and goes back as 2 * 25.4.
double DrawingUnitOf(const CKrdDoc* document)
{
    const double unit = document ? document->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

int CurrentFontStyle()
{
    LOGFONT font;
    GetAppContext().GetCurrentFont(font);
    // Bit 0 is bold and bit 1 is italic, which makes the result the row number in the style list:
    // weight 700 with italic gives 1 | 2 = 3, "Bold Italic".
    return (font.lfWeight > 400 ? 1 : 0) | (font.lfItalic ? 2 : 0);
}

void Show(CWnd* parent, int id, BOOL shown)
{
    if (CWnd* item = parent->GetDlgItem(id))
        item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd* parent, int id, BOOL enabled)
{
    if (CWnd* item = parent->GetDlgItem(id))
        item->EnableWindow(enabled);
}

} // namespace

void SetTextFontFace(const CString& name)
{
    const QString family = ToQString(name);
    // The name must be shorter than LF_FACESIZE, so that the copy below fits and a terminating
    // zero remains. A name that fails any of these tests leaves the current font as it was.
    if (name.IsEmpty() || name.GetLength() >= LF_FACESIZE
        || !QFontDatabase::families().contains(family)
        || !QFontDatabase::isSmoothlyScalable(family))
        return;
    CAppContext& app = GetAppContext();
    LOGFONT font;
    app.GetCurrentFont(font);
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    // A family that covers both Latin and Symbol is treated as Latin; one that covers neither gets
    // the default character set.
    font.lfCharSet = systems.contains(QFontDatabase::Latin) ? BYTE(ANSI_CHARSET)
        : systems.contains(QFontDatabase::Symbol)           ? BYTE(SYMBOL_CHARSET)
                                                            : BYTE(DEFAULT_CHARSET);
    font.lfPitchAndFamily
        = QFontDatabase::isFixedPitch(family) ? BYTE(FIXED_PITCH | FF_MODERN) : VARIABLE_PITCH;
    // Clearing the whole array first supplies the terminator, since the copy below brings none,
    // and removes the tail of a longer old name, as when "Arial" replaces "Times New Roman".
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, name.GetString(), size_t(name.GetLength()));
    app.SetDefaultFont(font);
}

void PlaceOptionWindowAtCursor(CWnd& window)
{
    POINT cursor {};
    GetCursorPos(&cursor);
    CRect frame;
    window.GetWindowRect(&frame);
    CRect client;
    window.GetClientRect(&client);
    CRect screen(0, 0, 1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect r = primary->geometry();
        // QRect's right() and bottom() name the last pixel inside, while CRect's edges lie one
        // past it, hence the + 1.
        screen = CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    int x = cursor.x;
    int y = cursor.y + 3;
    // A step of at least 1 lets the loops below come to an end even when the client area is empty.
    const int stepX = std::max(1, client.Width());
    const int stepY = std::max(1, client.Height());
    // With a screen from 0 to 1024, a client width of 300 and the cursor at 900, the window would
    // end at 1200, so x becomes 600 and the loop stops. The second test refuses a step that would
    // carry the window past the left edge.
    while (x + client.Width() > screen.right && x - stepX >= screen.left)
        x -= stepX;
    while (x < screen.left)
        x += stepX;
    while (y + client.Height() > screen.bottom && y - stepY >= screen.top)
        y -= stepY;
    while (y < screen.top)
        y += stepY;
    window.MoveWindow(x, y, frame.Width(), frame.Height());
    window.ShowWindow(SW_SHOW);
    if (QWidget* widget = window.GetWidget())
        widget->raise();
}

void FillOutlineFontList(CComboBox* combo)
{
    if (!combo)
        return;
    combo->ResetContent();
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isSmoothlyScalable(family) || family.startsWith(u'@'))
            continue;
        // Only a family the glyph service finds a file of can be placed as
        // text; fontconfig answers others with a stand-in.
        LOGFONT font {};
        font.lfHeight = -1000;
        const CString face = FromQString(family);
        if (face.GetLength() >= LF_FACESIZE)
            continue;
        std::memcpy(font.lfFaceName, face.GetString(), size_t(face.GetLength()));
        // The service may answer with a different family when it has no file for this one;
        // comparing the names drops such a family from the list. Case is ignored because the two
        // sources may spell it differently.
        if (QString::fromStdString(GlyphFontFamily(font)).compare(family, Qt::CaseInsensitive) != 0)
            continue;
        combo->AddString(face);
    }
}

void ApplyOptionsToRunningCommand()
{
    CCommandRibbonDialog::ApplyToRunningCommand(-1);
}

// --- CTextOptionDlg ------------------------------------------------------------

CTextOptionDlg::CTextOptionDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
    // The document and its command are taken before the window exists, because OnInitDialog
    // decides from m_command which fields to show and enable.
    SetDocument(GetAppContext().GetActiveDocument());
    for (int id : { IDC_FONT, IDC_STYLE, IDC_ALIGN })
        OnNotification(id, CBN_KILLFOCUS, [] { ApplyOptionsToRunningCommand(); });
    for (int id : { IDC_SIZE, IDC_ANGLE })
        OnNotification(id, EN_KILLFOCUS, [] { ApplyOptionsToRunningCommand(); });
}

// With no document the command is 0, which matches none of the command tests, so Apply then writes
// only the font and its style.
void CTextOptionDlg::SetDocument(CKrdDoc* document)
{
    m_document = document;
    m_view = document ? document->GetActiveView() : nullptr;
    m_command = document ? document->GetCurrentCommand() : 0;
    TakeSettings();
}

// Loads the members from the application settings, the reverse of Apply. It needs m_document and
// m_command set first: the one gives the unit, the other picks the branch.
void CTextOptionDlg::TakeSettings()
{
    CAppContext& app = GetAppContext();
    m_style = CurrentFontStyle();
    app.GetTextFontName(m_fontFace);
    // A face that is not installed shows as the family standing for it.
    m_fontFace = InstalledFaceName(m_fontFace);
    const int lines = app.GetControlLineCount();
    m_oneLine = lines == 1;
    m_twoLines = lines == 2;
    m_fourLines = lines == 4;
    // Fields a command does not use keep a plain value: they are hidden or
    // disabled and never written.
    m_size = app.GetTextSize() / DrawingUnitOf(m_document);
    m_angle = 0.0;
    m_widthScale = 1.0;
    m_vectorAllowed = FALSE;
    m_angleDisabled = FALSE;
    if (m_command == kAttribute) {
        m_angleDisabled = TRUE;
    } else if (UsesAngle(m_command)) {
        // When the convention is not mathematical, the angle is shown as 90 minus the stored one:
        // a stored 30 shows as 60. The same formula in Apply turns 60 back into 30.
        m_angle = app.IsMathematicalAngle() ? app.GetTextAngle() : 90.0 - app.GetTextAngle();
        m_vectorAllowed = TRUE;
    } else if (m_command == kTextArc) {
        m_widthScale = app.GetTextScale();
        m_vectorAllowed = TRUE;
        m_angleDisabled = TRUE;
    }
    m_alignment = app.GetTextAlign();
    m_saveAsVector = app.GetTextSaveAsVector();
}

void CTextOptionDlg::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    CDialog::DoDataExchange(dx);
    // A field skipped here is not read from its control, so its member keeps the value
    // TakeSettings gave it. The conditions follow the fields that OnInitDialog hides or disables.
    if (m_command != kTextArc)
        ExchangeNumericField(dx, kSizeField, m_size);
    if (m_command != kTextArc && m_command != kAttribute)
        ExchangeNumericField(dx, kAngleField, m_angle);
    DDX_CBIndex(dx, IDC_STYLE, m_style);
    DDX_CBIndex(dx, IDC_ALIGN, m_alignment);
    DDX_Check(dx, IDC_VECTOR, m_saveAsVector);
    if (m_command == kTextArc)
        ExchangeNumericField(dx, kWidthScaleField, m_widthScale);
    DDX_CBString(dx, IDC_FONT, m_fontFace);
    DDX_Check(dx, IDC_ONE_LINE, m_oneLine);
    DDX_Check(dx, IDC_TWO_LINES, m_twoLines);
    DDX_Check(dx, IDC_FOUR_LINES, m_fourLines);
}

BOOL CTextOptionDlg::OnInitDialog()
{
    FillOutlineFontList(dynamic_cast<CComboBox*>(GetDlgItem(IDC_FONT)));
    if (auto* style = dynamic_cast<CComboBox*>(GetDlgItem(IDC_STYLE))) {
        style->ResetContent();
        // The rows must stay in this order, since m_style is both the row index and the bold and
        // italic bits.
        for (const char* name : { "Regular", "Bold", "Italic", "Bold Italic" })
            style->AddString(name);
    }
    if (auto* align = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ALIGN))) {
        align->ResetContent();
        for (const char* name : { "Left", "Center", "Right" })
            align->AddString(name);
    }
    const bool lineText = IsLineTextCommand(m_command);
    Enable(this, IDC_VECTOR, !lineText && m_vectorAllowed);
    if (lineText) {
        Enable(this, IDC_ANGLE, FALSE);
    } else if (m_angleDisabled) {
        Enable(this, IDC_ANGLE, FALSE);
        Enable(this, IDC_ANGLE_LABEL, FALSE);
    }
    // Text arc shows the width scale in place of the size; all other commands show the size and
    // hide the width scale.
    if (m_command == kTextArc) {
        Enable(this, IDC_ALIGN_LABEL, FALSE);
        Enable(this, IDC_ALIGN, FALSE);
        Show(this, IDC_SIZE_LABEL, FALSE);
        Show(this, IDC_SIZE, FALSE);
    } else {
        Show(this, IDC_WIDTH_SCALE_LABEL, FALSE);
        Show(this, IDC_WIDTH_SCALE, FALSE);
        if (lineText) {
            Enable(this, IDC_ALIGN, FALSE);
            // This one line command keeps its size field, and it is also the only one for which
            // Apply writes a size.
            if (m_command != kTextLine1)
                Enable(this, IDC_SIZE, FALSE);
        }
    }
    if (m_command != kTextArt)
        for (int id : { IDC_ONE_LINE, IDC_TWO_LINES, IDC_FOUR_LINES })
            Enable(this, id, FALSE);
    PlaceOptionWindowAtCursor(*this);
    // The base call comes last because it moves the members into the controls: selecting a font,
    // style or alignment needs the list rows to be there already.
    return CDialog::OnInitDialog();
}

BOOL CTextOptionDlg::OpenFrom(CWnd* ribbon)
{
    // OnInitDialog runs only on creation, so a window shown again keeps its place on the screen
    // and its filled lists.
    if (!GetSafeHwnd())
        return Create(IDD, ribbon);
    ShowWindow(SW_SHOW);
    if (QWidget* widget = GetWidget())
        widget->raise();
    return TRUE;
}

void CTextOptionDlg::Apply()
{
    UpdateData(TRUE);
    CAppContext& app = GetAppContext();
    app.SetDefaultFontStyle(m_style);
    SetTextFontFace(m_fontFace);
    const double unit = DrawingUnitOf(m_document);
    // Each branch writes only settings its command uses. A command that matches none, such as
    // kTextLine2, changes just the font and style set above.
    if (m_command == kTextArc) {
        app.SetDefaultFontStyle(m_style);
        SetTextFontFace(m_fontFace);
        app.SetTextCreateAs(m_saveAsVector);
        app.SetTextScale(m_widthScale);
    } else if (UsesAngle(m_command)) {
        app.SetTextSize(m_size * unit);
        app.SetTextJustification(m_alignment);
        app.SetTextCreateAs(m_saveAsVector);
        // The three flags become one count again, with one line tested first: 1 and 4 come back as
        // they were loaded, and with neither flag set the count is 2.
        app.SetControlLineCount(m_oneLine ? 1 : m_fourLines ? 4 : 2);
        app.SetTextAngle(app.IsMathematicalAngle() ? m_angle : 90.0 - m_angle);
    } else if (m_command == kAttribute) {
        app.SetTextSize(m_size * unit);
        app.SetTextJustification(m_alignment);
        app.SetTextCreateAs(m_saveAsVector);
    } else if (m_command == kTextLine1) {
        app.SetTextSize(m_size * unit);
    }
}

void CTextOptionDlg::OnOK()
{
    Apply();
    EndDialog(IDOK);
}

// Cancel keeps the edits, and differs from OK only in the result passed to EndDialog.
void CTextOptionDlg::OnCancel()
{
    Apply();
    EndDialog(IDCANCEL);
}
