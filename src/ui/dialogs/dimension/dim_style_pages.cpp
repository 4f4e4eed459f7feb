/*
 * Implements the five style pages that a dimension ribbon opens: line and arrow, extension line,
 * text, prefix and suffix, and tolerance. A page's constructor copies the shared settings into
 * members, and OnInitDialog replaces them where the command's kind keeps its own, found through
 * tables of keys and CAppContext member pointers. StoreValues writes the members back when the
 * page closes or the ribbon reads it, while reset and save work with the "Dimension" section of
 * the profile. The base class does the placing, drawing and closing. The command must be set
 * before Open, since it decides which settings are loaded, enabled and stored.
 */
#include "ui/dialogs/dimension/dim_style_pages.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/draw_3d_frame.h"
#include "geometry/number_format.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/gdi_objects.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "ui/dialogs/dimension/dim_commands.h"
#include "ui/dialogs/text_option_dlg.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_bitmap_bar.h"
#include "ui/framework/kd_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kSection = "Dimension";
// Upper limit of the size fields, except for the line offset, which stops at 50.
constexpr double kLargest = 10000000000.0;

// The arrowhead list: item -> type code and picture.
constexpr std::array<int, 12> kArrowCodes = { 1, 10, 4, 8, 5, 9, 11, 12, 3, 7, 2, 6 };
// Runs parallel to kArrowCodes, so both arrays must keep the same order and length: item 2 is type
// code 4 with picture 5075.
constexpr std::array<int, 12> kArrowItemBitmaps
    = { 5015, 5079, 5075, 5077, 5076, 5078, 5080, 5081, 5074, 5017, 5016, 5014 };
constexpr int kPickBitmap = 5002;

// Controls of the pages.
constexpr int kPositionList = 6762;
constexpr int kOffsetEdit = 6763;
constexpr int kArrowList = 6765;
constexpr int kArrowSizeEdit = 6766;
constexpr int kOvershootPicture = 6769;
constexpr int kOvershootEdit = 6770;
// The two radios enclose the picture, label and edit of the fixed length, so the range given to
// CheckRadioButton covers those ids too.
constexpr int kFixedRadio = 6771;
constexpr int kLengthPicture = 6772;
constexpr int kLengthLabel = 6773;
constexpr int kLengthEdit = 6774;
constexpr int kVariableRadio = 6775;
constexpr int kGapPicture = 6776;
constexpr int kGapEdit = 6777;
constexpr int kGapLabel = 6778;
constexpr int kFormatList = 6781;
constexpr int kPrecisionList = 6782;
constexpr int kLocationList = 6783;
constexpr int kOrientationList = 6784;
constexpr int kTextSizeEdit = 6785;
constexpr int kPrefixBox = 6788;
constexpr int kSuffixBox = 6789;
constexpr int kPrefixReset = 6790;
// The three tolerance radios must stay consecutive, because ShowType adds the type number to the
// first id.
constexpr int kNoToleranceRadio = 6792;
constexpr int kSymmetricRadio = 6793;
constexpr int kDeviationRadio = 6794;
constexpr int kSymmetricPicture = 6795;
constexpr int kDeviationPicture = 6796;
constexpr int kToler1Edit = 6797;
constexpr int kToler2UEdit = 6798;
constexpr int kToler2DEdit = 6799;
constexpr int kTolerSizeEdit = 6800;

// Equals the height of the list pictures, which OnDrawItem draws 60 by 17.
constexpr UINT kItemHeight = 17;

// Six decimals are kept, so 0.0000004 is written as 0.000000. The largest size,
// 10000000000.000000, takes 18 characters and fits the buffer easily.
CString RealText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

void WriteReal(const char* key, double value) { WriteProfileString(kSection, key, RealText(value)); }

// A real from the profile when it holds a text for `key`.
void ReadReal(const char* key, double& value)
{
    // A missing or empty entry leaves the value as it is, so callers set their default first. A
    // text that does not start with a number reads as 0.
    const CString text = GetProfileString(kSection, key, "");
    if (!text.IsEmpty())
        value = std::strtod(text.GetString(), nullptr);
}

int ReadInt(const CString& key, int fallback) { return int(GetProfileInt(kSection, key, fallback)); }

// Null when the control is missing or is no combo box; callers test for it.
CComboBox* ComboOf(const CWnd* page, int id) { return dynamic_cast<CComboBox*>(page->GetDlgItem(id)); }

} // namespace

// Shifts by whole page widths until the page fits. With a width of 300 on a screen from 0 to 1920,
// x = 1800 would end at 2100, so it becomes 1500.
int PlaceStylePageX(int x, int width, int screenLeft, int screenRight)
{
    // Without this test a width of zero would keep the loops below running for ever.
    if (width <= 0)
        return x;
    while (x + width > screenRight)
        x -= width;
    // The left edge is corrected last and so wins when the page is wider than the screen: its left
    // side stays visible and the right side may run off.
    while (x < screenLeft)
        x += width;
    return x;
}

