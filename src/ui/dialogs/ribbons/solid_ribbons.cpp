/*
 * Drives the option ribbons of the solid-creation commands: picture buttons that post commands,
 * and radius fields kept in members. MakeSolidRibbon picks the ribbon class from the command
 * number. LoadSettings fills the members from the application context, DoDataExchange moves them
 * to and from the edit fields, and StoreSettings writes them back. The donut and the sweep share
 * one setting, the cross section radius, so what one stores the other loads. Leaving a radius
 * field starts an exchange at once, and m_exchanging keeps exchanges from nesting.
 */
#include "ui/dialogs/ribbons/solid_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "ui/dialogs/control_tips.h"
#include "ui/dialogs/ribbons/edit_ribbons.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"

namespace {

constexpr int kDirectionButton = 7091;
constexpr int kShadeButton = 7092;

constexpr WORD kShadedCommand = 10866;
constexpr WORD kDirectionCommand = 10867;

// The shaded-creation flag: the current fill mode, 1 while solids are made
// shaded (solid fill).
constexpr int kShadedFill = 1;

constexpr WORD kDonut = 10678;
constexpr WORD kSweep = 10679;

// So large that in practice only the lower bound of 0 limits the radii.
constexpr double kLargestRadius = 1e30;
constexpr NumericField kTubeRadius { 6977, 0.0, kLargestRadius, kNoWrap, kLengthPrecision,
    kLengthParse };
// Has the control id of the donut's tube radius. The two fields belong to different templates,
// 4185 and 30725, so they do not meet in one window.
constexpr NumericField kCrossSectionRadius { 6977, 0.0, kLargestRadius, kNoWrap, kLengthPrecision,
    kLengthParse };
constexpr NumericField kMinorRadius { 6978, 0.0, kLargestRadius, kNoWrap, kLengthPrecision,
    kLengthParse };
constexpr NumericField kMajorRadius { 6976, 0.0, kLargestRadius, kNoWrap, kLengthPrecision,
    kLengthParse };

// The cross section of the sweep is at most a third of the ellipse's major
// radius.
double LimitedCrossSection(double radius, double major)
{
    // With a major radius of 6, a radius of 2.5 gives 7.5 and is cut to 2, while a radius of 2
    // gives exactly 6 and stays. A major radius of 0 brings the result down to 0.
    return radius * 3.0 > major ? major / 3.0 : radius;
}

} // namespace

// --- The solids' picture buttons --------------------------------------------

C3DViewRibbon::C3DViewRibbon(WORD command, CWnd* parent)
    : C3DViewRibbon(4048, command, parent)
{
}

// The public constructor and CDonutRibbon both come through here, so both get the two button
// handlers and differ only in the template.
C3DViewRibbon::C3DViewRibbon(UINT templateId, WORD command, CWnd* parent)
    : CRibbonDialog(templateId, command, parent)
{
    OnClicked(kShadeButton, [this] { OnShadeClicked(); });
    OnClicked(kDirectionButton, [this] { OnDirectionClicked(); });
}

C3DViewRibbon::~C3DViewRibbon()
{
    // The filter goes before the controls it watches.
    m_tipFilter.reset();
    m_shadePicture.DeleteObject();
    m_directionPicture.DeleteObject();
}

BOOL C3DViewRibbon::OnInitDialog()
{
    const BOOL result = CRibbonDialog::OnInitDialog();
    // The flag is taken from the application each time the window is made; between times
    // OnShadeClicked keeps it up to date.
    m_shaded = GetAppContext().GetCurrentFillMode() == kShadedFill ? 1 : 0;
    // A picture already loaded is kept, so making the window again for the same ribbon object does
    // not load it twice. The destructor frees both.
    if (!m_shadePicture.GetSafeHandle())
        LoadPicture(m_shadePicture, "TXSHADE");
    if (!m_directionPicture.GetSafeHandle())
        LoadPicture(m_directionPicture, "TXDIRECTION");
    EnableToolTips();
    return result;
}

