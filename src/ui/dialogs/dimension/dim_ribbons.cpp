/*
 * Builds the ribbon that goes with a dimension command and moves its choices between the controls
 * and the application settings. MakeDimensionRibbon picks the class, whose OnInitDialog ticks the
 * stored direction before the shared base takes over the running command and the dynamic state.
 * The base creates style pages on demand and owns them; a page reports its closing through a
 * posted command, after which its object is deleted. ReadRibbon is the way back: it writes the
 * ribbon's values to the settings and has the open pages write theirs. It works on members such as
 * m_dynamic, so the ribbon's own data exchange has to come first.
 */
#include "ui/dialogs/dimension/dim_ribbons.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "geometry/draw_3d_frame.h"
#include "geometry/number_format.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "ui/dialogs/dimension/dim_commands.h"
#include "ui/dialogs/dimension/dim_style_pages.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_bitmap_bar.h"

namespace {

using namespace dim_commands;
constexpr WORD kPickAll = 10596;

// Direction sub-modes.
constexpr WORD kAuto = 10589;
constexpr WORD kAlongX = 10326;
constexpr WORD kAlongY = 10327;
constexpr WORD kFree = 10317;
constexpr WORD kInside = 10599;

// Controls.
constexpr int kAutoRadio = 6747;
// Radio and picture ids alternate, so a CheckRadioButton range such as kXRadio to kYRadio (6750 to
// 6752) also spans the picture 6751.
constexpr int kInsideRadio = 6748;
constexpr int kInsidePicture = 6749;
constexpr int kXRadio = 6750;
constexpr int kXPicture = 6751;
constexpr int kYRadio = 6752;
constexpr int kYPicture = 6753;
constexpr int kFreeRadio = 6754;
constexpr int kFreePicture = 6755;
// The five page buttons must stay consecutive: an id minus 6756 is the page's slot, so 6758 is
// slot 2, the text page. kPickButton follows directly because OnDrawItem tests the six ids as one
// range.
constexpr int kLinePageButton = 6756;
constexpr int kExtLinePageButton = 6757;
constexpr int kTextPageButton = 6758;
constexpr int kPrefixPageButton = 6759;
constexpr int kTolerancePageButton = 6760;
constexpr int kPickButton = 6761;
constexpr int kDynamicCheck = 3402;
constexpr int kBalloonTextEdit = 6807;
constexpr int kBalloonSizeEdit = 6808;
constexpr int kPulloutTextEdit = 6438;
constexpr int kLineSpaceEdit = 3492;

constexpr int kCoordinatePrecision = 512;
// The lower limit keeps a balloon size of zero out of the field's range.
constexpr NumericField kBalloonSizeField { kBalloonSizeEdit, 0.00001, 10000000000.0, kNoWrap,
    kLengthPrecision, kEditFeetInches };
constexpr NumericField kLineSpaceField { kLineSpaceEdit, 0.0001, 10000.0, kWrapTurns,
    kCoordinatePrecision, kEditBearing };

// The pages' closing commands, in the order of the page buttons.
constexpr WORD kPageClosed[5] = { 10173, 10174, 10176, 10175, 10177 };

// The case order must match the page buttons and kPageClosed. Slot 3 is the prefix page, although
// its closing command 10175 is lower than the text page's 10176.
std::unique_ptr<CDimStylePage> MakePage(int index)
{
    switch (index) {
    case 0:
        return std::make_unique<CDimLineArrowDlg>();
    case 1:
        return std::make_unique<CDimExtLineDlg>();
    case 2:
        return std::make_unique<CDimTextDlg>();
    case 3:
        return std::make_unique<CDimPrefixSuffixDlg>();
    default:
        return std::make_unique<CDimToleranceDlg>();
    }
}

// Gives 0 without an active document; the callers then fall back to the command the ribbon was
// built with.
WORD CurrentCommand()
{
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    return document ? document->GetCurrentCommand() : 0;
}

} // namespace

// --- CDimRibbonBase ----------------------------------------------------------------

