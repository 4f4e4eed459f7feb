/*
 * Builds the option ribbons of the editing commands and carries their values between the
 * application's settings, the ribbon's members and its controls. MakeEditRibbon picks the class
 * for a command. Where a ribbon has LoadSettings and StoreSettings, these copy the settings in and
 * out, converting units or angle sign where needed, and DoDataExchange moves the members to and
 * from the window in between. Numeric entries are checked against the field constants, and a
 * refusal is reported only after the ribbon's other controls have been exchanged. Ribbons with a
 * selected-only box also keep the document they were loaded with.
 */
#include "ui/dialogs/ribbons/edit_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"
#include "ui/framework/edit_value.h"

namespace {

// Posted to the main frame when Enter is pressed in the scale or zoom ribbon and the entries are
// good.
constexpr WORD kEnterCommand = 10073;

// Start flags under which Selection Scale keeps the factors it had: resumed
// after a nested command, or started by a macro program.
constexpr int kKeepsScaleFactors = 0x0200 | 0x0800;

constexpr WORD kFillet = 10325;
constexpr WORD kRoundOffLine = 10629;
constexpr WORD kRoundOffCorners = 10630;

constexpr double kLargest = 10000000000.0;

// The numeric fields of these ribbons.
constexpr NumericField kCircularCopies { 3027, 1.0, 10000.0, kNoWrap, 0, kPlainParse };
// The limits apply to the number shown, after LoadSettings has set its sign: when angles are not
// mathematical, a shown 360 is stored as -360.
constexpr NumericField kSpanAngle { 3031, -kLargest, 360.0, kNoWrap, kAnglePrecision, kAngleParse };
constexpr NumericField kArrayCopies1 { 3028, 1.0, 1000.0, kNoWrap, 0, kPlainParse };
constexpr NumericField kArrayCopies2 { 3029, 1.0, 1000.0, kNoWrap, 0, kPlainParse };
constexpr NumericField kScaleX { 3036, 0.00001, kLargest, kNoWrap, 3, kPlainParse };
constexpr NumericField kScaleY { 3037, 0.00001, kLargest, kNoWrap, 3, kPlainParse };
constexpr NumericField kZoomFactor { 3005, 0.00001, kLargest, kNoWrap, 3, kPlainParse };
// The depth and radius limits apply to the number in the box, in drawing units, because
// LoadSettings divides the stored length by the unit before the exchange.
constexpr NumericField kChamferDepth { 3048, 0.00001, kLargest, kNoWrap, 3, kLengthParse };
constexpr NumericField kFilletRadius { 3049, 0.00001, kLargest, kNoWrap, 3, kLengthParse };
constexpr NumericField kSlantAngle { 6865, -360.0, 360.0, kWrapTurns, 3, kAngleParse };
constexpr NumericField kRotateAngle { 3035, -360.0, 360.0, kWrapTurns, 3, kAngleParse };
constexpr NumericField kRotateStep { 6861, 0.0, 360.0, kWrapTurns, 3, kAngleParse };

// The join, stretch, selected-only and fillet ribbons look this box up by the same number, so
// their templates have to agree on it.
constexpr int kSelectedOnlyBox = 6159;

// Exchanges a field that keeps the verdict of its last read: `valid` changes
// only when the field is read (saving, with its edited flag set).
void ExchangeKeepingVerdict(
    CDataExchange* dx, const NumericField& field, double& value, int& edited, int& valid)
{
    // Taken before the call, because the exchange gets the address of `edited` and may change it;
    // a test made afterwards could miss a read.
    const bool reads = dx->m_bSaveAndValidate && edited;
    const BOOL ok = ExchangeNumericField(dx, field, value, &edited);
    // Otherwise the old verdict stands: with `valid` 0 and `edited` 0 a save reads nothing, and
    // the field still counts as refused until the user changes it.
    if (reads)
        valid = ok;
}

} // namespace

// --- Shared pieces ----------------------------------------------------------

void FieldRefusals::FailOnRefusal(CDataExchange* dx) const
{
    // Filling the window does not fail, even when an old refusal has been noted again. Zero stands
    // for no refusal, so no field may have control number 0.
    if (m_first == 0 || !dx->m_bSaveAndValidate)
        return;
    // In MFC, Fail puts the focus on the control prepared here and throws, which makes UpdateData
    // return FALSE. Nothing after it runs, so FailOnRefusal has to be the last step of a
    // DoDataExchange.
    dx->PrepareEditCtrl(m_first);
    dx->Fail();
}