// Counts UTF-8 characters instead of bytes, so a cut does not split one. The bytes C3 98 31 32 cut
// to 2 characters keep the first three bytes, as C3 98 is a single character.
CString CutToCharacters(const CString& text, int count)
{
    const char* s = text.GetString();
    int length = text.GetLength();
    int at = 0;
    for (int n = 0; n < count && at < length; ++n) {
        ++at;
        // Bytes of the form 10xxxxxx continue the character begun before them and are taken along
        // with it.
        while (at < length && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
            ++at;
    }
    return CString(s, at);
}

// Turns a stored type code into its list position: code 5 is item 4. An unknown code gives -1,
// which selects nothing.
int ArrowItemOfType(int code)
{
    // Code 0 shares the last item with code 6, so it comes back as 6 once the page stores its
    // values.
    if (code == 0)
        return 11;
    for (int item = 0; item < int(kArrowCodes.size()); ++item)
        if (kArrowCodes[size_t(item)] == code)
            return item;
    return -1;
}

// The reverse lookup; an index outside the list, such as -1 for no selection, gives -1.
int ArrowTypeOfItem(int item)
{
    return item >= 0 && item < int(kArrowCodes.size()) ? kArrowCodes[size_t(item)] : -1;
}

void RefreshDimensionPreview() { ApplyOptionsToRunningCommand(); }

// --- CDimStylePage -----------------------------------------------------------

CDimStylePage::CDimStylePage(
    UINT templateId, int ribbonButton, int pickButton, WORD pickCommand, WORD closeCommand)
    : CDialog(templateId)
    , m_ribbonButton(ribbonButton)
    , m_pickButton(pickButton)
    , m_pickCommand(pickCommand)
    , m_closeCommand(closeCommand)
{
    // The pick command goes to the frame, not to the ribbon, and is posted so that the click
    // handler finishes first.
    OnClicked(m_pickButton, [this] { GetFrameContext().PostCommand(m_pickCommand, 0); });
}

// A page that is already open is brought to the front instead of being created again, so values
// being edited stay in place.
BOOL CDimStylePage::Open(CWnd* ribbon)
{
    if (GetSafeHwnd()) {
        ShowWindow(SW_SHOW);
        if (QWidget* widget = GetWidget()) {
            widget->raise();
            widget->activateWindow();
        }
        return TRUE;
    }
    // Set before Create because OnInitDialog uses the ribbon to find the page's position.
    m_pParentWnd = ribbon;
    return Create(m_nIDHelp, ribbon);
}

// This is the common end of OK, Cancel and the ribbon's own closing. The values are stored from
// the members, not from the controls, so edits not yet exchanged are left out unless the caller
// ran UpdateData first.
BOOL CDimStylePage::DestroyWindow()
{
    // A second call ends here and stores nothing.
    if (!GetSafeHwnd())
        return FALSE;
    // Kept in a local so that the ribbon can still be reached after the base has destroyed the
    // window.
    CWnd* ribbon = m_pParentWnd;
    StoreValues();
    const BOOL destroyed = CDialog::DestroyWindow();
    // Posted, not sent: the ribbon answers by deleting this page object, which must not happen
    // while this method is still running.
    if (ribbon && ribbon->GetSafeHwnd())
        ribbon->PostMessage(WM_COMMAND, m_closeCommand, 0);
    return destroyed;
}

// Lets the ribbon take the values of an open page without closing it. Without a window there are
// no controls to read, and the members may be out of date.
void CDimStylePage::ReadPage()
{
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    StoreValues();
}

BOOL CDimStylePage::OnInitDialog()
{
    // Under the ribbon button, one pixel below the ribbon, kept on the
    // ribbon's screen by whole page widths (a window manager may treat the
    // move as a hint only).
    CRect client;
    // The client width decides the horizontal steps, while the move below uses the full window
    // size.
    GetClientRect(&client);
    int x = 0;
    int y = 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (m_pParentWnd) {
        CRect ribbon;
        m_pParentWnd->GetWindowRect(&ribbon);
        y = ribbon.bottom + 1;
        x = ribbon.left;
        // The page lines up with its own ribbon button, or with the ribbon's left edge if that
        // button is missing.
        if (CWnd* button = m_pParentWnd->GetDlgItem(m_ribbonButton)) {
            CRect rect;
            button->GetWindowRect(&rect);
            x = rect.left;
        }
        // The ribbon may be on a second monitor, so its screen replaces the primary one when it is
        // known.
        if (QWidget* widget = m_pParentWnd->GetWidget(); widget && widget->screen())
            screen = widget->screen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, 1919 on a screen 1920 wide from 0, while
        // PlaceStylePageX expects the edge just past it.
        x = PlaceStylePageX(x, client.Width(), area.left(), area.right() + 1);
    }
    CRect window;
    GetWindowRect(&window);
    MoveWindow(x, y, window.Width(), window.Height());
    // Derived pages fill their lists before they call this method, so the items exist when the
    // members are shown. The window is made visible last, already in its place.
    const BOOL result = CDialog::OnInitDialog();
    ShowWindow(SW_SHOW);
    if (QWidget* widget = GetWidget())
        widget->raise();
    return result;
}

// The exchange has to precede DestroyWindow, which stores the members. The page is modeless, so it
// is destroyed here and no modal loop is ended.
void CDimStylePage::OnOK()
{
    UpdateData(TRUE);
    DestroyWindow();
}

// Cancel does not bring back the earlier settings: DestroyWindow stores the members as they were
// last exchanged or set by a handler.
void CDimStylePage::OnCancel() { DestroyWindow(); }

// The base has no pictures; 0 makes OnDrawItem leave the item's background empty, and in
// ButtonBitmap below it leaves the button undrawn.
int CDimStylePage::ItemBitmap(int, int) const { return 0; }

int CDimStylePage::ButtonBitmap(int, BOOL) const { return 0; }

void CDimStylePage::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) { mis->itemHeight = kItemHeight; }

// Handles three cases in turn: the page's pick button, combo box items and picture buttons. The
// pick button is tested first because its picture is the same on the five pages and does not come
// from ButtonBitmap.
void CDimStylePage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    if (id == m_pickButton) {
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        DrawButtonPicture(dc, kPickBitmap, rect.left + (rect.Width() - 24) / 2,
            rect.top + (rect.Height() - 22) / 2, 24, 22);
        Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom,
            dis->itemState, 2);
        return;
    }
    if (dis->CtlType == ODT_COMBOBOX) {
        dc->FillSolidRect(&rect, RGB(255, 255, 255));
        // Item -1 is the selection field of a box with nothing chosen; it gets the white
        // background and no picture.
        if (dis->itemID == UINT(-1))
            return;
        // The item data is the item number set by the fill methods. In a field 24 high the picture
        // starts 12 - 8 = 4 pixels down.
        if (const int bitmap = ItemBitmap(id, int(dis->itemData)))
            DrawPlainPicture(dc, bitmap, rect.left, rect.top + rect.Height() / 2 - 8, 60, 17);
        // Inverting after the picture is drawn marks the selection on picture and background
        // alike.
        if (dis->itemState & ODS_SELECTED)
            dc->InvertRect(&rect);
        return;
    }
    const int bitmap = ButtonBitmap(id, (dis->itemState & ODS_DISABLED) != 0);
    if (!bitmap)
        return;
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    DrawButtonPicture(dc, bitmap, rect.left + (rect.Width() - 40) / 2,
        rect.top + (rect.Height() - 20) / 2, 40, 20);
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&rect);
}

// Gives the size edits one common form: a length from 0 to the maximum, with feet and inches
// allowed. The change flag is passed on by address, so the exchange can read and alter it.
void CDimStylePage::ExchangeSize(
    CDataExchange* dx, int control, double maximum, double& value, int& changed)
{
    const NumericField field { control, 0.0, maximum, kNoWrap, kLengthPrecision, kEditFeetInches };
    ExchangeNumericField(dx, field, value, &changed);
}

// Adds empty strings, since the pictures are drawn by OnDrawItem, and gives each item its number
// as data for ItemBitmap. The count must agree with the pictures ItemBitmap knows for the same
// command.
void CDimStylePage::FillPictureList(int control, int count)
{
    CComboBox* combo = ComboOf(this, control);
    if (!combo)
        return;
    // Index -1 sets the height of the selection field and index 0 that of the items in the dropped
    // list.
    combo->SetItemHeight(-1, 24);
    combo->SetItemHeight(0, kItemHeight);
    combo->ResetContent();
    for (int item = 0; item < count; ++item)
        combo->SetItemData(combo->AddString(""), std::uintptr_t(item));
}

// The position in the array is what the page stores as the setting, so reordering the texts would
// change the meaning of saved values.
void CDimStylePage::FillTextList(int control, const char* const* texts, int count)
{
    CComboBox* combo = ComboOf(this, control);
    if (!combo)
        return;
    combo->SetItemHeight(-1, 24);
    combo->SetItemHeight(0, kItemHeight);
    combo->ResetContent();
    for (int item = 0; item < count; ++item)
        combo->SetItemData(combo->AddString(texts[item]), std::uintptr_t(item));
}

void CDimStylePage::EnableItem(int control, BOOL enable)
{
    if (CWnd* item = GetDlgItem(control))
        item->EnableWindow(enable);
}

// --- the settings of each kind --------------------------------------------------