CDimRibbonBase::CDimRibbonBase(UINT templateId, WORD command, CWnd* parent)
    : CKdDialog(templateId, command, parent)
{
    // The id is captured by value, so each handler keeps its own button after the loop has moved
    // on.
    for (int button = kLinePageButton; button <= kTolerancePageButton; ++button)
        OnClicked(button, [this, button] { OpenPage(button); });
    // Translates a page's closing command back to its button: 10174 is index 1 and so button 6757.
    for (int index = 0; index < 5; ++index)
        OnClicked(kPageClosed[index], [this, index] { PageClosed(kLinePageButton + index); });
    OnClicked(kPickButton, [] { GetFrameContext().PostCommand(kPickAll, 0); });
}

// Covers a ribbon deleted without DestroyWindow; after DestroyWindow the slots are already null
// and the loop does nothing.
CDimRibbonBase::~CDimRibbonBase()
{
    // Pages go with their windows before the ribbon's own.
    for (auto& page : m_pages)
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
}

// A page returned here may still lack a window: its creation may have failed, or it has closed and
// its posted closing command has not arrived yet.
CDimStylePage* CDimRibbonBase::GetPage(int button) const
{
    const int index = button - kLinePageButton;
    return index >= 0 && index < 5 ? m_pages[size_t(index)].get() : nullptr;
}

void CDimRibbonBase::OpenPage(int button)
{
    // The index is not checked; only the handlers set up in the constructor call this, with ids
    // 6756 to 6760.
    auto& page = m_pages[size_t(button - kLinePageButton)];
    if (!page) {
        page = MakePage(button - kLinePageButton);
        // The page needs its command before Open, because its OnInitDialog chooses lists and
        // settings by it.
        page->SetCommand(GetCommand());
    }
    // A window that could not be made leaves the page object; the next
    // click tries again.
    page->Open(this);
}

// Runs from a posted command, so the page's own DestroyWindow has returned before the object is
// deleted here.
void CDimRibbonBase::PageClosed(int button)
{
    auto& page = m_pages[size_t(button - kLinePageButton)];
    // A page reopened before the message arrived has a window again and must be kept.
    if (page && !page->GetSafeHwnd())
        page.reset();
}

// The pages go first: closing one stores its values, and the ribbon is still there as their
// parent. With the slots emptied, a closing command that arrives later finds no page in
// PageClosed.
BOOL CDimRibbonBase::DestroyWindow()
{
    for (auto& page : m_pages) {
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        page.reset();
    }
    return CKdDialog::DestroyWindow();
}

BOOL CDimRibbonBase::OnInitDialog()
{
    // The document's running command wins over the one given to the constructor. The command and
    // m_dynamic are both set before the base dialog starts, so that an exchange there shows the
    // right state.
    SetCommand(CurrentCommand() ? CurrentCommand() : GetCommand());
    ShowDynamic();
    return CKdDialog::OnInitDialog();
}

void CDimRibbonBase::DoDataExchange(CDataExchange* dx)
{
    // The 4057 and 4058 style ribbons share this code, so the box is looked up first. Balloon and
    // Pullout replace this exchange without calling it.
    if (GetDlgItem(kDynamicCheck))
        DDX_Check(dx, kDynamicCheck, m_dynamic);
}

// The setting holds the opposite sense: a nonzero static dimension gives an unticked Dynamic box,
// and StoreDynamic inverts it again.
void CDimRibbonBase::ShowDynamic() { m_dynamic = GetAppContext().GetStaticDimension() ? 0 : 1; }

void CDimRibbonBase::StoreDynamic() const { GetAppContext().SetStaticDimension(m_dynamic ? FALSE : TRUE); }

// A page object without a window is skipped inside ReadPage, so a closed page cannot overwrite
// newer settings.
void CDimRibbonBase::ReadPages()
{
    for (auto& page : m_pages)
        if (page)
            page->ReadPage();
}

// A result of 0 leaves the drawing to CKdDialog. The text, prefix and pick buttons have one
// picture for both states; a disabled extension line button gives 5061 instead of 5060.
int CDimRibbonBase::ButtonBitmap(int id, BOOL disabled) const
{
    switch (id) {
    case kLinePageButton:
        return disabled ? 5059 : 5058;
    case kExtLinePageButton:
        return disabled ? 5061 : 5060;
    case kTextPageButton:
        return 5062;
    case kPrefixPageButton:
        return 5064;
    case kTolerancePageButton:
        return disabled ? 5067 : 5066;
    case kPickButton:
        return 5002;
    default:
        return 0;
    }
}