// --- Circular array ---------------------------------------------------------

CCircularArrayRibbon::CCircularArrayRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4004, command, parent)
{
    for (int id : { kCircularCopies.control, kSpanAngle.control })
        OnNotification(id, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    // Setting an edit box's text from code also sends EN_CHANGE. Without the m_exchanging test,
    // filling the window would mark the span as edited by the user.
    OnNotification(kSpanAngle.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_spanEdited = 1;
    });
    // Leaving the span box reads the whole ribbon, so the copies and the check box are taken along
    // with it. The test keeps a focus change made during an exchange from starting a second one
    // inside it.
    OnNotification(kSpanAngle.control, EN_KILLFOCUS, [this] {
        if (!m_exchanging)
            UpdateData(TRUE);
    });
}

void CCircularArrayRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    const CAppContext& app = GetAppContext();
    m_copies = app.GetCircularArrayCount();
    m_noRotation = app.GetCircularArrayNoRotate();
    const double angle = app.GetCircularArrayAngle();
    // The sign is reversed when angles are not mathematical: a setting of -90 is shown as 90, and
    // StoreSettings turns 90 back into -90. Both methods must keep the same rule, or the array's
    // direction would flip each time the settings make the round trip.
    m_spanAngle = app.IsMathematicalAngle() ? angle : -angle;
}

void CCircularArrayRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    CAppContext& app = GetAppContext();
    app.SetCircularArrayCopies(m_copies);
    app.SetCircularArrayMode(m_noRotation);
    // The setting takes a float, so a span with many digits comes back slightly rounded at the
    // next load.
    app.SetCircularArrayAngle(float(app.IsMathematicalAngle() ? m_spanAngle : -m_spanAngle));
}

void CCircularArrayRibbon::DoDataExchange(CDataExchange* dx)
{
    // Covers the whole exchange, including an exit by exception, so that the change and focus
    // handlers can tell the ribbon's own updates from the user's.
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    refusals.Note(ExchangeNumericField(dx, kCircularCopies, m_copies), kCircularCopies.control);
    refusals.Note(
        ExchangeNumericField(dx, kSpanAngle, m_spanAngle, &m_spanEdited), kSpanAngle.control);
    // Exchanged before any refusal is reported, so the check box choice still reaches m_noRotation
    // when one of the numbers is bad.
    DDX_Check(dx, 3483, m_noRotation);
    refusals.FailOnRefusal(dx);
}

// --- Array ------------------------------------------------------------------

CArrayRibbon::CArrayRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4005, command, parent)
{
    for (int id : { kArrayCopies1.control, kArrayCopies2.control })
        OnNotification(id, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
}

void CArrayRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    GetAppContext().GetArrayCopies(&m_copies1, &m_copies2);
}

void CArrayRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    GetAppContext().SetArrayCopies(m_copies1, m_copies2);
}

void CArrayRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    FieldRefusals refusals;
    // Both counts are tried before the exchange can fail: if the first is refused, a good second
    // count has still reached m_copies2.
    refusals.Note(ExchangeNumericField(dx, kArrayCopies1, m_copies1), kArrayCopies1.control);
    refusals.Note(ExchangeNumericField(dx, kArrayCopies2, m_copies2), kArrayCopies2.control);
    refusals.FailOnRefusal(dx);
}

// --- Trim -------------------------------------------------------------------

CTrimRibbon::CTrimRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4044, command, parent)
{
}

void CTrimRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    m_trimShorterEnd = GetAppContext().GetTrimShortEnd();
}

void CTrimRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    GetAppContext().SetTrimShortEnd(m_trimShorterEnd);
}

// The trim ribbon keeps wherever the window was made: it skips the floating
// ribbons' placement, and the keyboard stays with the drawing.
BOOL CTrimRibbon::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    GetFrameContext().FocusMainFrame();
    return result;
}

void CTrimRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, 6156, m_trimShorterEnd);
}

// --- Selection scale --------------------------------------------------------