namespace {

using namespace dim_commands;

using IntGet = int (CAppContext::*)() const;
using IntSet = void (CAppContext::*)(int);
using TextGet = CString (CAppContext::*)() const;
using TextSet = void (CAppContext::*)(CString);
using ListGet = CString* (CAppContext::*)();

// The text keys of a kind; a null key is a setting the kind does not have.
struct TextGroup {
    // The linear group holds 0 here because it is found through IsLinearSet and not by comparing
    // commands.
    WORD command;
    // A null key must go with a null getter and setter: reset and save test the key, while
    // StoreKindValues tests the setter.
    const char* format;
    const char* precision;
    const char* location;
    const char* orientation;
    IntGet getFormat;
    IntSet setFormat;
    IntGet getPrecision;
    IntSet setPrecision;
    IntGet getLocation;
    IntSet setLocation;
    IntGet getOrientation;
    IntSet setOrientation;
};

// K is pasted into the accessor names and also made into the profile keys: Ar gives
// GetDimArTextFormat and "DimArTextFormat". Renaming an accessor's infix would therefore change
// the key and lose saved values.
#define DIM_TEXT_GROUP(cmd, K)                                                                 \
    TextGroup                                                                                  \
    {                                                                                          \
        cmd, "Dim" #K "TextFormat", "Dim" #K "TextPrecision", "Dim" #K "TextLocation",         \
            "Dim" #K "TextOrientation", &CAppContext::GetDim##K##TextFormat,                   \
            &CAppContext::SetDim##K##TextFormat, &CAppContext::GetDim##K##TextPrecision,       \
            &CAppContext::SetDim##K##TextPrecision, &CAppContext::GetDim##K##TextLocation,     \
            &CAppContext::SetDim##K##TextLocation, &CAppContext::GetDim##K##TextOrientation,   \
            &CAppContext::SetDim##K##TextOrientation                                           \
    }

const TextGroup kLinearText { 0, "DimTextFormat", "DimTextPrecision", "DimTextLocation",
    "DimTextOrientation", &CAppContext::GetDimTextFormat, &CAppContext::SetDimTextFormat,
    &CAppContext::GetDimTextPrecision, &CAppContext::SetDimTextPrecision,
    &CAppContext::GetDimTextLocation, &CAppContext::SetDimTextLocation,
    &CAppContext::GetDimTextOrientation, &CAppContext::SetDimTextOrientation };

// Kinds with the full set use the macro. Coordinates and radius progressive have no location, and
// Pullout has neither format nor precision. Balloon has no entry, so its lookup gives null.
const std::array<TextGroup, 9> kTextGroups = {
    DIM_TEXT_GROUP(kAngular, A),
    DIM_TEXT_GROUP(kArcLength, Ar),
    DIM_TEXT_GROUP(kChamfer, Ch),
    DIM_TEXT_GROUP(kDiameter, Di),
    DIM_TEXT_GROUP(kRadius, Ra),
    TextGroup { kCoordinates, "DimCoTextFormat", "DimCoTextPrecision", nullptr,
        "DimCoTextOrientation", &CAppContext::GetDimCoTextFormat,
        &CAppContext::SetDimCoTextFormat, &CAppContext::GetDimCoTextPrecision,
        &CAppContext::SetDimCoTextPrecision, nullptr, nullptr,
        &CAppContext::GetDimCoTextOrientation, &CAppContext::SetDimCoTextOrientation },
    DIM_TEXT_GROUP(kProgressive, Pr),
    TextGroup { kRadiusProgressive, "DimRpTextFormat", "DimRpTextPrecision", nullptr,
        "DimRpTextOrientation", &CAppContext::GetDimRpTextFormat,
        &CAppContext::SetDimRpTextFormat, &CAppContext::GetDimRpTextPrecision,
        &CAppContext::SetDimRpTextPrecision, nullptr, nullptr,
        &CAppContext::GetDimRpTextOrientation, &CAppContext::SetDimRpTextOrientation },
    TextGroup { kPullout, nullptr, nullptr, "DimPuTextLocation", "DimPuTextOrientation", nullptr,
        nullptr, nullptr, nullptr, &CAppContext::GetDimPuTextLocation,
        &CAppContext::SetDimPuTextLocation, &CAppContext::GetDimPuTextOrientation,
        &CAppContext::SetDimPuTextOrientation },
};
#undef DIM_TEXT_GROUP

// These four commands share one set of text settings, so a change made for one shows in the other
// three.
bool IsLinearSet(WORD command)
{
    return command == kLinear || command == kDistanceOnly || command == kBaseline
        || command == kExtended;
}

// The text keys of a command; null for a command with none.
const TextGroup* TextGroupOf(WORD command)
{
    // Tested before the table, which has no entries for the linear commands.
    if (IsLinearSet(command))
        return &kLinearText;
    for (const TextGroup& group : kTextGroups)
        if (group.command == command)
            return &group;
    return nullptr;
}

// The prefix, suffix and tolerance keys of a kind (the stem carries the
// kind's infix).
struct AffixGroup {
    WORD command;
    // These infixes differ in letter case from those of the text groups: arc length is AR here and
    // Ar there, so the two cannot be exchanged.
    const char* infix;
    // Returns the settings' own array, and the prefix page edits it in place. The page uses
    // entries 0 to 5, so the array must hold at least six.
    ListGet prefixes;
    ListGet suffixes;
    IntGet getPreIndex;
    IntSet setPreIndex;
    IntGet getSufIndex;
    IntSet setSufIndex;
    IntGet getTolerType;
    IntSet setTolerType;
    TextGet getToler1;
    TextSet setToler1;
    TextGet getToler2U;
    TextSet setToler2U;
    TextGet getToler2D;
    TextSet setToler2D;
};

// The accessors of the prefix index are passed in separately because those of the coordinates,
// GetDimCoordPrefixIndex and its setter, do not follow the pattern of the rest.
#define DIM_AFFIX_GROUP(cmd, K, PRE_GET, PRE_SET)                                              \
    AffixGroup                                                                                 \
    {                                                                                          \
        cmd, #K, &CAppContext::GetDim##K##PrefixList, &CAppContext::GetDim##K##SuffixList,     \
            &CAppContext::PRE_GET, &CAppContext::PRE_SET, &CAppContext::GetDim##K##SufIndex,   \
            &CAppContext::SetDim##K##SufIndex, &CAppContext::GetDim##K##TolerType,             \
            &CAppContext::SetDim##K##TolerType, &CAppContext::GetDim##K##Toler1,               \
            &CAppContext::SetDim##K##Toler1, &CAppContext::GetDim##K##Toler2U,                 \
            &CAppContext::SetDim##K##Toler2U, &CAppContext::GetDim##K##Toler2D,                \
            &CAppContext::SetDim##K##Toler2D                                                   \
    }

// With an empty infix the keys become plain ones such as "DimPreIndex".
const AffixGroup kLinearAffix { 0, "", &CAppContext::GetDimPrefixList,
    &CAppContext::GetDimSuffixList, &CAppContext::GetDimPreIndex, &CAppContext::SetDimPreIndex,
    &CAppContext::GetDimSufIndex, &CAppContext::SetDimSufIndex, &CAppContext::GetDimTolerType,
    &CAppContext::SetDimTolerType, &CAppContext::GetDimToler1, &CAppContext::SetDimToler1,
    &CAppContext::GetDimToler2U, &CAppContext::SetDimToler2U, &CAppContext::GetDimToler2D,
    &CAppContext::SetDimToler2D };

const std::array<AffixGroup, 8> kAffixGroups = {
    DIM_AFFIX_GROUP(kAngular, A, GetDimAPreIndex, SetDimAPreIndex),
    DIM_AFFIX_GROUP(kDiameter, D, GetDimDPreIndex, SetDimDPreIndex),
    DIM_AFFIX_GROUP(kRadius, R, GetDimRPreIndex, SetDimRPreIndex),
    DIM_AFFIX_GROUP(kArcLength, AR, GetDimARPreIndex, SetDimARPreIndex),
    DIM_AFFIX_GROUP(kChamfer, CH, GetDimCHPreIndex, SetDimCHPreIndex),
    DIM_AFFIX_GROUP(kCoordinates, CO, GetDimCoordPrefixIndex, SetDimCoordPrefixIndex),
    DIM_AFFIX_GROUP(kRadiusProgressive, RP, GetDimRPPreIndex, SetDimRPPreIndex),
    DIM_AFFIX_GROUP(kProgressive, PR, GetDimPRPreIndex, SetDimPRPreIndex),
};
#undef DIM_AFFIX_GROUP

// Commands without an entry, among them the four linear ones, get the linear group. Callers
// compare the address with kLinearAffix to see whether the shared settings apply, so the result
// must stay a reference and not become a copy.
const AffixGroup& AffixGroupOf(WORD command)
{
    for (const AffixGroup& group : kAffixGroups)
        if (group.command == command)
            return group;
    return kLinearAffix;
}

// For a diameter, "PreIndex" becomes "DimDPreIndex".
CString AffixKey(const AffixGroup& group, const char* what)
{
    return CString("Dim") + group.infix + what;
}

// Appends the entry number, so entry 3 of the diameter prefixes is "DimDPrefix3".
CString AffixEntryKey(const AffixGroup& group, const char* what, int entry)
{
    char number[8];
    std::snprintf(number, sizeof number, "%d", entry);
    return AffixKey(group, what) + number;
}

} // namespace