// Draws two button styles. The page and pick buttons get a centred 24 by 22 picture and a 3D
// frame; other ids with a picture, such as the radial layouts, get 40 by 20 and a focus rectangle.
// In a button 30 wide, the small picture starts 3 pixels in.
void CDimRibbonBase::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    const int bitmap = ButtonBitmap(id, (dis->itemState & ODS_DISABLED) != 0);
    if (!bitmap) {
        CKdDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    if (id >= kLinePageButton && id <= kPickButton) {
        DrawButtonPicture(dc, bitmap, rect.left + (rect.Width() - 24) / 2,
            rect.top + (rect.Height() - 22) / 2, 24, 22);
        // Inverting comes before the frame, so the frame keeps its own colours on a pressed
        // button.
        if (dis->itemState & ODS_SELECTED)
            dc->InvertRect(&rect);
        Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom,
            dis->itemState, 2);
        return;
    }
    DrawButtonPicture(dc, bitmap, rect.left + (rect.Width() - 40) / 2, rect.top + (rect.Height() - 20) / 2,
        40, 20);
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&rect);
}

// --- CDimRibbonDlg -----------------------------------------------------------------

CDimRibbonDlg::CDimRibbonDlg(WORD command, CWnd* parent)
    : CDimRibbonBase(command == kBaseline || command == kExtended || command == kProgressive
              ? 4058
              : 4057,
          command, parent)
{
}

// The command is worked out here as well, because the base sets it only in the call at the end.
BOOL CDimRibbonDlg::OnInitDialog()
{
    const WORD command = CurrentCommand() ? CurrentCommand() : GetCommand();
    const CAppContext& app = GetAppContext();
    if (command == kChamfer) {
        if (CWnd* button = GetDlgItem(kExtLinePageButton))
            button->EnableWindow(FALSE);
    } else if (command == kCoordinates) {
        for (int id : { kLinePageButton, kTolerancePageButton })
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(FALSE);
    }
    // The value -1 stands for a command without a stored direction, and no radio button is
    // touched. Otherwise a value other than kAlongY ticks X.
    int stored = -1;
    if (command == kBaseline)
        stored = app.GetDimBaseType();
    else if (command == kExtended)
        stored = app.GetDimExtendType();
    else if (command == kProgressive)
        stored = app.GetDimProgressType();
    if (stored != -1)
        CheckRadioButton(kXRadio, kYRadio, stored == kAlongY ? kYRadio : kXRadio);
    return CDimRibbonBase::OnInitDialog();
}

void CDimRibbonDlg::ReadRibbon(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    // Stays kFree when neither radio is ticked, as for angular or chamfer, which have no direction
    // to choose.
    WORD direction = kFree;
    if (IsDlgButtonChecked(kXRadio))
        direction = kAlongX;
    else if (IsDlgButtonChecked(kYRadio))
        direction = kAlongY;
    // This is the mode for the running command; the switch below also keeps the direction per
    // command, for the next time its ribbon opens. The ids, such as 10326, fit in a short.
    app.SetDimDirectionMode(short(direction));
    switch (GetCommand()) {
    case kExtended:
        app.SetDimExtendType(short(direction));
        break;
    case kProgressive:
        app.SetDimProgressType(short(direction));
        break;
    case kBaseline:
        app.SetDimBaseType(short(direction));
        break;
    default:
        break;
    }
    StoreDynamic();
    ReadPages();
}

// --- CDimLinearRibbonDlg -----------------------------------------------------------

CDimLinearRibbonDlg::CDimLinearRibbonDlg(WORD command, CWnd* parent)
    : CDimRibbonBase(4053, command, parent)
{
}

// A stored value that is not X, Y or Free ticks Auto.
BOOL CDimLinearRibbonDlg::OnInitDialog()
{
    const WORD stored = WORD(GetAppContext().GetDimLineType());
    int radio = kAutoRadio;
    if (stored == kAlongX)
        radio = kXRadio;
    else if (stored == kAlongY)
        radio = kYRadio;
    else if (stored == kFree)
        radio = kFreeRadio;
    CheckRadioButton(kAutoRadio, kFreeRadio, radio);
    const WORD command = CurrentCommand() ? CurrentCommand() : GetCommand();
    // Distance only has its line and extension line pages greyed out.
    if (command == kDistanceOnly)
        for (int id : { kLinePageButton, kExtLinePageButton })
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(FALSE);
    return CDimRibbonBase::OnInitDialog();
}