void C3DViewRibbon::EnableToolTips()
{
    // Made once and then reused. Its callback holds this ribbon's pointer, so the filter must not
    // outlive the ribbon.
    if (!m_tipFilter)
        m_tipFilter = std::make_unique<ControlTipFilter>(
            [this](int id, CString& text) { return GetToolTipText(id, text); });
    // The member is declared as a QObject, but the only object put into it is the ControlTipFilter
    // made above, which is what makes the static cast valid.
    static_cast<ControlTipFilter*>(m_tipFilter.get())->Install(*this);
}

BOOL C3DViewRibbon::GetToolTipText(int id, CString& text) const
{
    // Emptied first, so a caller that gets FALSE does not keep a text from an earlier call.
    text.Empty();
    if (id == 0 || id == 1 || id == 2)
        return FALSE;
    return LoadString(UINT(id), text);
}

void C3DViewRibbon::OnShadeClicked()
{
    // Flipped here so that the redraw shows the new state at once. The command is only posted, so
    // the fill mode itself has not changed yet when this returns.
    m_shaded = !m_shaded;
    if (CWnd* button = GetDlgItem(kShadeButton))
        button->Invalidate();
    GetFrameContext().PostCommand(kShadedCommand, 0);
}

void C3DViewRibbon::OnDirectionClicked()
{
    GetFrameContext().PostCommand(kDirectionCommand, 0);
}

// The picture centred on the button face, with a raised edge; the shade
// button looks pushed while solids are made shaded.
void C3DViewRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != kShadeButton && id != kDirectionButton) {
        CRibbonDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    if (!dc)
        return;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    CBitmap& picture = id == kShadeButton ? m_shadePicture : m_directionPicture;
    // Without a loaded picture the button still gets its face and frame.
    if (picture.GetSafeHandle()) {
        const CSize size = picture.GetSize();
        CDC memory;
        if (memory.CreateCompatibleDC(dc)) {
            CBitmap* old = memory.SelectObject(&picture);
            // Half of the spare room goes to each side: a picture 24 wide on a button 30 wide
            // starts 3 pixels in.
            dc->BitBlt(rect.left + (rect.Width() - size.cx) / 2,
                rect.top + (rect.Height() - size.cy) / 2, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
            // GDI wants the bitmap out of the memory context before that context is deleted at the
            // end of this block; the next drawing selects it again.
            memory.SelectObject(old);
        }
    }
    // The focus bit is dropped so that having the focus does not alter the frame.
    UINT state = dis->itemState & ~ODS_FOCUS;
    if (id == kShadeButton && m_shaded)
        state |= ODS_SELECTED;
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, state, 2);
}

// --- Donut ------------------------------------------------------------------

CDonutRibbon::CDonutRibbon(WORD command, CWnd* parent)
    : C3DViewRibbon(30725, command, parent)
{
    OnNotification(kTubeRadius.control, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
    OnNotification(kTubeRadius.control, EN_KILLFOCUS, [this] { OnLeaveField(); });
}

void CDonutRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    // Only the tube radius is loaded and stored. The two ellipse radii of this class keep their
    // initial values and do not touch the sweep's settings.
    m_tubeRadius = GetAppContext().GetCrossSectionRadius();
}

void CDonutRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    GetAppContext().SetCrossSectionRadius(m_tubeRadius);
}

// The tube radius is not limited against the ellipse of the sweep: the
// donut's ring comes from the box the user drags, not from a major radius.
void CDonutRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    FieldRefusals refusals;
    refusals.Note(ExchangeNumericField(dx, kTubeRadius, m_tubeRadius), kTubeRadius.control);
    refusals.FailOnRefusal(dx);
}

void CDonutRibbon::OnLeaveField()
{
    if (!m_exchanging)
        UpdateData(TRUE);
}

// --- Sweep along an ellipse -------------------------------------------------