// --- CDimLineArrowDlg ------------------------------------------------------------

CDimLineArrowDlg::CDimLineArrowDlg()
    : CDimStylePage(4109, 6756, 6768, 10591, 10173)
{
    const CAppContext& app = GetAppContext();
    m_nPosition = app.GetDimLinePosition();
    m_dArrowSize = app.GetDimArrowSize();
    // The settings hold a type code, while the page works with the list position; StoreValues
    // converts back.
    m_nArrowItem = ArrowItemOfType(app.GetDimArrowType());
    m_dLineOffset = app.GetDimLineOffset();
    OnNotification(kArrowSizeEdit, EN_CHANGE, [this] { m_bSizeChanged = 1; });
    OnNotification(kOffsetEdit, EN_CHANGE, [this] { m_bOffsetChanged = 1; });
    // Button 6767 reloads the saved defaults and 6815 saves the current values as defaults.
    OnClicked(6767, [this] { OnReset(); });
    OnClicked(6815, [this] { OnSave(); });
}

// For other commands the shared line position is left alone by reset, save and store alike.
BOOL CDimLineArrowDlg::KeepsPosition() const
{
    return m_nCommand == kLinear || m_nCommand == kBaseline || m_nCommand == kExtended;
}

// The spacing of stacked lines matters to the baseline command alone; it also has the only enabled
// offset edit.
BOOL CDimLineArrowDlg::KeepsOffset() const { return m_nCommand == kBaseline; }

BOOL CDimLineArrowDlg::OnInitDialog()
{
    if (m_nCommand != kBaseline)
        EnableItem(kOffsetEdit, FALSE);
    switch (m_nCommand) {
    case kAngular:
    case kArcLength:
    case kChamfer:
    case kDiameter:
    case kRadius:
    case kProgressive:
    case kRadiusProgressive:
    case kPullout:
    case kBalloon:
        // An emptied list makes the exchange read -1 into m_nPosition. KeepsPosition is false for
        // the commands listed here, so that value does not reach the settings.
        if (CComboBox* combo = ComboOf(this, kPositionList))
            combo->ResetContent();
        EnableItem(kPositionList, FALSE);
        break;
    default:
        FillPictureList(kPositionList, 2);
        break;
    }
    // The lists must be filled before the base call, because an index can only be selected among
    // existing items.
    FillPictureList(kArrowList, int(kArrowCodes.size()));
    return CDimStylePage::OnInitDialog();
}

void CDimLineArrowDlg::DoDataExchange(CDataExchange* dx)
{
    {
        // The guard covers the two numeric fields and ends before the list indices are exchanged.
        DataExchangeGuard guard;
        ExchangeSize(dx, kArrowSizeEdit, kLargest, m_dArrowSize, m_bSizeChanged);
        ExchangeSize(dx, kOffsetEdit, 50.0, m_dLineOffset, m_bOffsetChanged);
    }
    DDX_CBIndex(dx, kPositionList, m_nPosition);
    DDX_CBIndex(dx, kArrowList, m_nArrowItem);
}

// Items without a picture give 0, and the range test keeps -1 from indexing the array.
int CDimLineArrowDlg::ItemBitmap(int control, int item) const
{
    if (control == kPositionList)
        return item == 0 ? 5082 : item == 1 ? 5083 : 0;
    if (control == kArrowList && item >= 0 && item < int(kArrowItemBitmaps.size()))
        return kArrowItemBitmaps[size_t(item)];
    return 0;
}

// Each default is set before its profile entry is read, so a missing entry leaves a usable value.
// The settings themselves change later, in StoreValues.
void CDimLineArrowDlg::OnReset()
{
    m_dArrowSize = 1.0;
    // Without a saved type, code 5 is used, which is list item 4.
    m_nArrowItem = ArrowItemOfType(ReadInt("DimArrowType", 5));
    ReadReal("DimArrowSize", m_dArrowSize);
    if (KeepsPosition())
        m_nPosition = ReadInt("DimLinePosition", 0);
    // Commands other than baseline show 2.0 in the disabled edit, but the value is not stored for
    // them.
    m_dLineOffset = 2.0;
    if (KeepsOffset())
        ReadReal("DimLineOffset", m_dLineOffset);
    UpdateData(FALSE);
}

void CDimLineArrowDlg::OnSave()
{
    UpdateData(TRUE);
    // Saves the type code and not the list position, so the order of the list can change without
    // spoiling saved defaults.
    WriteProfileInt(kSection, "DimArrowType", ArrowTypeOfItem(m_nArrowItem));
    WriteReal("DimArrowSize", m_dArrowSize);
    if (KeepsPosition())
        WriteProfileInt(kSection, "DimLinePosition", m_nPosition);
    if (KeepsOffset())
        WriteReal("DimLineOffset", m_dLineOffset);
}

// The arrow size and type are common to the dimension commands, while position and offset are
// written just for the commands that use them.
void CDimLineArrowDlg::StoreValues()
{
    CAppContext& app = GetAppContext();
    if (KeepsPosition())
        app.SetDimLinePosition(m_nPosition);
    app.SetDimArrowSize(m_dArrowSize);
    app.SetDimArrowType(ArrowTypeOfItem(m_nArrowItem));
    if (KeepsOffset())
        app.SetDimLineOffset(m_dLineOffset);
}

// --- CDimExtLineDlg --------------------------------------------------------------