void CDimLinearRibbonDlg::ReadRibbon(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    // Y is the remaining case: it is tested by no branch and also results when no radio is ticked.
    WORD direction = kAlongY;
    if (IsDlgButtonChecked(kAutoRadio))
        direction = kAuto;
    else if (IsDlgButtonChecked(kFreeRadio))
        direction = kFree;
    else if (IsDlgButtonChecked(kXRadio))
        direction = kAlongX;
    app.SetDimDirectionMode(short(direction));
    // OnInitDialog reads this value back to tick the same radio next time.
    app.SetDimLineType(short(direction));
    StoreDynamic();
    ReadPages();
}

// --- CDimRadialRibbonDlg -----------------------------------------------------------

CDimRadialRibbonDlg::CDimRadialRibbonDlg(WORD command, CWnd* parent)
    : CDimRibbonBase(4115, command, parent)
{
    // A click on a picture acts like choosing its radio button and takes effect at once; a radio
    // clicked directly is picked up by ReadRibbon.
    OnClicked(kInsidePicture, [this] { ChooseLayout(kInsideRadio, kInside); });
    OnClicked(kXPicture, [this] { ChooseLayout(kXRadio, kAlongX); });
    OnClicked(kYPicture, [this] { ChooseLayout(kYRadio, kAlongY); });
    OnClicked(kFreePicture, [this] { ChooseLayout(kFreeRadio, kFree); });
}

// Changes the current mode only. The type kept for diameter or radius is written by ReadRibbon.
void CDimRadialRibbonDlg::ChooseLayout(int radio, WORD mode)
{
    GetAppContext().SetDimDirectionMode(short(mode));
    CheckRadioButton(kInsideRadio, kFreeRadio, radio);
}

BOOL CDimRadialRibbonDlg::OnInitDialog()
{
    const CAppContext& app = GetAppContext();
    const WORD command = CurrentCommand() ? CurrentCommand() : GetCommand();
    // Free is the fallback for an unknown stored value as well as for another command.
    WORD stored = kFree;
    if (command == kDiameter)
        stored = WORD(app.GetDimDiameterType());
    else if (command == kRadius)
        stored = WORD(app.GetDimRadiusType());
    int radio = kFreeRadio;
    if (stored == kAlongX)
        radio = kXRadio;
    else if (stored == kAlongY)
        radio = kYRadio;
    else if (stored == kInside)
        radio = kInsideRadio;
    CheckRadioButton(kInsideRadio, kFreeRadio, radio);
    return CDimRibbonBase::OnInitDialog();
}

// For three of the layouts the disabled picture is the next id, so a disabled X layout for a
// radius is 5227 + 1 = 5228. The inside layout has no disabled form.
int CDimRadialRibbonDlg::ButtonBitmap(int id, BOOL disabled) const
{
    const bool radius = GetCommand() == kRadius;
    switch (id) {
    case kInsidePicture:
        return radius ? 5115 : 5114;
    case kXPicture:
        return (radius ? 5227 : 5221) + (disabled ? 1 : 0);
    case kYPicture:
        return (radius ? 5229 : 5223) + (disabled ? 1 : 0);
    case kFreePicture:
        return (radius ? 5231 : 5225) + (disabled ? 1 : 0);
    default:
        return CDimRibbonBase::ButtonBitmap(id, disabled);
    }
}

void CDimRadialRibbonDlg::ReadRibbon(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    WORD direction = kFree;
    if (IsDlgButtonChecked(kInsideRadio))
        direction = kInside;
    else if (IsDlgButtonChecked(kXRadio))
        direction = kAlongX;
    else if (IsDlgButtonChecked(kYRadio))
        direction = kAlongY;
    app.SetDimDirectionMode(short(direction));
    // Diameter and radius remember their layouts separately, so changing one leaves the other as
    // it was.
    if (GetCommand() == kDiameter)
        app.SetDimDiameterType(short(direction));
    else if (GetCommand() == kRadius)
        app.SetDimRadiusType(short(direction));
    StoreDynamic();
    ReadPages();
}