CCrossSectionRibbon::CCrossSectionRibbon(WORD command, CWnd* parent)
    : CKdDialog(4185, command, parent)
{
    for (int id : { kCrossSectionRadius.control, kMinorRadius.control, kMajorRadius.control }) {
        OnNotification(id, EN_SETFOCUS, [this] { SelectFocusedEditText(); });
        OnNotification(id, EN_KILLFOCUS, [this] { OnLeaveField(); });
    }
}

void CCrossSectionRibbon::LoadSettings(CKrdDoc& document, int startFlags)
{
    (void)document, (void)startFlags;
    CAppContext& app = GetAppContext();
    // The stored radius may come from the donut, which has no such limit, so it is cut before it
    // is shown, and the cut value goes back to the application. A tube radius of 5 with a major
    // radius of 6 loads here as 2.
    app.SetCrossSectionRadius(
        LimitedCrossSection(app.GetCrossSectionRadius(), app.GetEllipseMajorRadius()));
    m_crossSectionRadius = app.GetCrossSectionRadius();
    m_majorRadius = app.GetEllipseMajorRadius();
    m_minorRadius = app.GetEllipseMinorRadius();
}

void CCrossSectionRibbon::StoreSettings(CKrdDoc& document)
{
    (void)document;
    CAppContext& app = GetAppContext();
    app.SetCrossSectionRadius(m_crossSectionRadius);
    app.SetEllipseMajorRadius(m_majorRadius);
    app.SetEllipseMinorRadius(m_minorRadius);
    app.SetAlongCurve(m_alongCurve);
}

void CCrossSectionRibbon::DoDataExchange(CDataExchange* dx)
{
    ExchangeScope scope(m_exchanging);
    // A refused field is only noted at first. The exchange fails at the very end, so the other
    // fields, the limit and the check box are still handled.
    FieldRefusals refusals;
    refusals.Note(ExchangeNumericField(dx, kCrossSectionRadius, m_crossSectionRadius),
        kCrossSectionRadius.control);
    refusals.Note(ExchangeNumericField(dx, kMinorRadius, m_minorRadius), kMinorRadius.control);
    refusals.Note(ExchangeNumericField(dx, kMajorRadius, m_majorRadius), kMajorRadius.control);
    // Must follow the exchange of both radii, since either can break the limit: lowering the major
    // radius from 6 to 3 cuts a cross section of 2 to 1.
    const double limited = LimitedCrossSection(m_crossSectionRadius, m_majorRadius);
    if (limited != m_crossSectionRadius) {
        m_crossSectionRadius = limited;
        // The field shows the radius the sweep will use.
        CDataExchange shown(this, FALSE);
        ExchangeNumericField(&shown, kCrossSectionRadius, m_crossSectionRadius);
    }
    DDX_Check(dx, 1153, m_alongCurve);
    refusals.FailOnRefusal(dx);
}

void CCrossSectionRibbon::OnLeaveField()
{
    // Reading on leaving the field applies the limit at once, so the user sees a cut radius before
    // the command uses it.
    if (!m_exchanging)
        UpdateData(TRUE);
}

// --- Which command shows which ribbon ---------------------------------------

std::unique_ptr<CCommandRibbon> MakeSolidRibbon(WORD command, CWnd* parent)
{
    // Covers 10673 to 10677, because kDonut is 10678 and has its own class. The template must be
    // set before the window is made.
    if (command >= 10673 && command < kDonut) {
        auto ribbon = std::make_unique<C3DViewRibbon>(command, parent);
        ribbon->SetWindowTemplate(30750);
        return ribbon;
    }
    if (command == kDonut)
        return std::make_unique<CDonutRibbon>(command, parent);
    if (command == kSweep)
        return std::make_unique<CCrossSectionRibbon>(command, parent);
    // A null result means that the command has no ribbon of this group, so the caller must test
    // for it.
    return nullptr;
}