CDimExtLineDlg::CDimExtLineDlg()
    : CDimStylePage(4110, 6757, 6780, 10592, 10174)
{
    const CAppContext& app = GetAppContext();
    m_dGap = app.GetDimExtGap();
    m_dLength = app.GetDimExtLength();
    m_dOvershoot = app.GetDimExtOvershoot();
    m_nExtType = app.GetDimExtType();
    OnNotification(kGapEdit, EN_CHANGE, [this] { m_bGapChanged = 1; });
    OnNotification(kLengthEdit, EN_CHANGE, [this] { m_bLengthChanged = 1; });
    OnNotification(kOvershootEdit, EN_CHANGE, [this] { m_bOvershootChanged = 1; });
    // The preview is refreshed when an edit loses the focus, not at each keystroke, so half-typed
    // numbers do not drive it.
    for (int edit : { kOvershootEdit, kLengthEdit, kGapEdit })
        OnNotification(edit, EN_KILLFOCUS, [] { RefreshDimensionPreview(); });
    OnClicked(kFixedRadio, [this] {
        // Type 2 is the fixed length and type 1 the variable one, which uses the gap. The member
        // is set first because SelectExtLineMode changes controls only.
        m_nExtType = 2;
        SelectExtLineMode(kFixedRadio);
    });
    OnClicked(kVariableRadio, [this] {
        m_nExtType = 1;
        SelectExtLineMode(kVariableRadio);
    });
    OnClicked(6779, [this] { OnReset(); });
    OnClicked(6814, [this] { OnSave(); });
}

// Makes the controls match the mode: a fixed line has its length open for editing, a variable one
// its gap, together with the matching picture. Ids other than the two radios are ignored.
void CDimExtLineDlg::SelectExtLineMode(int radio)
{
    if (radio != kFixedRadio && radio != kVariableRadio)
        return;
    const BOOL fixed = radio == kFixedRadio;
    CheckRadioButton(kFixedRadio, kVariableRadio, radio);
    EnableItem(kLengthEdit, fixed);
    EnableItem(kLengthPicture, fixed);
    EnableItem(kGapEdit, !fixed);
    EnableItem(kGapPicture, !fixed);
    for (int label : { kLengthLabel, kGapLabel })
        if (CWnd* item = GetDlgItem(label)) {
            // The labels are not enabled or disabled, just repainted at once and without erasing
            // the background.
            item->Invalidate(FALSE);
            item->UpdateWindow();
        }
}

// A type other than 1 or 2 leaves the radios and fields as they are.
void CDimExtLineDlg::SelectByType()
{
    if (m_nExtType == 1)
        SelectExtLineMode(kVariableRadio);
    else if (m_nExtType == 2)
        SelectExtLineMode(kFixedRadio);
}

BOOL CDimExtLineDlg::OnInitDialog()
{
    SelectByType();
    // Coordinates keep the overshoot value but do not let it be edited here.
    if (m_nCommand == kCoordinates)
        EnableItem(kOvershootEdit, FALSE);
    return CDimStylePage::OnInitDialog();
}

void CDimExtLineDlg::DoDataExchange(CDataExchange* dx)
{
    // Unlike on the arrow page the guard spans the whole method, since the three fields are
    // numeric.
    DataExchangeGuard guard;
    ExchangeSize(dx, kGapEdit, kLargest, m_dGap, m_bGapChanged);
    ExchangeSize(dx, kLengthEdit, kLargest, m_dLength, m_bLengthChanged);
    ExchangeSize(dx, kOvershootEdit, kLargest, m_dOvershoot, m_bOvershootChanged);
}

// Here the disabled picture has the lower id, the opposite of the ribbon's page buttons and of the
// tolerance pictures.
int CDimExtLineDlg::ButtonBitmap(int control, BOOL disabled) const
{
    switch (control) {
    case kOvershootPicture:
        return disabled ? 5088 : 5089;
    case kLengthPicture:
        return disabled ? 5084 : 5085;
    case kGapPicture:
        return disabled ? 5086 : 5087;
    default:
        return 0;
    }
}

void CDimExtLineDlg::OnReset()
{
    m_dGap = 1.0;
    m_dLength = 2.0;
    m_dOvershoot = 0.5;
    // Without a saved type the variable one is taken.
    m_nExtType = ReadInt("DimExtType", 1);
    ReadReal("DimExtOverShoot", m_dOvershoot);
    // Only the value belonging to the type is read, as OnSave writes only that one; the other goes
    // back to its default. A saved gap of 3 with type 1 gives gap 3.0 and length 2.0.
    if (m_nExtType == 1)
        ReadReal("DimExtGap", m_dGap);
    else
        ReadReal("DimExtLength", m_dLength);
    UpdateData(FALSE);
    // The type has no exchange in DoDataExchange, so the radios and enabled fields are brought in
    // line separately.
    SelectByType();
    RefreshDimensionPreview();
}

void CDimExtLineDlg::OnSave()
{
    UpdateData(TRUE);
    WriteProfileInt(kSection, "DimExtType", m_nExtType);
    WriteReal("DimExtOverShoot", m_dOvershoot);
    // Must branch the same way as OnReset, or a reset would look for a value that was not saved.
    if (m_nExtType == 1)
        WriteReal("DimExtGap", m_dGap);
    else
        WriteReal("DimExtLength", m_dLength);
}

// The gap and the length are both stored whatever the type, so switching the mode later finds the
// other value again.
void CDimExtLineDlg::StoreValues()
{
    CAppContext& app = GetAppContext();
    app.SetDimExtGap(m_dGap);
    app.SetDimExtLength(m_dLength);
    app.SetDimExtOvershoot(m_dOvershoot);
    app.SetDimExtType(m_nExtType);
}

// --- CDimTextDlg -----------------------------------------------------------------

CDimTextDlg::CDimTextDlg()
    : CDimStylePage(4111, 6758, 6787, 10593, 10176)
{
    const CAppContext& app = GetAppContext();
    // These are the linear settings. They stay in use for the linear commands, and OnInitDialog
    // replaces them for a kind with its own.
    m_nFormat = app.GetDimTextFormat();
    m_nLocation = app.GetDimTextLocation();
    m_nOrientation = app.GetDimTextOrientation();
    // Precisions run from -7 to 15 and list items from 0 to 22, hence the shift by 7: precision 3
    // is item 10, shown as .001.
    m_nPrecisionItem = app.GetDimTextPrecision() + 7;
    m_dTextSize = app.GetDimTextSize();
    OnNotification(kTextSizeEdit, EN_CHANGE, [this] { m_bSizeChanged = 1; });
    OnNotification(kTextSizeEdit, EN_KILLFOCUS, [] { RefreshDimensionPreview(); });
    for (int list : { kFormatList, kPrecisionList, kLocationList, kOrientationList })
        OnNotification(list, CBN_KILLFOCUS, [] { RefreshDimensionPreview(); });
    OnClicked(6786, [this] { OnReset(); });
    OnClicked(6813, [this] { OnSave(); });
}

// Turns the list item back into a precision. The angular list starts at precision 0, so its item
// is used unchanged; elsewhere item 10 gives 10 - 7 = 3.
int CDimTextDlg::Precision() const
{
    return m_nCommand == kAngular ? m_nPrecisionItem : m_nPrecisionItem - 7;
}