CScaleRibbon::CScaleRibbon(WORD command, CWnd* parent)
    : CKdDialog(4045, command, parent)
{
    // The two boxes share their focus handling but have separate change flags below, so editing Y
    // does not cause X to be read again.
    for (const NumericField* field : { &kScaleX, &kScaleY }) {
        OnNotification(field->control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
        OnNotification(field->control, EN_KILLFOCUS, [this] { OnLeaveField(); });
    }
    OnNotification(kScaleX.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_editedX = 1;
    });
    OnNotification(kScaleY.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_editedY = 1;
    });
}

void CScaleRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document;
    CAppContext& app = GetAppContext();
    // A fresh start resets the application's factors themselves, not just the boxes: flags of 0
    // give 1.0 for both, while 0x0200, 0x0800 or -1 leave, say, 2.5 in place. The reset must come
    // before the factors are read below.
    if (startFlags != -1 && !(startFlags & kKeepsScaleFactors)) {
        app.SetScaleX(1.0f);
        app.SetScaleY(1.0f);
    }
    m_scaleX = app.GetScaleFactorX();
    m_scaleY = app.GetScaleFactorY();
}

void CScaleRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    CAppContext& app = GetAppContext();
    app.SetScaleX(float(m_scaleX));
    app.SetScaleY(float(m_scaleY));
}

void CScaleRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    // Both factors go through before either verdict is reported, so a bad X does not keep a newly
    // typed Y from being read.
    ExchangeKeepingVerdict(dx, kScaleX, m_scaleX, m_editedX, m_validX);
    ExchangeKeepingVerdict(dx, kScaleY, m_scaleY, m_editedY, m_validY);
    // A field not read now keeps the verdict of its last read.
    refusals.Note(m_validX, kScaleX.control);
    refusals.Note(m_validY, kScaleY.control);
    refusals.FailOnRefusal(dx);
}

void CScaleRibbon::OnLeaveField()
{
    if (m_exchanging)
        return;
    // The read fails for a refusal in either box, not just the one being left: leaving a good Y
    // while X is still refused sends the user back to X.
    if (!UpdateData(TRUE))
        FocusInvalidField();
}

BOOL CScaleRibbon::FocusInvalidField()
{
    // X comes first when both are bad; Y gets its turn once X has been put right.
    const int control = !m_validX ? kScaleX.control : !m_validY ? kScaleY.control : 0;
    if (control == 0)
        return FALSE;
    if (CWnd* edit = GetDlgItem(control))
        GotoDlgCtrl(edit);
    // TRUE means that a factor is bad, whether or not its control was found, so OnOK stops in
    // either case.
    return TRUE;
}

// Enter in the ribbon completes the command once both factors are good.
void CScaleRibbon::OnOK()
{
    // The result is not needed here, since the kept verdicts also say which box is at fault. An
    // entry refused earlier and not edited since still blocks the command.
    UpdateData(TRUE);
    if (FocusInvalidField())
        return;
    // The drawing view gets the keyboard before the command is posted; with no current view this
    // step is skipped and the command is still sent. The base OnOK is not called, so nothing here
    // ends the dialog.
    if (CViewPort* view = GetAppContext().GetCurrentView())
        view->TakeFocus();
    GetFrameContext().PostCommand(kEnterCommand, 0);
}

// --- Selection zoom ---------------------------------------------------------

CZoomSelectionRibbon::CZoomSelectionRibbon(WORD command, CWnd* parent)
    : CKdDialog(4045, command, parent)
{
    OnNotification(kZoomFactor.control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kZoomFactor.control, EN_KILLFOCUS, [this] { OnLeaveField(); });
    OnNotification(kZoomFactor.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_edited = 1;
    });
}

void CZoomSelectionRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    m_zoomFactor = GetAppContext().GetZoomFactor();
}

void CZoomSelectionRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    GetAppContext().SetScaleOrthoFactor(float(m_zoomFactor));
}

void CZoomSelectionRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    // The factor is read only after an edit, but its last verdict is noted on every exchange, so a
    // refused entry keeps failing the save until it is changed.
    ExchangeKeepingVerdict(dx, kZoomFactor, m_zoomFactor, m_edited, m_valid);
    refusals.Note(m_valid, kZoomFactor.control);
    refusals.FailOnRefusal(dx);
}

void CZoomSelectionRibbon::OnLeaveField()
{
    if (m_exchanging)
        return;
    // The ribbon has a single numeric field, so a failed read can only concern this box.
    if (!UpdateData(TRUE))
        if (CWnd* edit = GetDlgItem(kZoomFactor.control))
            GotoDlgCtrl(edit);
}

