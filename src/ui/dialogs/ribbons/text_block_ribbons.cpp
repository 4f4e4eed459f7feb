/*
 * Drives the ribbons for entering text: a shared base that exchanges the text and opens the text
 * options, a text block ribbon with line spacing and spell check, and a text sign ribbon with size
 * fields and reading from a file. LoadSettings copies the application's settings into members,
 * DoDataExchange updates them from the controls, and StoreSettings writes them back together with
 * the options. Closing the window keeps field values only. Changes clear m_unchanged;
 * StoreSettings passes the flag to the application and then sets it, so 1 means that no change was
 * noted since the last store.
 */
#include "ui/dialogs/ribbons/text_block_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "ui/dialogs/ribbons/small_ribbons.h"
#include "ui/dialogs/spell_check.h"
#include "ui/framework/edit_value.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMostTextChars = 64000;
constexpr WORD kPickTextStyle = 10032;
constexpr WORD kOptionsClosed = 10084;

constexpr int kOptionBitmap = 5062;
constexpr int kPickBitmap = 5002;

constexpr NumericField kLineSpacingField { CTextBlockRibbon::IDC_LINE_SPACING, 0.2, 100.0, kNoWrap,
    3, kEditPlainNumber };
constexpr NumericField kSpaceRatioField { CTextSignRibbon::IDC_SPACE_RATIO, 0.2, 100.0, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kWidthField { CTextSignRibbon::IDC_WIDTH, 0.1, 10000.0, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kHeightField { CTextSignRibbon::IDC_HEIGHT, 0.1, 10000.0, kNoWrap, 3,
    kEditPlainNumber };
constexpr NumericField kTextScaleField { CTextSignRibbon::IDC_TEXT_SCALE, 0.1, 100.0, kNoWrap, 3,
    kEditPlainNumber };

// A missing document or a unit of 0 gives 1, so a size multiplied by the result passes through
// instead of becoming 0.
double DrawingUnitOf(const CKrdDoc* document)
{
    const double unit = document ? document->GetDrawingUnit() : 1.0;
    return unit != 0.0 ? unit : 1.0;
}

// Packs the current font into the form of the options' m_style: 1 for a weight above 400 (normal),
// 2 for italic. A weight of 700 in italic gives 3.
int CurrentFontStyle()
{
    LOGFONT font;
    GetAppContext().GetCurrentFont(font);
    return (font.lfWeight > 400 ? 1 : 0) | (font.lfItalic ? 2 : 0);
}

} // namespace

// --- CTextEntryRibbon ------------------------------------------------------------

CTextEntryRibbon::CTextEntryRibbon(WORD command, CWnd* parent)
    : CKdDialog(4012, command, parent)
{
    OnNotification(IDC_TEXT, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(IDC_TEXT, EN_CHANGE, [this] { m_unchanged = 0; });
    OnClicked(IDC_OPTION, [this] { OpenOptions(); });
    OnClicked(IDC_PICK_STYLE, [] { GetFrameContext().PostCommand(kPickTextStyle, 0); });
    // Once the dialog is freed, ApplyTextOptions has nothing to apply and OpenOptions builds a new
    // one.
    OnClicked(kOptionsClosed, [this] { m_options.reset(); });
}

CTextEntryRibbon::~CTextEntryRibbon() = default;

void CTextEntryRibbon::CloseRibbonWindow()
{
    // The options go first, so closing does not apply them. HasRibbonWindow has to be asked before
    // the base class closes the window, or the values would not be kept.
    m_options.reset();
    if (HasRibbonWindow())
        KeepValues();
    CKdDialog::CloseRibbonWindow();
}

BOOL CTextEntryRibbon::OnInitDialog()
{
    // The window opens where its template puts it; the main window docks
    // it when it next moves or is sized.
    const BOOL result = CCommandRibbonDialog::OnInitDialog();
    // A text carried over from the settings is selected as a whole, so the first key typed
    // replaces it.
    if (!m_text.IsEmpty())
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TEXT)))
            edit->SetSel(0, -1);
    return result;
}