BOOL CDimTextDlg::OnInitDialog()
{
    const CAppContext& app = GetAppContext();
    const TextGroup* group = TextGroupOf(m_nCommand);
    // True for a kind with its own settings. The linear commands keep what the constructor loaded.
    const bool own = group && group != &kLinearText;

    // Format.
    if (m_nCommand == kPullout) {
        EnableItem(kFormatList, FALSE);
    } else if (m_nCommand == kAngular) {
        m_nFormat = app.GetDimATextFormat();
        static const char* const angles[] = { "45.0\u00B0", "50.0g", "0.393rad", "45\u00B00'0\"" };
        FillTextList(kFormatList, angles, 4);
    } else if (group) {
        if (own)
            m_nFormat = (app.*group->getFormat)();
        // The samples follow the user's dash settings: with both set, the last one reads
        // 1'-6-3/4", and with neither, 1' 6 3/4". They are built when the page opens and do not
        // follow a later change.
        const BOOL dashFraction = app.GetDashBeforeFraction();
        const BOOL dashFeet = app.GetDashAfterFeet();
        const CString fraction = dashFraction ? "-" : " ";
        const CString feet = dashFeet ? "-" : " ";
        const CString items[] = { "1.500", "1" + fraction + "1/2", "1'" + feet + "6.75\"",
            "1'" + feet + "6" + fraction + "3/4\"" };
        // The pointers lead into the strings of items, which therefore has to live until
        // FillTextList returns.
        const char* texts[] = { items[0].GetString(), items[1].GetString(), items[2].GetString(),
            items[3].GetString() };
        FillTextList(kFormatList, texts, 4);
    }

    // Precision.
    if (m_nCommand == kPullout) {
        EnableItem(kPrecisionList, FALSE);
    } else if (m_nCommand == kAngular) {
        // Angles have 16 precisions from 0 to 15 and no shift, matching the special case in
        // Precision.
        m_nPrecisionItem = app.GetDimATextPrecision();
        static const char* const angular[] = { "1", ".1", ".01", ".001", ".0001", "+5", "+6", "+7",
            "+8", "+9", "+10", "+11", "+12", "+13", "+14", "+15" };
        FillTextList(kPrecisionList, angular, 16);
    } else if (group) {
        if (own)
            m_nPrecisionItem = (app.*group->getPrecision)() + 7;
        static const char* const precisions[] = { "-7", "-6", "-5", "10000", "1000", "100", "10",
            "1", ".1", ".01", ".001", ".0001", "+5", "+6", "+7", "+8", "+9", "+10", "+11", "+12",
            "+13", "+14", "+15" };
        // The 23 items stand for precisions -7 to 15. The texts must keep that order, since the
        // position is the value.
        FillTextList(kPrecisionList, precisions, 23);
    }

    // Location.
    if (m_nCommand == kCoordinates || m_nCommand == kRadiusProgressive) {
        // These two kinds have no location getter in their groups, so the list stays unfilled.
        EnableItem(kLocationList, FALSE);
    } else if (group && group->getLocation) {
        if (own)
            m_nLocation = (app.*group->getLocation)();
        // Linear commands offer nine places, angular, arc length and progressive two, and the
        // remaining kinds three. ItemBitmap uses the same division and must change with it.
        int items = 3;
        if (IsLinearSet(m_nCommand))
            items = 9;
        else if (m_nCommand == kAngular || m_nCommand == kArcLength || m_nCommand == kProgressive)
            items = 2;
        FillPictureList(kLocationList, items);
    }

    // Orientation.
    if (group) {
        // The getter is called without a null test because every text group has an orientation; a
        // new kind without one would need a check.
        if (own)
            m_nOrientation = (app.*group->getOrientation)();
        // The stored number depends on the kind: Horizontal is 1 in the list of two and 2 in the
        // list of four. An orientation therefore cannot be copied from one kind to another
        // unchanged.
        if (m_nCommand == kAngular || m_nCommand == kArcLength || m_nCommand == kProgressive
            || m_nCommand == kRadiusProgressive) {
            static const char* const two[] = { "Normal", "Horizontal" };
            FillTextList(kOrientationList, two, 2);
        } else {
            static const char* const four[] = { "Normal", "Perp", "Horizontal", "Vertical" };
            FillTextList(kOrientationList, four, 4);
        }
    }
    return CDimStylePage::OnInitDialog();
}

int CDimTextDlg::ItemBitmap(int control, int item) const
{
    if (control != kLocationList || item < 0)
        return 0;
    if (IsLinearSet(m_nCommand))
        return item < 9 ? 5090 + item : 0;
    // The list of two starts at 5091, so its item 0 shows the picture that the linear list has as
    // item 1.
    if (m_nCommand == kAngular || m_nCommand == kArcLength || m_nCommand == kProgressive)
        return item < 2 ? 5091 + item : 0;
    if (m_nCommand == kPullout)
        return item < 3 ? 5111 + item : 0;
    return item < 3 ? 5090 + item : 0;
}

void CDimTextDlg::DoDataExchange(CDataExchange* dx)
{
    {
        DataExchangeGuard guard;
        ExchangeSize(dx, kTextSizeEdit, kLargest, m_dTextSize, m_bSizeChanged);
    }
    // For Pullout the format and precision lists are empty and read as -1. Its group has no
    // setters for them, so those values are not stored.
    DDX_CBIndex(dx, kFormatList, m_nFormat);
    DDX_CBIndex(dx, kLocationList, m_nLocation);
    DDX_CBIndex(dx, kOrientationList, m_nOrientation);
    DDX_CBIndex(dx, kPrecisionList, m_nPrecisionItem);
}

void CDimTextDlg::OnReset()
{
    // Settings the kind lacks have a null key and are passed over, and a command without a group
    // resets just the text size.
    if (const TextGroup* group = TextGroupOf(m_nCommand)) {
        if (group->format)
            m_nFormat = ReadInt(group->format, 0);
        if (group->location)
            m_nLocation = ReadInt(group->location, 0);
        if (group->orientation)
            m_nOrientation = ReadInt(group->orientation, 0);
        // The profile holds the precision itself, so the shift is applied after reading. The
        // default is 1 for angles and 3, item 10, for the rest.
        if (group->precision)
            m_nPrecisionItem = m_nCommand == kAngular ? ReadInt(group->precision, 1)
                                                      : ReadInt(group->precision, 3) + 7;
    }
    // The text size is one value for all commands, and becomes 0 if the profile has none.
    m_dTextSize = 0.0;
    ReadReal("DimTextSize", m_dTextSize);
    UpdateData(FALSE);
    RefreshDimensionPreview();
}

void CDimTextDlg::OnSave()
{
    UpdateData(TRUE);
    if (const TextGroup* group = TextGroupOf(m_nCommand)) {
        if (group->format)
            WriteProfileInt(kSection, group->format, m_nFormat);
        if (group->location)
            WriteProfileInt(kSection, group->location, m_nLocation);
        if (group->orientation)
            WriteProfileInt(kSection, group->orientation, m_nOrientation);
        // Writes Precision() and not the list item, to match what OnReset reads.
        if (group->precision)
            WriteProfileInt(kSection, group->precision, Precision());
    }
    WriteReal("DimTextSize", m_dTextSize);
}

// Writes through the group's setters, skipping null ones. For a command without a text group, such
// as Balloon, nothing is written.
void CDimTextDlg::StoreKindValues() const
{
    const TextGroup* group = TextGroupOf(m_nCommand);
    if (!group)
        return;
    CAppContext& app = GetAppContext();
    if (group->setFormat)
        (app.*group->setFormat)(m_nFormat);
    if (group->setLocation)
        (app.*group->setLocation)(m_nLocation);
    if (group->setOrientation)
        (app.*group->setOrientation)(m_nOrientation);
    if (group->setPrecision)
        (app.*group->setPrecision)(Precision());
}