void CZoomSelectionRibbon::OnOK()
{
    UpdateData(TRUE);
    // Tests the verdict rather than the result of UpdateData, and leaves the user in the box
    // without posting the command.
    if (!m_valid) {
        if (CWnd* edit = GetDlgItem(kZoomFactor.control))
            GotoDlgCtrl(edit);
        return;
    }
    if (CViewPort* view = GetAppContext().GetCurrentView())
        view->TakeFocus();
    GetFrameContext().PostCommand(kEnterCommand, 0);
}

// --- Mirror -----------------------------------------------------------------

CMirrorRibbon::CMirrorRibbon(WORD command, CWnd* parent)
    : CKdDialog(4046, command, parent)
{
}

void CMirrorRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    m_mirrorType = GetAppContext().GetMirrorMode();
    m_makeCopy = GetAppContext().GetMirrorCopy();
}

void CMirrorRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    GetAppContext().SetMirrorType(m_mirrorType);
    GetAppContext().SetMirrorCopy(m_makeCopy);
}

BOOL CMirrorRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    Invalidate();
    return result;
}

void CMirrorRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // DDX_Radio gives the zero-based position in the button group that starts at 3414, or -1 when
    // none is checked. The stored mirror type therefore depends on the order of the buttons in the
    // template.
    DDX_Radio(dx, 3414, m_mirrorType);
    DDX_Check(dx, 3420, m_makeCopy);
}

// --- The ribbons with "Selected Objects Only" -------------------------------

CSelectOnlyRibbon::CSelectOnlyRibbon(UINT templateId, WORD command, CWnd* parent)
    : CKdDialog(templateId, command, parent)
{
}

// Prefers the document given to LoadSettings and falls back to the active one when there was no
// load. The pointer is borrowed, so the document has to stay alive as long as the ribbon may ask
// for it.
CKrdDoc* CSelectOnlyRibbon::Document() const
{
    return m_document ? m_document : GetAppContext().GetActiveDocument();
}

// Also FALSE when there is no document at all, so the OnInitDialog methods need no null test of
// their own.
BOOL CSelectOnlyRibbon::DocumentHasSelection() const
{
    const CKrdDoc* document = Document();
    return document && document->HasSelection();
}

CJoinRibbon::CJoinRibbon(WORD command, CWnd* parent)
    : CSelectOnlyRibbon(4047, command, parent)
{
}

void CJoinRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)startFlags;
    m_document = &document;
    const CAppContext& app = GetAppContext();
    m_endpointsOnly = app.GetEndpointOnly();
    // With nothing selected the box starts clear, but the application's setting is left alone, and
    // StoreSettings skips it too. A setting of 1 thus survives a join made without a selection.
    m_selectedOnly = document.HasSelection() ? app.GetUseSelectionOption() : 0;
}

void CJoinRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    app.SetEndpointOnly(m_endpointsOnly);
    if (document.HasSelection())
        app.SetSelectOnly(m_selectedOnly);
}

BOOL CJoinRibbon::OnInitDialog()
{
    // This box is shown as well as enabled. Without a selection it keeps the state the template
    // gave it.
    if (DocumentHasSelection())
        if (CWnd* box = GetDlgItem(kSelectedOnlyBox)) {
            box->EnableWindow(TRUE);
            box->ShowWindow(SW_SHOW);
        }
    const BOOL result = CKdDialog::OnInitDialog();
    // Done after the base has set up the window, so that the keyboard ends up with the drawing and
    // not with a control of the ribbon.
    GetFrameContext().FocusMainFrame();
    return result;
}

void CJoinRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, 6158, m_endpointsOnly);
    DDX_Check(dx, kSelectedOnlyBox, m_selectedOnly);
}

CStretchRibbon::CStretchRibbon(WORD command, CWnd* parent)
    : CSelectOnlyRibbon(4049, command, parent)
{
}

void CStretchRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)startFlags;
    m_document = &document;
    CAppContext& app = GetAppContext();
    // Unlike the join ribbon, this clears the application's setting itself: after loading with
    // nothing selected, an earlier 1 is gone for the other commands too.
    if (!document.HasSelection())
        app.SetSelectOnly(0);
    m_selectedOnly = app.GetUseSelectionOption();
}