BOOL CTextEntryRibbon::ExchangeText(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        DDX_Text(dx, IDC_TEXT, m_text);
        return TRUE;
    }
    CString typed;
    GetDlgItemText(IDC_TEXT, typed);
    // Counts the UTF-16 units of the QString, not the bytes of the CString; exactly 64000 still
    // passes. On refusal m_text keeps its former value, and the exchange is not broken off here:
    // the calling DoDataExchange goes on with its remaining steps.
    if (ToQString(typed).size() > kMostTextChars) {
        CString message;
        message.Format("Enter no more than %d characters.", kMostTextChars);
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        NoteRefusedValue();
        return FALSE;
    }
    m_text = typed;
    return TRUE;
}

void CTextEntryRibbon::OpenOptions()
{
    // The dialog is reused until it is reset, and it gets the document only when it is made.
    if (!m_options) {
        m_options = std::make_unique<CTextOptionDlg>();
        m_options->SetDocument(m_document);
    }
    m_options->OpenFrom(this);
}

void CTextEntryRibbon::ApplyTextOptions()
{
    // Without an options dialog the application's text settings stay as they are. Both
    // StoreSettings call this method before they pass m_unchanged on, because a differing option
    // clears the flag here.
    if (!m_options)
        return;
    CTextOptionDlg& options = *m_options;
    // Choices still in the controls are read first; without a window the members already hold the
    // values to use.
    if (options.GetSafeHwnd())
        options.UpdateData(TRUE);
    CAppContext& app = GetAppContext();
    // Compared before the setter runs, since afterwards the two styles would no longer show a
    // difference.
    if (CurrentFontStyle() != options.m_style)
        m_unchanged = 0;
    app.SetDefaultFontStyle(options.m_style);
    // The font is taken before and after the face is set, because a new face can bring another
    // character set or pitch along with its name. Names that differ only in case count as the same
    // font.
    LOGFONT before;
    app.GetCurrentFont(before);
    SetTextFontFace(options.m_fontFace);
    LOGFONT after;
    app.GetCurrentFont(after);
    if (before.lfCharSet != after.lfCharSet || before.lfPitchAndFamily != after.lfPitchAndFamily
        || ToQString(CString(before.lfFaceName))
                .compare(ToQString(CString(after.lfFaceName)), Qt::CaseInsensitive)
            != 0)
        m_unchanged = 0;
    // The dialog's size does not include the drawing unit: 2.5 with a unit of 10 is stored as 25.
    const double size = options.m_size * DrawingUnitOf(m_document);
    if (size != app.GetTextSize())
        m_unchanged = 0;
    app.SetTextSize(size);
    if (options.m_alignment != app.GetTextAlign())
        m_unchanged = 0;
    app.SetTextJustification(options.m_alignment);
    app.SetTextCreateAs(options.m_saveAsVector);
    const double angleBefore = app.GetTextAngle();
    // Unless angles are mathematical, the dialog's angle is turned from a bearing into one: 0
    // becomes 90, 90 becomes 0 and 120 becomes -30. The test below reads the angle back, so it
    // compares two values in the form the application keeps.
    app.SetTextAngle(app.IsMathematicalAngle() ? options.m_angle : 90.0 - options.m_angle);
    if (app.GetTextAngle() != angleBefore)
        m_unchanged = 0;
}

void CTextEntryRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    DrawRibbonPictureButton(dis, id == IDC_OPTION ? kOptionBitmap : kPickBitmap);
}

// --- CTextBlockRibbon --------------------------------------------------------------

CTextBlockRibbon::CTextBlockRibbon(WORD command, CWnd* parent)
    : CTextEntryRibbon(command, parent)
{
    OnNotification(IDC_LINE_SPACING, EN_CHANGE, [this] { m_lineSpacingEdited = 1; });
    // DoDataExchange compares only the line spacing, so a click on the check box has to clear
    // m_unchanged itself.
    OnClicked(IDC_VERTICAL, [this] {
        ExchangeRibbon(TRUE);
        m_unchanged = 0;
    });
    OnClicked(IDC_SPELL_CHECK, [this] { SpellCheck(); });
}

void CTextBlockRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    m_document = &document;
    m_view = document.GetActiveView();
    m_lineSpacing = app.GetTextLineSpacing();
    m_text = app.GetTextBlockText();
    m_verticalText = app.GetVerticalText();
    // Both flags start at 0, so the first store after loading counts as a change even if the user
    // edits nothing.
    m_unchanged = 0;
    app.SetTextUnchanged(0);
}

void CTextBlockRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetTextBlockText(m_text);
    app.SetTextLineSpacing(m_lineSpacing);
    app.SetVerticalText(m_verticalText);
    ApplyTextOptions();
    // Passed on only after ApplyTextOptions, which may still clear it. Setting it to 1 afterwards
    // lets a second store without edits report an unchanged text.
    app.SetTextUnchanged(m_unchanged);
    m_unchanged = 1;
}

void CTextBlockRibbon::KeepValues()
{
    // Options and m_unchanged are left out: this runs when the window closes, not when the command
    // takes the values.
    CAppContext& app = GetAppContext();
    app.SetTextBlockText(m_text);
    app.SetTextLineSpacing(m_lineSpacing);
    app.SetVerticalText(m_verticalText);
}

BOOL CTextBlockRibbon::OnInitDialog()
{
    const BOOL result = CTextEntryRibbon::OnInitDialog();
    if (CWnd* spell = GetDlgItem(IDC_SPELL_CHECK))
        spell->EnableWindow(GetAppContext().HasWordProcessor());
    return result;
}

void CTextBlockRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // The old number decides, not the edited flag: typing the same spacing again sets the flag but
    // leaves m_unchanged alone.
    const double spacing = m_lineSpacing;
    ExchangeNumericField(dx, kLineSpacingField, m_lineSpacing, &m_lineSpacingEdited);
    ExchangeText(dx);
    DDX_Check(dx, IDC_VERTICAL, m_verticalText);
    if (m_lineSpacing != spacing)
        m_unchanged = 0;
}

void CTextBlockRibbon::SpellCheck()
{
    // Brings the latest typing into m_text, so that the check does not run on an older text.
    ExchangeRibbon(TRUE);
    if (!HasSpellDictionary()) {
        SpellCheckText(m_text); // tells the user there is no dictionary
        return;
    }
    if (m_document && !m_document->IsCursorHidden())
        if (CViewPort* view = m_document->GetActiveView()) {
            const CPoint3D point = view->GetCurrentPoint();
            view->RefreshRubberBand(point, point, 0);
        }
    // The check works on a copy, so m_text stays as it was unless the check reports success. The
    // result then gets CR LF line ends, is marked as a change and is shown in the field.
    CString text = m_text;
    if (SpellCheckText(text)) {
        m_text = MakeCrLfText(text);
        m_unchanged = 0;
        ExchangeRibbon(FALSE);
    }
}

// --- CTextSignRibbon ---------------------------------------------------------------

CTextSignRibbon::CTextSignRibbon(WORD command, CWnd* parent)
    : CTextEntryRibbon(command, parent)
{
    // Replaces template 4012, which the base constructor names; it has to happen before the window
    // is made.
    SetWindowTemplate(4136);
    OnNotification(IDC_SPACE_RATIO, EN_CHANGE, [this] { m_spaceRatioEdited = 1; });
    OnNotification(IDC_WIDTH, EN_CHANGE, [this] { m_widthEdited = 1; });
    OnNotification(IDC_HEIGHT, EN_CHANGE, [this] { m_heightEdited = 1; });
    OnNotification(IDC_TEXT_SCALE, EN_CHANGE, [this] { m_textScaleEdited = 1; });
    OnClicked(IDC_READ_FILE, [this] { ReadTextFile(); });
}

void CTextSignRibbon::LoadSettings(CKrdDoc& document, int)
{
    CAppContext& app = GetAppContext();
    m_document = &document;
    m_view = document.GetActiveView();
    m_spaceRatio = app.GetSignSpaceRatio();
    m_width = app.GetSignWidth();
    m_height = app.GetSignHeight();
    m_textScale = app.GetSignTextScale();
    // The sign and the text block share this one text setting, so a text stored by either ribbon
    // appears in the other.
    m_text = app.GetTextBlockText();
    m_unchanged = 0;
    app.SetTextUnchanged(0);
}

void CTextSignRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    // An empty ribbon text takes over the stored text and shows it. This must come before
    // SetTextBlockText below, which would otherwise replace the stored text with the empty one.
    if (m_text.IsEmpty() && !app.GetTextBlockText().IsEmpty()) {
        m_text = app.GetTextBlockText();
        ExchangeRibbon(FALSE);
    }
    app.SetSignWidth(m_width);
    app.SetSignHeight(m_height);
    app.SetSignSpaceRatio(m_spaceRatio);
    app.SetSignTextScale(m_textScale);
    app.SetTextBlockText(m_text);
    ApplyTextOptions();
    app.SetTextUnchanged(m_unchanged);
    m_unchanged = 1;
}

// The horizontal text scale is kept only by Enter.
void CTextSignRibbon::KeepValues()
{
    CAppContext& app = GetAppContext();
    app.SetTextBlockText(m_text);
    app.SetSignHeight(m_height);
    app.SetSignWidth(m_width);
    app.SetSignSpaceRatio(m_spaceRatio);
}

void CTextSignRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // Both arrays list the same members in the same order, and memcmp compares them bit for bit. A
    // field added to this ribbon must go into both, or editing it would not clear m_unchanged.
    const double before[4] = { m_spaceRatio, m_width, m_height, m_textScale };
    ExchangeNumericField(dx, kSpaceRatioField, m_spaceRatio, &m_spaceRatioEdited);
    ExchangeNumericField(dx, kWidthField, m_width, &m_widthEdited);
    ExchangeNumericField(dx, kHeightField, m_height, &m_heightEdited);
    ExchangeNumericField(dx, kTextScaleField, m_textScale, &m_textScaleEdited);
    ExchangeText(dx);
    const double after[4] = { m_spaceRatio, m_width, m_height, m_textScale };
    if (std::memcmp(before, after, sizeof before) != 0)
        m_unchanged = 0;
}

void CTextSignRibbon::ReadTextFile()
{
    // InsertTextFile later writes all the fields back from the members, so whatever was typed has
    // to be read first or it would be lost.
    ExchangeRibbon(TRUE);
    CString extension, filter, title;
    extension.LoadString(555);
    filter.LoadString(64385);
    title.LoadString(64386);
    CFileDialog dialog(
        TRUE, extension, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, AfxGetMainWnd());
    dialog.m_ofn.lpstrTitle = title;
    CFrameContext& frame = GetFrameContext();
    // The former state is put back afterwards rather than simply cleared, so a modal state that
    // was already active survives.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer == IDOK)
        InsertTextFile(dialog.GetPathName());
    // A file that was not there has had its message: no failure follows.
    if (m_document)
        m_document->SetCommandSucceeded(TRUE);
}

BOOL CTextSignRibbon::InsertTextFile(const CString& path)
{
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        CString format, message;
        format.LoadString(64009);
        message.Format(format.GetString(), path.GetString());
        AfxMessageBox(message, MB_OK);
        return FALSE;
    }
    // The bytes are taken as UTF-8; invalid sequences become replacement characters and do not
    // stop the reading.
    const QString read = QString::fromUtf8(file.readAll());
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TEXT));
    CString shown;
    // The text comes from the control and not from m_text, because the selection offsets count in
    // the shown text, and m_text can differ when the exchange refused it.
    GetDlgItemText(IDC_TEXT, shown);
    const QString text = ToQString(shown);
    // Without an edit control the file's text goes to the end.
    int start = int(text.size()), end = int(text.size());
    if (edit)
        edit->GetSel(start, end);
    // The start is bounded first because it is the lower limit for the end. That keeps start <=
    // end <= size, which std::clamp and the cutting below rely on.
    start = std::clamp(start, 0, int(text.size()));
    end = std::clamp(end, start, int(text.size()));
    // The file replaces the selection: "abcdef" with 2 to 4 selected and a file holding "XY" gives
    // "abXYef". With nothing selected it is inserted at the cursor.
    m_text = FromQString(text.left(start) + read + text.mid(end));
    m_unchanged = 0;
    ExchangeRibbon(FALSE);
    if (edit) {
        // The focus comes first, because the EN_SETFOCUS handler makes a selection of its own that
        // would replace the one set next, which marks the inserted text.
        edit->SetFocus();
        edit->SetSel(start, start + int(read.size()));
    }
    return TRUE;
}