// The text size is stored even when the command has no group, because it is not kept per kind.
void CDimTextDlg::StoreValues()
{
    StoreKindValues();
    GetAppContext().SetDimTextSize(m_dTextSize);
}

// --- CDimPrefixSuffixDlg ---------------------------------------------------------

CDimPrefixSuffixDlg::CDimPrefixSuffixDlg()
    : CDimStylePage(4112, 6759, 6791, 10594, 10175)
{
    const CAppContext& app = GetAppContext();
    m_nPrefixIndex = app.GetDimPreIndex();
    m_nSuffixIndex = app.GetDimSufIndex();
    // The choice is taken from the box before the refresh, so the member already holds the new
    // entry at that point.
    OnNotification(kPrefixBox, CBN_SELENDOK, [this] {
        if (CComboBox* combo = ComboOf(this, kPrefixBox))
            m_nPrefixIndex = combo->GetCurSel();
        RefreshDimensionPreview();
    });
    OnNotification(kSuffixBox, CBN_SELENDOK, [this] {
        if (CComboBox* combo = ComboOf(this, kSuffixBox))
            m_nSuffixIndex = combo->GetCurSel();
        RefreshDimensionPreview();
    });
    // A typed text enters the list when the box loses the focus, by way of CommitListText.
    OnNotification(kPrefixBox, CBN_KILLFOCUS, [this] { CommitListText(kPrefixBox); });
    OnNotification(kSuffixBox, CBN_KILLFOCUS, [this] { CommitListText(kSuffixBox); });
    OnClicked(kPrefixReset, [this] { OnReset(); });
    OnClicked(6812, [this] { OnSave(); });
}

// Lists have six entries, which is also the limit in commit, reset and save. An index of -1 leaves
// the box without a selection.
void CDimPrefixSuffixDlg::FillBox(int control, CString* list, int chosen)
{
    CComboBox* combo = ComboOf(this, control);
    if (!combo || !list)
        return;
    combo->ResetContent();
    for (int i = 0; i < 6; ++i)
        combo->AddString(list[i]);
    combo->SetCurSel(chosen);
}

BOOL CDimPrefixSuffixDlg::OnInitDialog()
{
    CAppContext& app = GetAppContext();
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    // These point into the settings, so typed entries and a reset change the lists at once, before
    // the page is closed. Just the two indices wait for StoreValues.
    m_pPrefixList = (app.*group.prefixes)();
    m_pSuffixList = (app.*group.suffixes)();
    if (&group == &kLinearAffix) {
        // Entry 0 of the linear lists is rewritten at each opening with the resource text, or
        // "None" if there is none.
        m_pPrefixList[0] = LoadStringOr(64225, "None");
        m_pSuffixList[0] = LoadStringOr(64225, "None");
    } else {
        m_nPrefixIndex = (app.*group.getPreIndex)();
        m_nSuffixIndex = (app.*group.getSufIndex)();
    }
    for (int box : { kPrefixBox, kSuffixBox })
        if (CComboBox* combo = ComboOf(this, box)) {
            combo->SetItemHeight(-1, 24);
            combo->SetItemHeight(0, kItemHeight);
        }
    FillBox(kPrefixBox, m_pPrefixList, m_nPrefixIndex);
    FillBox(kSuffixBox, m_pSuffixList, m_nSuffixIndex);
    return CDimStylePage::OnInitDialog();
}

// Enter takes over the typed text and leaves the page open, since neither the base OnOK nor
// DestroyWindow is called.
void CDimPrefixSuffixDlg::OnOK()
{
    if (CWnd::GetFocus())
        if (CWnd* reset = GetDlgItem(kPrefixReset)) {
            // Noted before the focus moves to the reset button, as it tells which box was being
            // edited. If the focus loss commits the text too, the second commit finds it in the
            // list and only selects it.
            CWnd* focused = CWnd::GetFocus();
            reset->SetFocus();
            // The platform may report the box's focus loss late: commit the
            // box that had the focus here, once.
            for (int box : { kPrefixBox, kSuffixBox })
                if (CWnd* item = GetDlgItem(box); item && item == focused)
                    CommitListText(box);
        }
}

// Takes the box's text into its list in one of three ways, depending on whether the list already
// holds it and which entry is chosen. The list and the index are reached by pointer and reference,
// so one routine serves both boxes.
void CDimPrefixSuffixDlg::CommitListText(int control)
{
    CComboBox* combo = ComboOf(this, control);
    CString* list = control == kPrefixBox ? m_pPrefixList : m_pSuffixList;
    int& chosen = control == kPrefixBox ? m_nPrefixIndex : m_nSuffixIndex;
    if (!combo || !list)
        return;
    CString typed;
    combo->GetWindowText(typed);
    // Cut before the comparison, so a longer text whose first 8 characters are in the list counts
    // as that entry.
    typed = CutToCharacters(typed, 8);
    int equal = -1;
    // Stops at the first match, so among equal entries the lowest index is chosen.
    for (int i = 0; i < 6 && equal < 0; ++i)
        if (list[i] == typed)
            equal = i;
    if (equal >= 0) {
        // A text the list holds only chooses it.
        chosen = equal;
        combo->SetCurSel(equal);
    } else if (chosen > 0 && chosen < 6) {
        // It replaces the chosen entry...
        list[chosen] = typed;
        // The new text goes in front of the old one, which moves to chosen + 1 and is deleted
        // there; this keeps the box in step with the list.
        combo->InsertString(chosen, typed);
        combo->DeleteString(UINT(chosen + 1));
        combo->SetCurSel(chosen);
    } else {
        // ... or, with entry 0 chosen, goes in at entry 1, the others moving
        // down and the last dropped.
        for (int i = 5; i > 1; --i)
            list[i] = list[i - 1];
        // With None, A, B, C, D, E and X typed, the list becomes None, X, A, B, C, D. The loop
        // runs from the end so that no entry is overwritten before it has been moved.
        list[1] = typed;
        chosen = 1;
        FillBox(control, list, chosen);
    }
    RefreshDimensionPreview();
}

void CDimPrefixSuffixDlg::OnReset()
{
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    m_nPrefixIndex = ReadInt(AffixKey(group, "PreIndex"), 0);
    m_nSuffixIndex = ReadInt(AffixKey(group, "SufIndex"), 0);
    if (m_pPrefixList && m_pSuffixList)
        for (int i = 0; i < 6; ++i) {
            // The present entry serves as the default, so an entry missing from the profile stays
            // as it is.
            m_pPrefixList[i] = GetProfileString(
                kSection, AffixEntryKey(group, "Prefix", i), m_pPrefixList[i]);
            m_pSuffixList[i] = GetProfileString(
                kSection, AffixEntryKey(group, "Suffix", i), m_pSuffixList[i]);
        }
    if (CComboBox* combo = ComboOf(this, kPrefixBox))
        combo->SetCurSel(m_nPrefixIndex);
    if (CComboBox* combo = ComboOf(this, kSuffixBox))
        combo->SetCurSel(m_nSuffixIndex);
    RefreshDimensionPreview();
}

void CDimPrefixSuffixDlg::OnSave()
{
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    // The indices and lists are kept current by the box handlers, so no exchange is needed before
    // saving.
    WriteProfileInt(kSection, AffixKey(group, "PreIndex"), m_nPrefixIndex);
    WriteProfileInt(kSection, AffixKey(group, "SufIndex"), m_nSuffixIndex);
    if (m_pPrefixList && m_pSuffixList)
        for (int i = 0; i < 6; ++i) {
            WriteProfileString(kSection, AffixEntryKey(group, "Prefix", i), m_pPrefixList[i]);
            WriteProfileString(kSection, AffixEntryKey(group, "Suffix", i), m_pSuffixList[i]);
        }
}