void CStretchRibbon::StoreSettings(CKrdDoc& document)
{
    if (document.HasSelection())
        GetAppContext().SetSelectOnly(m_selectedOnly);
}

BOOL CStretchRibbon::OnInitDialog()
{
    // Sets the state both ways, so the box is greyed without a selection whatever the template
    // says.
    if (CWnd* box = GetDlgItem(kSelectedOnlyBox))
        box->EnableWindow(DocumentHasSelection());
    const BOOL result = CKdDialog::OnInitDialog();
    GetFrameContext().FocusMainFrame();
    return result;
}

void CStretchRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, kSelectedOnlyBox, m_selectedOnly);
}

CSelectedOnlyRibbon::CSelectedOnlyRibbon(WORD command, CWnd* parent)
    : CSelectOnlyRibbon(4063, command, parent)
{
}

void CSelectedOnlyRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)startFlags;
    m_document = &document;
    m_selectedOnly = document.HasSelection() ? GetAppContext().GetUseSelectionOption() : 0;
}

void CSelectedOnlyRibbon::StoreSettings(CKrdDoc& document)
{
    // An empty selection turns the setting off here: with the setting at 1 and nothing selected, 0
    // is written, where the join ribbon would write nothing.
    GetAppContext().SetSelectOnly(document.HasSelection() ? m_selectedOnly : 0);
}

BOOL CSelectedOnlyRibbon::OnInitDialog()
{
    if (DocumentHasSelection())
        if (CWnd* box = GetDlgItem(kSelectedOnlyBox))
            box->EnableWindow(TRUE);
    const BOOL result = CKdDialog::OnInitDialog();
    GetFrameContext().FocusMainFrame();
    return result;
}

void CSelectedOnlyRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, kSelectedOnlyBox, m_selectedOnly);
}

// --- Chamfer and fillet -----------------------------------------------------

CChamferRibbon::CChamferRibbon(WORD command, CWnd* parent)
    : CKdDialog(4070, command, parent)
{
    OnNotification(kChamferDepth.control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kChamferDepth.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_depthEdited = 1;
    });
    // Leaving the box reads it at once, so m_depth is up to date before the ribbon is stored. A
    // refused depth leaves the focus to the failed exchange, with no further handling here.
    OnNotification(kChamferDepth.control, EN_KILLFOCUS, [this] {
        if (!m_exchanging)
            UpdateData(TRUE);
    });
}

void CChamferRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)startFlags;
    const CAppContext& app = GetAppContext();
    // Settings hold the depth in internal units and the ribbon shows drawing units: a stored 50
    // with a unit of 25 appears as 2, and StoreSettings multiplies 2 by 25 to get 50 again. The
    // unit must not be zero.
    m_depth = app.GetChamferDepth() / document.GetDrawingUnit();
    m_leaveOriginalLines = app.GetLeaveOriginalLines();
}

void CChamferRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    app.SetChamferDepth(m_depth * document.GetDrawingUnit());
    app.SetLeaveOriginalLines(m_leaveOriginalLines);
}

void CChamferRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    refusals.Note(
        ExchangeNumericField(dx, kChamferDepth, m_depth, &m_depthEdited), kChamferDepth.control);
    DDX_Check(dx, 3496, m_leaveOriginalLines);
    refusals.FailOnRefusal(dx);
}

CFilletRibbon::CFilletRibbon(WORD command, CWnd* parent)
    : CSelectOnlyRibbon(4071, command, parent)
{
    // No handler reads the radius when its box is left, so a typed radius reaches m_radius only
    // with the next saving exchange.
    OnNotification(kFilletRadius.control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
}

void CFilletRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)startFlags;
    m_document = &document;
    CAppContext& app = GetAppContext();
    // Has to come before the option is read below, so that the box starts clear when nothing is
    // selected. This applies to the plain fillet as well as the round-off commands.
    if (!document.HasSelection())
        app.SetSelectOnly(0);
    m_radius = app.GetFilletRadius() / document.GetDrawingUnit();
    m_leaveOriginalLines = app.GetLeaveOriginalLines();
    m_selectedOnly = app.GetUseSelectionOption();
}