// --- CDimBalloonRibbonDlg ----------------------------------------------------------

CDimBalloonRibbonDlg::CDimBalloonRibbonDlg(WORD command, CWnd* parent)
    : CDimRibbonBase(4114, command, parent)
{
    // The flag records that the edit's text changed; the numeric exchange gets its address.
    OnNotification(kBalloonSizeEdit, EN_CHANGE, [this] { m_bSizeChanged = 1; });
}

void CDimBalloonRibbonDlg::LoadSettings(CKrdDoc&, int)
{
    const CAppContext& app = GetAppContext();
    m_dBalloonSize = app.GetBalloonSize();
    m_strText = app.GetTextContent();
}

void CDimBalloonRibbonDlg::DoDataExchange(CDataExchange* dx)
{
    {
        DataExchangeGuard guard;
        ExchangeNumericField(dx, kBalloonSizeField, m_dBalloonSize, &m_bSizeChanged);
    }
    DDX_Text(dx, kBalloonTextEdit, m_strText);
    DDV_MaxChars(dx, m_strText, 21);
}

// Takes the members as last exchanged and does not read the controls itself.
void CDimBalloonRibbonDlg::ReadRibbon(CKrdDoc&)
{
    ReadPages();
    CAppContext& app = GetAppContext();
    app.SetTextContent(m_strText);
    app.SetBalloonSize(m_dBalloonSize);
}

BOOL CDimBalloonRibbonDlg::DestroyWindow()
{
    // Asked before the base call, since the handle is gone afterwards. Without a window nothing is
    // stored, so a repeated call cannot put old values over newer settings.
    const BOOL hadWindow = GetSafeHwnd() != nullptr;
    const BOOL destroyed = CDimRibbonBase::DestroyWindow();
    if (hadWindow) {
        CAppContext& app = GetAppContext();
        app.SetTextContent(m_strText);
        app.SetBalloonSize(m_dBalloonSize);
    }
    return destroyed;
}

// --- CDimPulloutRibbonDlg ----------------------------------------------------------

CDimPulloutRibbonDlg::CDimPulloutRibbonDlg(WORD command, CWnd* parent)
    : CDimRibbonBase(4107, command, parent)
{
    OnNotification(kLineSpaceEdit, EN_CHANGE, [this] { m_bLineSpaceChanged = 1; });
}

void CDimPulloutRibbonDlg::LoadSettings(CKrdDoc&, int)
{
    const CAppContext& app = GetAppContext();
    m_dLineSpace = app.GetPulloutLineSpace();
    m_strText = app.GetPulloutText();
}

void CDimPulloutRibbonDlg::DoDataExchange(CDataExchange* dx)
{
    {
        DataExchangeGuard guard;
        ExchangeNumericField(dx, kLineSpaceField, m_dLineSpace, &m_bLineSpaceChanged);
    }
    DDX_Text(dx, kPulloutTextEdit, m_strText);
    DDV_MaxChars(dx, m_strText, 256);
}

// Stores the text and spacing from the members, so the ribbon's exchange must have run before.
void CDimPulloutRibbonDlg::ReadRibbon(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetPulloutText(m_strText);
    app.SetPulloutLineSpace(m_dLineSpace);
    ReadPages();
}

// --- the factory -------------------------------------------------------------------

std::unique_ptr<CCommandRibbon> MakeDimensionRibbon(WORD command, CWnd* parent)
{
    // A command without a dimension ribbon gives null, which the caller has to expect. A new
    // command needs a case here besides its handling in the chosen class.
    switch (command) {
    case kLinear:
    case kDistanceOnly:
        return std::make_unique<CDimLinearRibbonDlg>(command, parent);
    case kAngular:
    case kRadiusProgressive:
    case kArcLength:
    case kChamfer:
    case kCoordinates:
    case kExtended:
    case kProgressive:
    case kBaseline:
        return std::make_unique<CDimRibbonDlg>(command, parent);
    case kDiameter:
    case kRadius:
        return std::make_unique<CDimRadialRibbonDlg>(command, parent);
    case kBalloon:
        return std::make_unique<CDimBalloonRibbonDlg>(command, parent);
    case kPullout:
        return std::make_unique<CDimPulloutRibbonDlg>(command, parent);
    default:
        return nullptr;
    }
}