// The lists need no storing, because the page edits the settings' own arrays.
void CDimPrefixSuffixDlg::StoreIndices() const
{
    CAppContext& app = GetAppContext();
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    (app.*group.setPreIndex)(m_nPrefixIndex);
    (app.*group.setSufIndex)(m_nSuffixIndex);
}

void CDimPrefixSuffixDlg::StoreValues() { StoreIndices(); }

// --- CDimToleranceDlg ------------------------------------------------------------

CDimToleranceDlg::CDimToleranceDlg()
    : CDimStylePage(4113, 6760, 6802, 10595, 10177)
{
    const CAppContext& app = GetAppContext();
    // The linear texts and type serve as the start; the size is the same setting for every kind.
    m_strToler1 = app.GetDimToler1();
    m_strToler2U = app.GetDimToler2U();
    m_strToler2D = app.GetDimToler2D();
    m_nTolerType = app.GetDimTolerType();
    m_dTolerSize = app.GetDimTolerSize();
    OnNotification(kTolerSizeEdit, EN_CHANGE, [this] { m_bSizeChanged = 1; });
    for (int edit : { kToler1Edit, kToler2UEdit, kToler2DEdit, kTolerSizeEdit })
        OnNotification(edit, EN_KILLFOCUS, [] { RefreshDimensionPreview(); });
    // Type 0 is no tolerance, 1 symmetric and 2 a deviation with two texts. Each picture acts like
    // the radio button beside it.
    OnClicked(kNoToleranceRadio, [this] { SetTolerType(0, TRUE); });
    OnClicked(kSymmetricRadio, [this] { SetTolerType(1, TRUE); });
    OnClicked(kSymmetricPicture, [this] { SetTolerType(1, TRUE); });
    OnClicked(kDeviationRadio, [this] { SetTolerType(2, TRUE); });
    OnClicked(kDeviationPicture, [this] { SetTolerType(2, TRUE); });
    OnClicked(6801, [this] { OnReset(); });
    OnClicked(6811, [this] { OnSave(); });
}

// Sets the member before ShowType, which derives the radio and the enabled fields from it.
void CDimToleranceDlg::SetTolerType(int type, BOOL refresh)
{
    m_nTolerType = type;
    ShowType();
    if (refresh)
        RefreshDimensionPreview();
}

// The type's radio button checked (0 to 2 only) and its fields enabled.
void CDimToleranceDlg::ShowType()
{
    // Type 2 gives 6792 + 2 = 6794, the deviation radio.
    if (m_nTolerType >= 0 && m_nTolerType <= 2)
        CheckRadioButton(kNoToleranceRadio, kDeviationRadio, kNoToleranceRadio + m_nTolerType);
    // The symmetric type opens one text for editing, the deviation type its two; for other types
    // the three are disabled.
    EnableItem(kToler1Edit, m_nTolerType == 1);
    EnableItem(kToler2UEdit, m_nTolerType == 2);
    EnableItem(kToler2DEdit, m_nTolerType == 2);
}

BOOL CDimToleranceDlg::OnInitDialog()
{
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    // The linear commands, and those without a group of their own, keep the values from the
    // constructor.
    if (&group != &kLinearAffix) {
        const CAppContext& app = GetAppContext();
        m_strToler1 = (app.*group.getToler1)();
        m_strToler2U = (app.*group.getToler2U)();
        m_strToler2D = (app.*group.getToler2D)();
        m_nTolerType = (app.*group.getTolerType)();
    }
    // An unexpected stored type leaves the controls as the dialog template has them.
    if (m_nTolerType >= 0 && m_nTolerType <= 2)
        ShowType();
    return CDimStylePage::OnInitDialog();
}

void CDimToleranceDlg::DoDataExchange(CDataExchange* dx)
{
    {
        DataExchangeGuard guard;
        ExchangeSize(dx, kTolerSizeEdit, kLargest, m_dTolerSize, m_bSizeChanged);
    }
    // The tolerances are exchanged as text, not as numbers, so a sign or trailing zeros stay as
    // typed. Each may have up to 21 characters.
    DDX_Text(dx, kToler1Edit, m_strToler1);
    DDV_MaxChars(dx, m_strToler1, 21);
    DDX_Text(dx, kToler2UEdit, m_strToler2U);
    DDV_MaxChars(dx, m_strToler2U, 21);
    DDX_Text(dx, kToler2DEdit, m_strToler2D);
    DDV_MaxChars(dx, m_strToler2D, 21);
}

int CDimToleranceDlg::ButtonBitmap(int control, BOOL disabled) const
{
    if (control == kSymmetricPicture)
        return disabled ? 5108 : 5107;
    if (control == kDeviationPicture)
        return disabled ? 5110 : 5109;
    return 0;
}

void CDimToleranceDlg::OnReset()
{
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    const bool linear = &group == &kLinearAffix;
    m_dTolerSize = 0.5;
    // Without saved values the linear set starts at 0.001 and the other kinds at 0.01, with a sign
    // on the two deviation texts.
    m_strToler1 = GetProfileString(kSection, AffixKey(group, "Toler1"), linear ? "0.001" : "0.01");
    m_strToler2U
        = GetProfileString(kSection, AffixKey(group, "Toler2U"), linear ? "+0.001" : "+0.01");
    m_strToler2D
        = GetProfileString(kSection, AffixKey(group, "Toler2D"), linear ? "-0.001" : "-0.01");
    m_nTolerType = ReadInt(AffixKey(group, "TolerType"), 0);
    // The size key has no infix, as one size serves all kinds; it stays 0.5 when nothing is saved.
    ReadReal("DimTolerSize", m_dTolerSize);
    UpdateData(FALSE);
    // Needed after the exchange because the type is not part of DoDataExchange.
    ShowType();
    RefreshDimensionPreview();
}

void CDimToleranceDlg::OnSave()
{
    // Brings the edits into the members first, so that the texts saved are those on the screen.
    UpdateData(TRUE);
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    WriteProfileInt(kSection, AffixKey(group, "TolerType"), m_nTolerType);
    WriteProfileString(kSection, AffixKey(group, "Toler1"), m_strToler1);
    WriteProfileString(kSection, AffixKey(group, "Toler2U"), m_strToler2U);
    WriteProfileString(kSection, AffixKey(group, "Toler2D"), m_strToler2D);
    WriteReal("DimTolerSize", m_dTolerSize);
}

// The linear group has its setters in the same table, so no special case is needed here.
void CDimToleranceDlg::StoreKindValues() const
{
    CAppContext& app = GetAppContext();
    const AffixGroup& group = AffixGroupOf(m_nCommand);
    (app.*group.setToler1)(m_strToler1);
    (app.*group.setToler2U)(m_strToler2U);
    (app.*group.setToler2D)(m_strToler2D);
    (app.*group.setTolerType)(m_nTolerType);
}

// The size goes to the common setting, while the texts and type go to the command's kind.
void CDimToleranceDlg::StoreValues()
{
    StoreKindValues();
    GetAppContext().SetDimTolerSize(m_dTolerSize);
}