void CFilletRibbon::StoreSettings(CKrdDoc& document)
{
    CAppContext& app = GetAppContext();
    app.SetFilletRadius(m_radius * document.GetDrawingUnit());
    app.SetLeaveOriginalLines(m_leaveOriginalLines);
    // The plain fillet does not offer the choice, so its box must not overwrite the option the
    // other commands share.
    if (GetCommand() == kRoundOffLine || GetCommand() == kRoundOffCorners)
        app.SetSelectOnly(m_selectedOnly);
}

// The fillet itself works on the two lines picked; the round-off commands
// may work on the selection alone.
BOOL CFilletRibbon::OnInitDialog()
{
    if (GetCommand() != kFillet && DocumentHasSelection())
        if (CWnd* box = GetDlgItem(kSelectedOnlyBox))
            box->EnableWindow(TRUE);
    return CKdDialog::OnInitDialog();
}

void CFilletRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    FieldRefusals refusals;
    refusals.Note(ExchangeNumericField(dx, kFilletRadius, m_radius), kFilletRadius.control);
    DDX_Check(dx, 3496, m_leaveOriginalLines);
    DDX_Check(dx, kSelectedOnlyBox, m_selectedOnly);
    refusals.FailOnRefusal(dx);
}

// --- Slant ------------------------------------------------------------------

namespace {

// The three numbers must stay consecutive, with X first and free last: CheckRadioButton clears the
// whole range between them before checking one.
constexpr int kSlantX = 6862;
constexpr int kSlantY = 6863;
constexpr int kSlantFree = 6864;

} // namespace

CSlantRibbon::CSlantRibbon(WORD command, CWnd* parent)
    : CKdDialog(4098, command, parent)
{
    OnClicked(kSlantX, [this] { ChooseMode(0); });
    OnClicked(kSlantY, [this] { ChooseMode(1); });
    OnClicked(kSlantFree, [this] { ChooseMode(2); });
    OnNotification(kSlantAngle.control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kSlantAngle.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_angleEdited = 1;
    });
    OnNotification(kSlantAngle.control, EN_KILLFOCUS, [this] { OnLeaveAngle(); });
}

BOOL CSlantRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    // Any mode other than 0 or 1 is shown as free, and only then can the angle be typed. The mode
    // is looked at once here, so it has to be set before the window is made.
    const int checked = m_mode == 0 ? kSlantX : m_mode == 1 ? kSlantY : kSlantFree;
    CheckRadioButton(kSlantX, kSlantFree, checked);
    if (CWnd* angle = GetDlgItem(kSlantAngle.control))
        angle->EnableWindow(checked == kSlantFree);
    return result;
}

void CSlantRibbon::ChooseMode(int mode)
{
    // Stored directly on the click, because DoDataExchange carries only the angle and not the
    // radio buttons.
    m_mode = mode;
    CheckRadioButton(kSlantX, kSlantFree, mode == 0 ? kSlantX : mode == 1 ? kSlantY : kSlantFree);
    if (CWnd* angle = GetDlgItem(kSlantAngle.control))
        angle->EnableWindow(mode == 2);
}

void CSlantRibbon::OnLeaveAngle()
{
    if (m_exchanging)
        return;
    // The kept verdict below decides, not the result: an angle refused on an earlier read brings
    // the focus back even if it was not edited again.
    UpdateData(TRUE);
    if (!m_angleValid)
        if (CWnd* edit = GetDlgItem(kSlantAngle.control))
            GotoDlgCtrl(edit);
}

void CSlantRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    ExchangeKeepingVerdict(dx, kSlantAngle, m_angle, m_angleEdited, m_angleValid);
    refusals.Note(m_angleValid, kSlantAngle.control);
    refusals.FailOnRefusal(dx);
}

// --- Rotate with a stepping angle -------------------------------------------

CRotateStepRibbon::CRotateStepRibbon(WORD command, CWnd* parent)
    : CRibbonDialog(4043, command, parent)
{
    for (const NumericField* field : { &kRotateAngle, &kRotateStep }) {
        OnNotification(field->control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
        OnNotification(field->control, EN_KILLFOCUS, [this] { OnLeaveField(); });
    }
    OnNotification(kRotateAngle.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_angleEdited = 1;
    });
    OnNotification(kRotateStep.control, EN_CHANGE, [this] {
        if (!m_exchanging)
            m_stepEdited = 1;
    });
}

void CRotateStepRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    // Angle and step are both read before either can fail the exchange, and each keeps its own
    // verdict for OnLeaveField.
    ExchangeKeepingVerdict(dx, kRotateAngle, m_angle, m_angleEdited, m_angleValid);
    ExchangeKeepingVerdict(dx, kRotateStep, m_step, m_stepEdited, m_stepValid);
    refusals.Note(m_angleValid, kRotateAngle.control);
    refusals.Note(m_stepValid, kRotateStep.control);
    refusals.FailOnRefusal(dx);
}

void CRotateStepRibbon::OnLeaveField()
{
    if (m_exchanging)
        return;
    UpdateData(TRUE);
    // The angle is put right before the step: with both bad the focus goes to 3035, and with only
    // the step bad to 6861. Zero means that both are good and the focus may move on.
    const int control = !m_angleValid ? kRotateAngle.control
        : !m_stepValid                ? kRotateStep.control
                                      : 0;
    if (control)
        if (CWnd* edit = GetDlgItem(control))
            GotoDlgCtrl(edit);
}

// --- Symbol placement -------------------------------------------------------

namespace {

constexpr int kOriginalScaleBox = 6627;
constexpr int kSelectWhenCreatedBox = 3515;

} // namespace

CSymbolPlacementRibbon::CSymbolPlacementRibbon(WORD command, CWnd* parent)
    : CKdDialog(4062, command, parent)
{
    OnClicked(kOriginalScaleBox, [this] { ApplyOnLeave(); });
}

BOOL CSymbolPlacementRibbon::OnInitDialog()
{
    if (CWnd* box = GetDlgItem(kSelectWhenCreatedBox)) {
        // m_offerSelect is looked at only here, so whoever makes the ribbon has to set it before
        // the window is created.
        box->EnableWindow(m_offerSelect != 0);
        box->ShowWindow(m_offerSelect ? SW_SHOW : SW_HIDE);
        // Set ahead of the base call, because MFC's OnInitDialog fills the controls from the
        // members. The box thus opens checked whenever it is offered, whatever value the member
        // had before; when it is not offered the member is left alone.
        if (m_offerSelect)
            m_selectWhenCreated = 1;
    }
    const BOOL result = CKdDialog::OnInitDialog();
    GetFrameContext().FocusMainFrame();
    return result;
}

void CSymbolPlacementRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    DDX_Check(dx, kOriginalScaleBox, m_originalScale);
    DDX_Check(dx, kSelectWhenCreatedBox, m_selectWhenCreated);
}

// --- Which command shows which ribbon ---------------------------------------

std::unique_ptr<CCommandRibbon> MakeEditRibbon(WORD command, CWnd* parent)
{
    // The caller owns the ribbon it gets, and a null result means that the command has no ribbon
    // here. The command number is handed on because some ribbons behave differently by command.
    switch (command) {
    case 10134:
        return std::make_unique<CCircularArrayRibbon>(command, parent);
    case 10392:
        return std::make_unique<CArrayRibbon>(command, parent);
    case 10155:
    case 10156:
        return std::make_unique<CTrimRibbon>(command, parent);
    case 10192:
        return std::make_unique<CScaleRibbon>(command, parent);
    case 10193: {
        auto ribbon = std::make_unique<CZoomSelectionRibbon>(command, parent);
        // The constructor passes 4045, the number the scale ribbon also uses, so the zoom ribbon's
        // own template has to be set here before the ribbon is handed out.
        ribbon->SetWindowTemplate(4082);
        return ribbon;
    }
    case 10194:
        return std::make_unique<CMirrorRibbon>(command, parent);
    case 10195:
        return std::make_unique<CJoinRibbon>(command, parent);
    case 10196:
        return std::make_unique<CStretchRibbon>(command, parent);
    case 10203:
    case 10295:
    case 10296:
    case 10297:
    case 10312:
    case 10313:
    case 10428:
        return std::make_unique<CSelectedOnlyRibbon>(command, parent);
    case 10324:
        return std::make_unique<CChamferRibbon>(command, parent);
    // One class serves all three: it compares its command with these same constants to decide
    // whether the selected-only box is enabled and whether its value is stored.
    case kFillet:
    case kRoundOffLine:
    case kRoundOffCorners:
        return std::make_unique<CFilletRibbon>(command, parent);
    default:
        return nullptr;
    }
}
