// The Text Art dialog and the start of the Text Art commands.
#include "ui/dialogs/text_art_dlg.h"

#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/text_art_start.h"
#include "commands/exec/exec_clipboard.h"
#include "commands/exec/exec_rows_fills.h"
#include "commands/exec/extrude_depth.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/draw_3d_frame.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/global_memory.h"
#include "platform/glyph_outline.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "text/editing/combos.h"
#include "text/text_art_sample.h"
#include "ui/dialogs/control_tips.h"
#include "ui/dialogs/fill_effects_sheet.h"
#include "ui/dialogs/text_art_fill_popup.h"
#include "ui/dialogs/text_art_effect_dlgs.h"
#include "ui/dialogs/text_option_dlg.h"
#include "ui/framework/color_picker.h"
#include "view/krd_view.h"
#include "view/krd_zoom.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QString>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

namespace {

constexpr WORD kEditText = 10839;
// Journal states of an undo step.
constexpr int kErasedState = 1;
constexpr int kCreatedState = 2;
constexpr WORD kCancelCommand = 10070;
constexpr WORD kRedraw = 10040;
constexpr UINT kIdleTimer = 1;
// The modal loop's idle step, and how many quiet steps make a pause.
constexpr UINT kIdleStepMs = 20;
constexpr int kQuietSteps = 10;
constexpr int kDefaultPoints = 24;
constexpr const char* kSection = "Text Art";
constexpr const char* kSizeKey = "Size";
constexpr UINT kNotANumberString = 127;
constexpr UINT kOutOfRangeString = 128;
constexpr UINT kClipboardNotOpened = 147;
constexpr UINT kDefaultTextString = 4;
// The longest text and face the dialog exchanges.
constexpr int kMostCharacters = 80;
constexpr int kMostPathBytes = 259;
// The caption of the Fill Effects sheet opened from the dialog.
constexpr UINT kEntityFillEffectsCaption = 64438;
constexpr BYTE kSelected = 1;
// The value is 0xFE, each bit except the one in kSelected, so the two bytes passed to
// SetSampleFlags are complements of each other.
constexpr BYTE kDeselectAll = BYTE(-2);
constexpr UINT kGalleryTemplate = 4296;
// Cell i of the gallery has the control id 1000 + i, and the gallery ends with that same number as
// its result. With 20 cells the ids run from 1000 to 1019, which keeps them clear of the small
// standard results such as IDCANCEL.
constexpr int kGalleryFirst = 1000;
constexpr int kGalleryCells = 20;
// The gallery's pictures: one strip of 20 cells of 23 x 24 pixels.
constexpr const char* kGalleryPictures = "4358";
constexpr int kGalleryImageWidth = 23;
constexpr int kGalleryImageHeight = 24;
// The gallery's window in pixels, under the style button.
constexpr int kGalleryWidth = 148;
constexpr int kGalleryHeight = 180;
constexpr const char* kNotTrueType = "Not a valid True Type Font";
constexpr BYTE kCharacterPrecision = 2;
constexpr UINT kUnderlineCommand = 10782;
constexpr WORD kFitToWindow = 10063;
constexpr WORD kChangeColor = 10407;

// The button pictures the dialog owns, and the button each one is drawn on
// (the last three are the 3-D buttons' pictures while 3-D is off).
struct ButtonPicture {
    int id;
    const char* name;
};
// The index of a row here is also the index of its bitmap in m_pictures, so rows and bitmaps must
// stay in step. A negative id marks the disabled picture of the button with the positive id;
// control ids are positive, so the two kinds can't be confused.
constexpr std::array<ButtonPicture, 14> kPictures { {
    { CTextArtDlg::IDC_BOLD, "TXBOLD" },
    { CTextArtDlg::IDC_ITALIC, "TXITALIC" },
    { CTextArtDlg::IDC_VERTICAL, "TXVERT" },
    { CTextArtDlg::IDC_STYLE, "TXSTYLE" },
    { CTextArtDlg::IDC_3D, "TXDEPTH" },
    { CTextArtDlg::IDC_BEVEL, "TXBEVEL" },
    { CTextArtDlg::IDC_SHADE, "TXSHADE" },
    { CTextArtDlg::IDC_DIRECTION, "TXDIRECTION" },
    { CTextArtDlg::IDC_SHADOW, "TXSHADOW" },
    { CTextArtDlg::IDC_SPACING, "TXKERNING" },
    { CTextArtDlg::IDC_FILL, "FILLCOLOR" },
    { -CTextArtDlg::IDC_BEVEL, "TXBEVELDISABLE" },
    { -CTextArtDlg::IDC_SHADE, "TXSHADEDISABLE" },
    { -CTextArtDlg::IDC_DIRECTION, "TXDIRECTIONDISABLE" },
} };

// The index of the picture of button `id` (its disabled picture when
// `disabled` and it has one), -1 for none.
int PictureOf(int id, bool disabled)
{
    // A disabled match returns at once, while a plain match is only remembered, because the plain
    // rows stand before the disabled ones. A button that is disabled but has no picture for it
    // therefore falls back to its plain one.
    int plain = -1;
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
        if (disabled && kPictures[i].id == -id)
            return int(i);
        if (kPictures[i].id == id)
            plain = int(i);
    }
    return plain;
}

void BlitCentred(CDC* dc, CBitmap& picture, const CRect& rect)
{
    // A picture that failed to load leaves the button with its face and frame only. Half of the
    // spare room goes on each side: a 23-pixel picture in a 30-pixel button starts 3 pixels in. A
    // picture larger than the rectangle gets a negative offset and sticks out evenly.
    if (!picture.GetSafeHandle())
        return;
    const CSize size = picture.GetSize();
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&picture);
    dc->BitBlt(rect.left + (rect.Width() - size.cx) / 2, rect.top + (rect.Height() - size.cy) / 2,
        size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back before the memory DC is destroyed, since GDI doesn't allow a bitmap
    // to stay selected in a DC while it is used or deleted elsewhere.
    memory.SelectObject(old);
}

// The spacing and the 3-D switch live outside the dialog, so they keep their values from one
// opening to the next and can be read while no dialog exists.
float g_charSpacing = 1.0f;
bool g_textArt3D = false;
CTextArtDlg* g_openDialog = nullptr;

CComboBox* Combo(CWnd* dialog, int id)
{
    // The result is null both when the dialog has no such control and when the control is of
    // another class, so callers have one test to make.
    return dynamic_cast<CComboBox*>(dialog->GetDlgItem(id));
}

// Cuts UTF-8 text to at most `most` bytes without splitting a character. It steps back while the
// first byte left out is a continuation byte (10xxxxxx). For "abc€" (6 bytes) and a limit of 4,
// byte 4 lies inside the euro sign, byte 3 starts it, and the result is "abc".
std::string CutToCharacter(const CString& text, std::size_t most)
{
    std::string value(text.GetString(), std::size_t(text.GetLength()));
    if (value.size() <= most)
        return value;
    std::size_t length = most;
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
        --length;
    value.resize(length);
    return value;
}

double UnitOf(const CKrdDoc* document)
{
    const double unit = document ? document->GetDrawingUnit() : 1.0;
    // The unit is used as a factor for text height, page height and extrusion depth, so zero, a
    // negative value or a missing document counts as 1 and doesn't collapse the text.
    return unit > 0.0 ? unit : 1.0;
}

// The style gallery: twenty cells in four columns, each showing its shape
// from the strip of bitmap 4358; a click picks one. It opens under the style
// button and stays on the screen.
class CTextArtGallery : public CDialog {
public:
    CTextArtGallery(CWnd* parent, const CRect& button)
        : CDialog(kGalleryTemplate, parent)
        , m_button(button)
    {
        // Each handler captures its own copy of i, so the cell that is clicked ends the dialog
        // with its own id. Dismissing the gallery gives a result outside the range of cells, and
        // OnStyleButton then leaves the style alone.
        for (int i = 0; i < kGalleryCells; ++i)
            OnClicked(kGalleryFirst + i, [this, i] { EndDialog(kGalleryFirst + i); });
        const QImage strip(
            QStringLiteral(":/tessaly/bitmaps/%1.png").arg(QLatin1String(kGalleryPictures)));
        if (!strip.isNull())
            m_strip.CreateFromImage(strip);
    }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        // Without a primary screen the limits are 32768 pixels each way, which in practice leaves
        // the gallery directly under the button.
        CRect screen(0, 0, 1 << 15, 1 << 15);
        if (const QScreen* shown = QGuiApplication::primaryScreen()) {
            const QRect area = shown->geometry();
            // QRect's right() and bottom() name the last pixel inside, whereas CRect's edges lie
            // one past it, hence the + 1.
            screen = CRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        }
        const CRect place = TextArtGalleryPlace(m_button, screen);
        MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
        return result;
    }

    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override
    {
        const int cell = id - kGalleryFirst;
        CDC* dc = dis->pDC;
        if (!dc || cell < 0 || cell >= kGalleryCells)
            return;
        const CRect rect(dis->rcItem);
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        CDC memory;
        // Without the strip a cell still gets its face and frame and can be clicked. The pictures
        // lie side by side in the strip, so cell 5 is copied from x = 115 (5 * 23).
        if (m_strip.GetSafeHandle() && memory.CreateCompatibleDC(dc)) {
            CBitmap* old = memory.SelectObject(&m_strip);
            dc->BitBlt(rect.left + (rect.Width() - kGalleryImageWidth) / 2,
                rect.top + (rect.Height() - kGalleryImageHeight) / 2, kGalleryImageWidth,
                kGalleryImageHeight, &memory, cell * kGalleryImageWidth, 0, SRCCOPY);
            memory.SelectObject(old);
        }
        Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom,
            (dis->itemState & ODS_SELECTED) ? UINT(kFramePressed) : 0u, 1);
    }

private:
    CRect m_button;
    CBitmap m_strip;
};

} // namespace

CRect TextArtGalleryPlace(const CRect& button, const CRect& screen)
{
    CRect place(
        button.left, button.bottom, button.left + kGalleryWidth, button.bottom + kGalleryHeight);
    // The right edge is settled before the left one, so a gallery that can't satisfy both keeps
    // its left side visible.
    if (place.right > screen.right)
        place.OffsetRect(screen.right - place.right, 0);
    if (place.left < 0)
        place.OffsetRect(-place.left, 0);
    if (place.bottom > screen.bottom) {
        // The first shift puts the gallery's top at the button's top, and a further shift by its
        // own height puts its bottom there. For a button from y 700 to 730 on a screen 768 high,
        // 730..910 becomes 700..880 and then 520..700, directly above the button. When there is no
        // room above, the loop doesn't run and the gallery covers the button.
        place.OffsetRect(0, -button.Height());
        while (place.bottom > screen.bottom && place.top - place.Height() >= screen.top)
            place.OffsetRect(0, -place.Height());
    }
    return place;
}

bool IsTextArt3D()
{
    return g_textArt3D;
}

void SetTextArt3D(bool on)
{
    g_textArt3D = on;
}

float GetTextArtCharSpacing()
{
    return g_charSpacing;
}

void SetTextArtCharSpacing(float spacing)
{
    g_charSpacing = spacing;
}

CTextArtDlg::CTextArtDlg(CKrdDoc* userDoc, CWnd* parent)
    : CDialog(IDD, parent)
    , m_userDoc(userDoc)
{
    g_openDialog = this;
    // The sample is made on the user's current layer.
    const short layer = userDoc ? userDoc->GetCurrentLayer() : 0;
    // The sample document must exist before InitFromEntity, which clones the edited text into it.
    // Everything the dialog shows is built in this private document; the user's drawing is changed
    // only from OnOK on.
    m_sampleDoc = std::make_unique<CKrdDoc>();
    m_sampleDoc->OnNewDocument();
    m_sampleDoc->SetCurrentLayer(layer);
    m_sampleDoc->SetFullRedraw(1);
    // The dialog edits an object only when the Edit Text command is current and a text, or a 3-D
    // grid that keeps its text, is selected. Otherwise it makes a new one, and the later choices
    // between editing and creating rest on m_editedEntity.
    if (userDoc && userDoc->GetCurrentCommand() == kEditText) {
        CEntity* first = userDoc->FindSelectedEntityOfClass(RUNTIME_CLASS(CTextEntity));
        m_editedEntity = dynamic_cast<CTextEntity*>(first);
        int id = 0;
        if (!m_editedEntity && userDoc->GetFirstSelectedId(&id)) {
            // A 3-D Text Art is edited through the text its grid keeps.
            if (auto* grid = dynamic_cast<C3DGridEntity*>(userDoc->GetEntity(id))) {
                m_editedEntity = dynamic_cast<CTextEntity*>(grid->GetAttached());
                if (m_editedEntity) {
                    m_editedGrid = grid;
                    g_textArt3D = true;
                }
            }
        }
        if (m_editedEntity) {
            // The low corner is noted now because PutEditedBack later moves the new 3-D object so
            // that its own low corner falls on this point. For a grid the extents are those of the
            // solid, not of the text it keeps.
            CPoint3D high;
            if (m_editedGrid)
                m_editedGrid->GetExtents(m_editedMin, high);
            else
                m_editedEntity->GetExtents(m_editedMin, high);
        }
    }
    InitFromEntity(m_editedEntity);

    // A typed text is laid out after a pause in typing or when the field loses focus, whichever
    // comes first, while a choice from the list is laid out at once.
    OnNotification(IDC_TEXT, CBN_EDITCHANGE, [this] { OnTextChanged(); });
    OnNotification(IDC_TEXT, CBN_KILLFOCUS, [this] { OnTextLeft(); });
    OnNotification(IDC_TEXT, CBN_SELENDOK, [this] { Rebuild(); });
    OnNotification(IDC_FONT, CBN_SELCHANGE, [this] { OnFontChosen(); });
    OnNotification(IDC_SIZE, CBN_SELCHANGE, [this] { Rebuild(); });
    // The sample is rebuilt only for a size that passes CheckSize; a refused one has already been
    // replaced in the box by the last good size.
    OnNotification(IDC_SIZE, CBN_KILLFOCUS, [this] {
        if (CheckSize())
            Rebuild();
    });
    OnClicked(IDC_BOLD, [this] { Toggle(m_bold, IDC_BOLD); });
    OnClicked(IDC_ITALIC, [this] { Toggle(m_italic, IDC_ITALIC); });
    OnClicked(IDC_VERTICAL, [this] { Toggle(m_vertical, IDC_VERTICAL); });
    // Underline has no button of its own: its command reaches the dialog.
    OnClicked(IDC_UNDERLINE, [this] { Toggle(m_underline, 0); });
    OnClicked(IDC_STYLE, [this] { OnStyleButton(); });
    OnClicked(IDC_3D, [this] { On3DButton(); });
    OnClicked(IDC_FILL, [this] { OpenFillPopup(); });
    OnClicked(ID_FILL_EFFECTS, [this] { OnFillEffects(); });
    OnClicked(IDC_BEVEL, [this] { OnBevelButton(); });
    OnClicked(IDC_STYLE_CHOSEN, [this] { Rebuild(); });
    OnClicked(IDC_SHADOW, [this] {
        CShadowDlg shadow(this, m_userDoc);
        shadow.DoModal();
        if (m_sampleView)
            m_sampleView->Invalidate();
    });
    OnClicked(IDC_SPACING, [this] {
        const float before = g_charSpacing;
        CSpacingDlg spacing(this, m_userDoc);
        spacing.DoModal();
        // The test gets 1.0 plus the change in spacing: 1.0 when the Spacing dialog left the value
        // as it was, 1.5 after a change from 1.0 to 1.5.
        if (IsCustomSpacing(g_charSpacing - before + 1.0f))
            UpdateSample();
    });
}

CTextArtDlg::~CTextArtDlg()
{
    // The pointer is cleared only while it still names this dialog, so a dialog created later
    // stays registered when an earlier one goes.
    if (g_openDialog == this)
        g_openDialog = nullptr;
    // The view goes with the window; the drawing after it.
    if (GetSafeHwnd())
        DestroyWindow();
    m_sampleDoc.reset();
}

CTextArtDlg* CTextArtDlg::GetOpenDialog()
{
    return g_openDialog;
}

bool CTextArtDlg::IsTextArtSampleDoc(const CKrdDoc* document)
{
    // Other code can tell the private sample drawing from the user's drawings by this test. It is
    // false for a null document and while no dialog is open.
    return document && g_openDialog && g_openDialog->m_sampleDoc.get() == document;
}

void CTextArtDlg::InitFromEntity(CTextEntity* entity)
{
    CAppContext& app = GetAppContext();
    LOGFONT font;
    if (!entity) {
        app.GetCurrentFont(font);
        m_bold = font.lfWeight > 400 ? 1 : 0;
        m_italic = font.lfItalic ? 1 : 0;
        m_underline = font.lfUnderline ? 1 : 0;
        // A face that is not installed shows as the family standing for it.
        m_faceName = InstalledFaceName(font.lfFaceName);
        return;
    }
    // The style of the edited object becomes the current one, and UpdateSample reads it from the
    // frame context. For a new object OnInitDialog sets the style to 0 instead.
    GetFrameContext().SetTextArtStyle(entity->GetTextArtFlags());
    CEntity* clone
        = entity->CloneIntoDocument(m_sampleDoc->GetRootGroup()->GetID(), m_sampleDoc.get());
    m_workingCopy = dynamic_cast<CTextEntity*>(clone);
    std::string text(entity->GetText().GetString(), std::size_t(entity->GetText().GetLength()));
    // The text is cut only when it exceeds 259 bytes, and then at the start of a character, so
    // that m_text never receives half of one.
    if (text.size() > std::size_t(kMostPathBytes))
        text = CutToCharacter(entity->GetText(), kMostPathBytes);
    DecodeTextFont(&font, text, -1000);
    m_text = text.c_str();
    app.SetDefaultFont(font);
    m_bold = font.lfWeight == 700 ? 1 : 0;
    m_italic = font.lfItalic ? 1 : 0;
    m_vertical = entity->GetLineType() != 0 ? 1 : 0;
    m_faceName = InstalledFaceName(font.lfFaceName);
    if (m_workingCopy) {
        // The clone keeps the coordinates of the user's drawing, so it is moved until its first
        // point lies on the sample origin. m_vertical must be set before this, since SampleOrigin
        // depends on it.
        CPoint3D first;
        m_workingCopy->GetFirstChildFirstPoint(&first);
        const CPoint3D origin = SampleOrigin();
        m_workingCopy->Move(
            CPoint3D(origin.x - first.x, origin.y - first.y, origin.z - first.z), 0);
    }
}

CPoint3D CTextArtDlg::SampleOrigin() const
{
    // Vertical text starts at the top of the page and horizontal text at half its height. With a
    // page height of 11 and a unit of 1 the origin is (-20, 11) or (-20, 5.5).
    const double height = m_sampleDoc->GetPageHeight() * UnitOf(m_sampleDoc.get());
    return CPoint3D(-20.0, m_vertical ? height : height / 2.0, 0.0);
}

BOOL CTextArtDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CAppContext& app = GetAppContext();
    // The recent texts, newest first.
    if (CComboBox* texts = Combo(this, IDC_TEXT)) {
        const TextListBlock* list = app.LockTextList();
        // The stored count is brought into the range of the slots before it is used as an index,
        // and each entry is measured with strnlen because a full slot need not end in a zero byte.
        // The newest text has the highest index, so the loop runs downwards.
        const int count = std::clamp(int(list->count), 0, TextListBlock::kSlots);
        for (int i = count - 1; i >= 0; --i) {
            const CString entry(
                list->texts[i], int(strnlen(list->texts[i], TextListBlock::kSlotSize)));
            texts->AddString(entry);
            // The first entry read, the newest one, becomes the text only when there is none yet;
            // the text of an edited object is kept.
            if (m_text.IsEmpty())
                m_text = entry;
        }
        app.UnlockTextList();
        if (count == 0) {
            CString word;
            if (!LoadString(kDefaultTextString, word))
                word = "Text";
            texts->AddString(word);
            if (m_text.IsEmpty())
                m_text = word;
        }
    }
    // Typing keeps what is typed: no entry of the lists completes it.
    for (int id : { IDC_TEXT, IDC_SIZE }) {
        // The control may be the QComboBox itself or a widget that contains one, so both are
        // tried.
        QWidget* item = GetDlgItem(id) ? GetDlgItem(id)->GetWidget() : nullptr;
        auto* combo = qobject_cast<QComboBox*>(item);
        if (!combo && item)
            combo = item->findChild<QComboBox*>();
        if (combo)
            combo->setCompleter(nullptr);
    }
    LoadPictures();
    // The previous setting is noted before it is changed, because OnDestroy puts it back.
    m_savedNoPaperBoundary = GetFrameContext().GetNoPaperBoundary();
    GetFrameContext().SetNoPaperBoundary(TRUE);
    FillOutlineFontList(Combo(this, IDC_FONT));
    FillSizes();

    // The sample view lies over the sample box.
    CRect box;
    if (CWnd* sampleBox = GetDlgItem(IDC_SAMPLE_BOX)) {
        // The window rectangle is in screen coordinates, while the view is created as a child and
        // needs them relative to the dialog.
        sampleBox->GetWindowRect(&box);
        ScreenToClient(&box);
        sampleBox->ShowWindow(SW_HIDE);
    }
    CCreateContext context;
    context.m_pCurrentDoc = m_sampleDoc.get();
    context.m_pNewViewClass = RUNTIME_CLASS(CKrdView);
    m_sampleView = dynamic_cast<CKrdView*>(RUNTIME_CLASS(CKrdView)->CreateObject());
    if (m_sampleView
        && m_sampleView->Create(nullptr, "UnimportantString", WS_CHILD | WS_BORDER, box, this,
            IDC_SAMPLE_VIEW, &context)) {
        m_sampleView->SetScrollBarsShown(0);
        m_sampleView->OnInitialUpdate();
        m_sampleView->ShowWindow(SW_SHOW);
    } else {
        // Without a view the dialog still works: the code that shows, repaints or copies the
        // sample tests this pointer first.
        m_sampleView = nullptr;
    }

    // The size in twips: the edited object's, else the last one chosen.
    int points = kDefaultPoints;
    if (m_editedEntity) {
        points = m_editedEntity->GetPointSize();
    } else {
        points = int(GetProfileInt(kSection, kSizeKey, kDefaultPoints));
        // A stored size of 0 is replaced by 10 points, as text of no height could not be laid out.
        if (points == 0)
            points = 10;
        app.SetTextSize(points / 72.0 * 0.722 * UnitOf(m_userDoc));
    }
    // A point is 20 twips, so 24 points are formatted from 480. The text, face and size members
    // must all be filled before UpdateData(FALSE) below copies them into the controls.
    m_sizeText = CFontSizeCombo::FormatTwips(LONG(points) * 20);
    UpdateData(FALSE);
    if (CComboBox* fonts = Combo(this, IDC_FONT))
        fonts->SelectString(-1, m_faceName);
    m_tips = std::make_unique<ControlTipFilter>(
        [this](int id, CString& text) { return GetToolTipText(id, text); });
    m_tips->Install(*this);
    // This must come before UpdateSample, which reads the style. Without it a new text would start
    // in the shape used last.
    if (!m_editedEntity)
        GetFrameContext().SetTextArtStyle(0);
    UpdateSample();
    if (CWnd* text = GetDlgItem(IDC_TEXT))
        GotoDlgCtrl(text);
    SetTimer(kIdleTimer, kIdleStepMs);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control in the tab order.
    return FALSE;
}

void CTextArtDlg::DoDataExchange(CDataExchange* dx)
{
    // The earlier value of the flag is put back at the end rather than FALSE, so an exchange made
    // while the flag was already set doesn't clear it for the caller.
    const BOOL previous = GetFrameContext().IsDialogInitialising();
    GetFrameContext().SetDialogInitialising(TRUE);
    if (GetDlgItem(IDC_TEXT)) {
        DDX_CBString(dx, IDC_TEXT, m_text);
        DDV_MaxChars(dx, m_text, kMostCharacters);
    }
    if (GetDlgItem(IDC_FONT))
        DDX_CBString(dx, IDC_FONT, m_faceName);
    if (GetDlgItem(IDC_SIZE))
        DDX_CBString(dx, IDC_SIZE, m_sizeText);
    GetFrameContext().SetDialogInitialising(previous);
}

void CTextArtDlg::ApplySettings()
{
    // The controls are read first because everything below works from the members. The order
    // matters again further down: the current font is fetched after face, size and style are set,
    // so that writing it back with the underline keeps them.
    UpdateData(TRUE);
    CAppContext& app = GetAppContext();
    SetTextFontFace(m_faceName);
    // Twips times 0.05 are points, so 480 gives 24. The test is written as "not above zero" so
    // that zero, a negative code and an empty box all end at the default of 24.
    float points = float(CFontSizeCombo::ParseTwips(m_sizeText.GetString())) * 0.05f;
    if (!(points > 0.0f))
        points = float(kDefaultPoints);
    // An entry chosen from the list is the text; the field, once typed
    // into, is what was typed (a list that differs only in case from it
    // does not change it).
    if (CComboBox* texts = Combo(this, IDC_TEXT); texts && texts->GetCurSel() >= 0) {
        CString entry;
        texts->GetLBText(texts->GetCurSel(), entry);
        if (m_text.IsEmpty() || m_text.Compare(entry.GetString()) == 0)
            m_text = entry;
    }
    app.SetTextSize(points / 72.0 * 0.722 * UnitOf(m_userDoc));
    // Bit 0 is bold and bit 1 italic, so both together give 3. Underline isn't part of this value
    // and goes in through the LOGFONT below.
    app.SetDefaultFontStyle((m_bold ? 1 : 0) | (m_italic ? 2 : 0));
    LOGFONT font;
    app.GetCurrentFont(font);
    font.lfUnderline = m_underline ? 1 : 0;
    app.SetDefaultFont(font);
    app.SetVerticalText(m_vertical);
}

void CTextArtDlg::Rebuild()
{
    ApplySettings();
    UpdateSample();
}

void CTextArtDlg::SetSampleFlags(BYTE flags)
{
    CKrdDoc& sample = *m_sampleDoc;
    {
        // The walker lives only in this inner block, so the walk is over before RebuildSelection
        // goes through the flags it has set.
        CEntityWalker walk(&sample, sample.GetRootGroup(), FALSE, 0, nullptr);
        // The sample is made on the user's current layer, whatever that
        // layer's state: all of it is the object.
        while (CEntity* entity = sample.NextWalkEntity())
            sample.SetEntityFlags(entity->GetID(), flags);
    }
    sample.RebuildSelection();
}

CTextEntity* CTextArtDlg::FindSampleTextEntity()
{
    // The result is null when the walk meets no text, and callers use that to choose the 3-D path
    // or to do nothing. The entity belongs to the sample document and is erased by the next
    // UpdateSample, so it must not be held across one.
    CKrdDoc& sample = *m_sampleDoc;
    CTextEntity* found = nullptr;
    CEntityWalker walk(&sample, sample.GetRootGroup(), FALSE, 0, nullptr);
    while (CEntity* entity = sample.NextWalkEntity()) {
        if (auto* text = dynamic_cast<CTextEntity*>(entity)) {
            found = text;
            break;
        }
    }
    return found;
}

C3DGridEntity* CTextArtDlg::FindSample3DGridEntity()
{
    // Only direct members of the root group are looked at, and erased ones are skipped, because
    // grids of earlier layouts may still be listed there.
    CKrdDoc& sample = *m_sampleDoc;
    for (int id : sample.GetRootGroup()->GetMemberIDs()) {
        auto* grid = dynamic_cast<C3DGridEntity*>(sample.GetEntity(id));
        if (grid && !grid->IsErased())
            return grid;
    }
    return nullptr;
}

void CTextArtDlg::UpdateSample()
{
    // Lays the sample out afresh from the current settings. What must survive is copied out first,
    // then the old entities are erased, the text is made, its properties are put back, and only
    // then is it extruded.
    CKrdDoc& sample = *m_sampleDoc;
    std::vector<CPoint3D> points(10);
    points[0] = SampleOrigin();
    const std::string text = CutToCharacter(m_text, kMostPathBytes);
    sample.SetCommandFilePath(text.c_str());

    // What an edited object carries over to its new layout.
    struct Kept {
        COLORREF color;
        BYTE filled;
    };
    // The colours and fill are taken by value, since the working copy is erased below. A new text,
    // or one whose shape has just been chosen, has no working copy and so takes the current
    // settings.
    std::optional<Kept> kept;
    if (m_workingCopy && !m_workingCopy->IsErased())
        kept = Kept { m_workingCopy->GetColor(), m_workingCopy->GetFillKind() };
    // The shadow the Shadow dialog gave the sample stays through a new
    // layout (another text, face, size or spacing).
    struct Shadow {
        int style;
        COLORREF color;
        int offset;
        int softness;
    };
    std::optional<Shadow> shadow;
    if (CTextEntity* before = FindSampleTextEntity())
        shadow = Shadow { before->GetShadowStyle(), before->GetShadowColor(),
            before->GetShadowOffset(), before->GetShadowSoftness() };

    // Everything read from the old entities must be read above this line.
    sample.EraseAllEntities();
    sample.RebuildSelection();
    CKrdCmdSave save(&sample);
    // The list holds ten points, but the count passed is 1, so just the origin placed in points[0]
    // is given as input.
    save.SaveTextCommand(points, 1, text, 1, 0, 0, g_charSpacing);
    // The text gets its colour and spacing before a 3-D object is made of
    // it, so that the object and the text it keeps have them.
    if (CTextEntity* made = FindSampleTextEntity()) {
        if (kept) {
            made->SetColor(kept->color);
            made->SetFillKind(kept->filled);
        }
        if (shadow) {
            made->SetShadowStyle(shadow->style);
            made->SetShadowColor(shadow->color);
            made->SetShadowOffset(shadow->offset);
            made->SetShadowSoftness(shadow->softness);
        }
        ApplyCharacterSpacing(*made, g_charSpacing);
        // The extents are computed after the spacing has been applied, because spacing changes the
        // width of the text.
        made->RecalcExtents(1, 0);
        // The pointer moves to the new text only if there was a working copy before. It therefore
        // also records whether colour and fill are carried over at the next layout.
        m_workingCopy = m_workingCopy ? made : nullptr;
    }
    // Styles 16 to 19, the last four cells of the gallery, are extruded even while the 3-D switch
    // is off, and MakeSample3D then turns the switch on.
    const int style = GetFrameContext().GetTextArtStyle();
    if (g_textArt3D || (style >= 16 && style <= 19)) {
        MakeSample3D(1.0f);
        // The text lives on as the 3-D object's own copy.
        if (C3DGridEntity* grid = m_workingCopy ? FindSample3DGridEntity() : nullptr)
            m_workingCopy = dynamic_cast<CTextEntity*>(grid->GetAttached());
    }
    ShowSample();
}

// Fill drops the colour grid down under its button; a colour chosen there
// colours the sample.
void CTextArtDlg::OpenFillPopup()
{
    CWnd* button = GetDlgItem(IDC_FILL);
    // A second click while the grid is open does nothing, so there is at most one popup per
    // dialog.
    if (!button || GetFillPopup())
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // The grid opens on the fill colour of the sample's text. The current colour is used when
    // there is no text to ask, as with a 3-D sample.
    COLORREF initial = GetAppContext().GetCurrentColor();
    if (CTextEntity* text = FindSampleTextEntity())
        initial = text->GetFillColor(0);
    auto* popup = new CFillColorPopup(initial, this);
    if (!popup->Popup(rect.left, rect.bottom, kColorPopupTemplate))
        return;
    m_fillPopup = popup->m_hWnd;
    button->Invalidate();
}

void CTextArtDlg::RunSampleCommand(WORD command, bool deselect)
{
    // The command is sent to the sample document, not to the user's, and finds the whole sample
    // selected. With `deselect` false the selection is left on for whatever follows.
    SetSampleFlags(kSelected);
    m_sampleDoc->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    if (deselect)
        SetSampleFlags(kDeselectAll);
    ShowSample();
}

// The Fill Effects sheet on the sample's text, selected while the sheet is
// open so that OK and Apply change it (and nothing of the drawing's).
void CTextArtDlg::OnFillEffects()
{
    if (!FindSampleTextEntity())
        return;
    SetSampleFlags(kSelected);
    {
        CShapeFillEffectsPropSheet sheet(kEntityFillEffectsCaption, this, 0);
        sheet.DoModal();
    }
    SetSampleFlags(kDeselectAll);
    ShowSample();
}

CColorPopup* CTextArtDlg::GetFillPopup() const
{
    // The window handle is kept instead of the pointer, and it is looked up each time. A handle
    // that no longer leads to a CColorPopup gives null instead of a dangling pointer.
    return m_fillPopup ? dynamic_cast<CColorPopup*>(CWnd::FromHandle(m_fillPopup)) : nullptr;
}

// The sample's objects take the colour as Change Color gives it, with the
// colour current for that moment only.
void CTextArtDlg::ApplyFillColor(COLORREF colour)
{
    CAppContext& app = GetAppContext();
    SetSampleFlags(kSelected);
    // The current colour is borrowed: it is set for the one call and put back before anything is
    // redrawn, so choosing a fill here doesn't change the colour for later drawing.
    const COLORREF current = app.GetCurrentColor();
    app.SetCurrentColor(colour);
    ChangeSelectionColor(*m_sampleDoc, kChangeColor);
    app.SetCurrentColor(current);
    SetSampleFlags(kDeselectAll);
    ShowSample();
}

LRESULT CTextArtDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const ColorPickerMessages& picker = GetColorPickerMessages();
    if (m_fillPopup
        && (message == picker.selectionEndOK || message == picker.moreColor
            || message == picker.selectionEndCancel)) {
        // The handle is cleared before the button is invalidated, because ShowsPressed draws the
        // button pressed while it is set. On every message but the cancel one, wParam carries the
        // chosen colour.
        m_fillPopup = nullptr;
        if (CWnd* button = GetDlgItem(IDC_FILL))
            button->Invalidate();
        if (message != picker.selectionEndCancel)
            ApplyFillColor(COLORREF(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// The sample view shows the whole object: it starts left of the sample's
// paper (x = -20), so the paper's own fit would not show it.
void CTextArtDlg::ShowSample()
{
    if (!m_sampleView)
        return;
    CKrdZoom(m_sampleDoc.get()).FitToWindow(m_sampleView, kFitToWindow, 0);
    m_sampleView->RegenerateView();
    m_sampleView->Invalidate();
}

void CTextArtDlg::FillSizes()
{
    CComboBox* sizes = Combo(this, IDC_SIZE);
    if (!sizes)
        return;
    // The text in the box is saved before the list is emptied, since ResetContent clears the edit
    // field too. If CheckSize refuses it, the last good size is written back instead.
    CString shown;
    sizes->GetWindowText(shown);
    if (!CheckSize())
        shown = m_sizeText;
    sizes->ResetContent();
    for (int points : kTextArtSizes)
        sizes->AddString(CFontSizeCombo::FormatTwips(LONG(points) * 20));
    sizes->SetWindowText(shown);
}

// A size box that reads no size, or one out of 1 to 1638 points, is told
// so and shows the last good size again.
bool CTextArtDlg::CheckSize()
{
    CComboBox* sizes = Combo(this, IDC_SIZE);
    if (!sizes)
        return true;
    CString shown;
    sizes->GetWindowText(shown);
    const LONG twips = CFontSizeCombo::ParseTwips(shown.GetString());
    // An empty box isn't an error, but it leaves m_sizeText unchanged. ApplySettings reads the box
    // again and then uses 24 points.
    if (twips == CFontSizeCombo::kEmpty)
        return true;
    UINT message = 0;
    if (twips == CFontSizeCombo::kNotANumber)
        message = kNotANumberString;
    else if (twips < 20 || twips > 32760)
        message = kOutOfRangeString;
    if (message == 0) {
        m_sizeText = shown;
        return true;
    }
    AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    sizes->SetWindowText(m_sizeText);
    return false;
}

void CTextArtDlg::OnTextChanged()
{
    // Each keystroke starts the count of quiet steps again, so the sample isn't laid out in the
    // middle of a word.
    m_textChanged = 1;
    m_idleCount = 0;
}

void CTextArtDlg::OnTextLeft()
{
    if (!m_textChanged)
        return;
    // The mark is cleared before the layout, so a timer step or a loss of focus that arrives
    // during Rebuild finds nothing left to do.
    m_textChanged = 0;
    Rebuild();
}

void CTextArtDlg::ContinueModal()
{
    if (!m_textChanged)
        return;
    // The first ten steps only count and the eleventh lays out, so with a step of 20 ms the pause
    // is about 220 ms after the last change.
    if (++m_idleCount <= kQuietSteps)
        return;
    m_idleCount = 0;
    OnTextLeft();
}

void CTextArtDlg::OnTimer(UINT_PTR id)
{
    if (id == kIdleTimer)
        ContinueModal();
}

void CTextArtDlg::ChooseStyle(int style)
{
    // The style is stored before Rebuild, which reads it. A shadow still carries over, because
    // UpdateSample takes it from the sample's text and not from the working copy.
    GetFrameContext().SetTextArtStyle(style);
    // A new shape starts from the current settings, not the edited object's.
    m_workingCopy = nullptr;
    Rebuild();
}

void CTextArtDlg::OnStyleButton()
{
    CRect button;
    if (CWnd* style = GetDlgItem(IDC_STYLE))
        style->GetWindowRect(&button);
    CTextArtGallery gallery(this, button);
    const int chosen = gallery.DoModal();
    // A result outside the cells means that nothing was chosen. Cell 1016 gives style 16, the
    // first of those that are always extruded.
    if (chosen >= kGalleryFirst && chosen < kGalleryFirst + kGalleryCells)
        ChooseStyle(chosen - kGalleryFirst);
}

// A face the outline renderer cannot draw is told so; the sample is laid
// out all the same.
void CTextArtDlg::OnFontChosen()
{
    // The settings go first because the test below asks for the current font, which must already
    // have the new face. UpdateSample is called directly at the end, as Rebuild would apply the
    // settings a second time.
    ApplySettings();
    LOGFONT font {};
    GetAppContext().GetCurrentFont(font);
    GLYPHMETRICS metrics {};
    // With no buffer the call only returns the size of the outline, which is enough to learn
    // whether the face has outlines at all.
    if (GetGlyphOutline(font, 'A', GGO_NATIVE, &metrics, 0, nullptr, nullptr) == GDI_ERROR)
        AfxMessageBox(kNotTrueType, MB_OK);
    UpdateSample();
}

void CTextArtDlg::Toggle(int& setting, int id)
{
    setting = setting ? 0 : 1;
    // An id of 0 stands for a setting without a button, as for underline. The button is painted at
    // once, so it answers the click before the layout starts.
    if (CWnd* button = id ? GetDlgItem(id) : nullptr) {
        button->Invalidate();
        button->UpdateWindow();
    }
    Rebuild();
}

BOOL CTextArtDlg::IsCommandChecked(UINT id) const
{
    if (id == kUnderlineCommand)
        return m_underline ? TRUE : FALSE;
    if (id == UINT(IDC_ITALIC))
        return m_italic ? TRUE : FALSE;
    return FALSE;
}

BOOL CTextArtDlg::GetToolTipText(int id, CString& text) const
{
    text.Empty();
    if (id == 0 || id == IDOK || id == IDCANCEL)
        return FALSE;
    if (!LoadString(UINT(id), text))
        return FALSE;
    // This string holds two parts separated by a line break, and the tip is the second: "Set
    // spacing\nSpacing" would show "Spacing". Without a line break the text becomes empty and no
    // tip is shown.
    if (id == IDC_SPACING) {
        const int lineBreak = text.Find('\n');
        text = lineBreak >= 0 ? text.Mid(lineBreak + 1) : CString();
    }
    return !text.IsEmpty();
}

// The sample extruded into 3-D, `factor` drawing units deep.
void CTextArtDlg::MakeSample3D(float factor)
{
    g_textArt3D = true;
    if (CWnd* button = GetDlgItem(IDC_3D))
        button->Invalidate();
    // ExtrudeSelection works on the selection, so the whole sample is selected first. With a unit
    // of 1 and a factor of 1 the object is 1 unit deep. m_bevel is read here, so a change to it
    // takes effect only when the object is made again.
    SetSampleFlags(kSelected);
    ExtrudeSelection(
        *m_sampleDoc, float(UnitOf(m_sampleDoc.get())) * factor, m_bevel ? 1 : 0, true);
}

void CTextArtDlg::On3DButton()
{
    SetSampleFlags(kSelected);
    g_textArt3D = !g_textArt3D;
    // A bevel exists only on a 3-D object, so switching 3-D off clears it, and switching 3-D on
    // again starts without one.
    if (!g_textArt3D)
        m_bevel = 0;
    for (int id : { IDC_3D, IDC_BEVEL, IDC_DIRECTION, IDC_SHADE })
        if (CWnd* button = GetDlgItem(id))
            button->Invalidate();
    // Switching on extrudes the text already in the sample. Switching off can't undo that, so the
    // flat text is laid out afresh from the settings.
    if (g_textArt3D)
        MakeSample3D(1.0f);
    else
        UpdateSample();
    ShowSample();
}

void CTextArtDlg::OnBevelButton()
{
    if (!g_textArt3D)
        return;
    m_bevel = m_bevel ? 0 : 1;
    if (CWnd* button = GetDlgItem(IDC_BEVEL))
        button->Invalidate();
    // The bevel is given during the extrusion, so the text has to be laid out and extruded again.
    UpdateSample();
}

// Shade (7092) and Direction (7091) wait for the shading of 3-D objects and
// the viewing-direction list: they show their disabled pictures.
bool CTextArtDlg::ShowsPressed(int id) const
{
    switch (id) {
    case IDC_3D:
        return g_textArt3D;
    case IDC_FILL:
        return m_fillPopup != nullptr;
    case IDC_BEVEL:
        return g_textArt3D && m_bevel != 0;
    case IDC_BOLD:
        return m_bold != 0;
    case IDC_ITALIC:
        return m_italic != 0;
    case IDC_VERTICAL:
        return m_vertical != 0;
    default:
        return false;
    }
}

bool CTextArtDlg::ShowsDisabled(int id) const
{
    // A bevel needs a 3-D object and follows the switch, while Shade and Direction are disabled at
    // all times.
    return (id == IDC_BEVEL && !g_textArt3D) || id == IDC_SHADE || id == IDC_DIRECTION;
}

void CTextArtDlg::LoadPictures()
{
    for (std::size_t i = 0; i < kPictures.size(); ++i)
        if (!m_pictures[i].GetSafeHandle())
            LoadPicture(m_pictures[i], kPictures[i].name);
}

void CTextArtDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->pDC)
        return;
    if (id == IDC_FONT)
        DrawFontItem(dis);
    else
        DrawPictureButton(id, dis);
}

// The button face, the picture centred on it and a raised frame, pressed
// while the button's setting is on (or while it is held down).
void CTextArtDlg::DrawPictureButton(int id, LPDRAWITEMSTRUCT dis)
{
    const int index = PictureOf(id, ShowsDisabled(id));
    if (index < 0)
        return;
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    BlitCentred(dc, m_pictures[std::size_t(index)], rect);
    UINT state = 0;
    // A disabled button stays raised even while the mouse holds it down. An enabled one is pressed
    // while its setting is on or while it is held.
    if (!ShowsDisabled(id) && (ShowsPressed(id) || (dis->itemState & ODS_SELECTED)))
        state |= kFramePressed;
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, state, 2);
}

// A face name in its own face (in the list's font when the face gives no
// outline), highlighted when selected.
void CTextArtDlg::DrawFontItem(LPDRAWITEMSTRUCT dis)
{
    CComboBox* fonts = Combo(this, IDC_FONT);
    CString face;
    // An item number of -1 means that there is no item to draw, as in an empty list. A length of 0
    // or less covers an empty name as well as a failed read.
    if (!fonts || dis->itemID == UINT(-1) || fonts->GetLBText(int(dis->itemID), face) <= 0)
        return;
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        dc->FillSolidRect(&rect, back);
        TEXTMETRIC metrics {};
        dc->GetTextMetrics(&metrics);
        LOGFONT own {};
        // The height comes from the list's own font, read before another is selected, so every
        // face is drawn at the size of the rows.
        own.lfHeight = metrics.tmHeight;
        own.lfWeight = FW_NORMAL;
        own.lfOutPrecision = kCharacterPrecision;
        own.lfQuality = PROOF_QUALITY;
        own.lfPitchAndFamily = DEFAULT_PITCH;
        // The copy stops one byte short of the array and the structure starts out zeroed, so a
        // long name is cut but still ends in a zero byte.
        std::strncpy(own.lfFaceName, face.GetString(), sizeof(own.lfFaceName) - 1);
        const QString name = QString::fromUtf8(face.GetString());
        // The test below uses the first character of the face's own name. toUcs4 gives the whole
        // character even when UTF-16 needs two units for it.
        const UINT first = name.isEmpty() ? 0 : UINT(name.toUcs4().front());
        GLYPHMETRICS glyph {};
        CFont font;
        CFont* old = nullptr;
        if (GetGlyphOutline(own, first, GGO_NATIVE, &glyph, 0, nullptr, nullptr) != GDI_ERROR
            && font.CreateFontIndirect(&own))
            old = dc->SelectObject(&font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(fore);
        // The text is centred with the height of the font actually selected, which may differ from
        // the height asked for.
        TEXTMETRIC shown {};
        dc->GetTextMetrics(&shown);
        dc->TextOut(rect.left + 3, rect.top + (rect.Height() - shown.tmHeight) / 2, face);
        if (old)
            dc->SelectObject(old);
    }
    if ((dis->itemState & ODS_FOCUS) && (dis->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)))
        dc->DrawFocusRect(&rect);
}

bool CTextArtDlg::CopySampleToClipboard()
{
    // The archive is written from the selection, so the sample is selected for this one step and
    // deselected again whether the writing succeeded or threw.
    SetSampleFlags(kSelected);
    std::vector<BYTE> bytes;
    try {
        bytes = WriteSelectionArchive(*m_sampleDoc);
    } catch (const std::exception&) {
        bytes.clear();
    }
    SetSampleFlags(kDeselectAll);
    if (bytes.empty())
        return false;
    // The clipboard is opened only once the bytes are ready, so a failed archive leaves its
    // contents untouched. From here on each path that opened it reaches CloseClipboard.
    if (!OpenClipboard(m_sampleView ? m_sampleView->GetSafeHwnd() : nullptr)) {
        AfxMessageBox(kClipboardNotOpened);
        return false;
    }
    EmptyClipboard();
    GlobalBlock block(bytes.size());
    bool placed = false;
    if (block) {
        // The guard's scope ends with this statement, so the memory is unlocked again before it is
        // handed to the clipboard, as SetClipboardData requires.
        if (GlobalBlock::Guard lock = block.Lock(); lock)
            std::memcpy(lock.data(), bytes.data(), bytes.size());
        placed = SetClipboardData(GetNativeClipboardFormat(), block.handle()) != nullptr;
        // After a successful SetClipboardData the system owns the memory, so the block gives it up
        // and won't free it. After a failure the block keeps it and releases it itself.
        if (placed)
            block.Detach();
    }
    CloseClipboard();
    return placed;
}

// The edited object goes and the sample's object takes its place, as one
// step that Undo takes back.
void CTextArtDlg::PutEditedBack()
{
    // OnOK calls this only with both a user document and an edited object. The old position is
    // read first, before the object is erased.
    CKrdDoc& user = *m_userDoc;
    CPoint3D oldFirst;
    m_editedEntity->GetFirstChildFirstPoint(&oldFirst);
    user.DeselectAll(0);
    // For a 3-D object the grid is replaced, not the text attached to it, since the grid is what
    // stands in the drawing.
    CEntity* old = m_editedGrid ? static_cast<CEntity*>(m_editedGrid) : m_editedEntity;
    old->EraseFromViews();
    user.SetEntityDeleted(old->GetID(), kErasedState);
    std::vector<int> step { old->GetID() };
    CEntity* placed = nullptr;
    const int root = user.GetRootGroup()->GetID();
    if (CTextEntity* made = FindSampleTextEntity()) {
        if (auto* text = dynamic_cast<CTextEntity*>(made->CloneIntoDocument(root, &user))) {
            CPoint3D newFirst;
            text->GetFirstChildFirstPoint(&newFirst);
            // Flat text is aligned by the first point of its first child. If that was at (10, 5)
            // and the clone's is at (-20, 5.5), the clone moves by (30, -0.5). A change of text or
            // size therefore keeps the starting point.
            text->Move(
                CPoint3D(oldFirst.x - newFirst.x, oldFirst.y - newFirst.y, oldFirst.z - newFirst.z),
                0);
            placed = text;
        }
    } else if (C3DGridEntity* grid = FindSample3DGridEntity()) {
        if (CEntity* clone = grid->CloneIntoDocument(root, &user)) {
            // A 3-D object has no such text point to go by here, so the low corners of the old and
            // the new extents are laid on each other.
            CPoint3D low;
            CPoint3D high;
            clone->GetExtents(low, high);
            clone->Move(
                CPoint3D(m_editedMin.x - low.x, m_editedMin.y - low.y, m_editedMin.z - low.z), 0);
            placed = clone;
        }
    }
    // The new object is marked as created and joins the erased one in the same list, so that a
    // single Undo reverses both. It is left selected, in place of the object it replaces.
    if (placed) {
        placed->RecalcExtents(1, 0);
        user.SetEntityDeleted(placed->GetID(), kCreatedState);
        user.SetEntityFlags(placed->GetID(), kSelected);
        step.push_back(placed->GetID());
    }
    user.RecordUndoStep(step, kEditText);
    user.RebuildSelection();
    user.SetModifiedFlag();
    GetFrameContext().PostCommand(kRedraw, 0);
}

void CTextArtDlg::OnOK()
{
    // A text typed and not yet laid out is laid out now; otherwise the
    // sample stays as it is, with what was done to it (its fill colour).
    OnTextLeft();
    CAppContext& app = GetAppContext();
    ApplySettings();
    // The limit is one byte less than a slot, which leaves room for the closing zero. The list is
    // locked only for this one change.
    AddRecentText(*app.LockTextList(), CutToCharacter(m_text, TextListBlock::kSlotSize - 1));
    app.UnlockTextList();
    if (m_editedEntity && m_userDoc)
        PutEditedBack();
    else
        m_placedOnClipboard = CopySampleToClipboard();
    app.SetTextContent(m_text);
    if (m_userDoc)
        m_userDoc->SetCommandFilePath(CutToCharacter(m_text, kMostPathBytes).c_str());
    // The size is stored in points, so 480 twips are written as 24. A box with no usable size
    // stores the default, and OnInitDialog reads the value back for the next new text.
    WriteProfileInt(kSection, kSizeKey,
        int(CFontSizeCombo::ParseTwips(m_sizeText.GetString()) > 0
                ? CFontSizeCombo::ParseTwips(m_sizeText.GetString()) / 20
                : kDefaultPoints));
    EndDialog(IDOK);
    // The dialog object outlives EndDialog, being a local of the function that runs it, so its
    // members can still be used here.
    if (m_userDoc) {
        m_userDoc->SetFullRedraw(1);
        m_userDoc->UpdateViewWindows();
    }
    GetFrameContext().SetNoPaperBoundary(FALSE);
    // An edit has placed its object: the command ends here.
    if (m_editedEntity)
        GetFrameContext().PostCommand(kCancelCommand, 0);
}

void CTextArtDlg::OnCancel()
{
    EndDialog(IDCANCEL);
    GetFrameContext().SetNoPaperBoundary(FALSE);
    GetFrameContext().PostCommand(kCancelCommand, 0);
}

void CTextArtDlg::OnDestroy()
{
    // The timer is stopped before the window goes, so no idle step can start a layout in a dialog
    // that is being taken down.
    KillTimer(kIdleTimer);
    GetFrameContext().SetNoPaperBoundary(m_savedNoPaperBoundary);
    if (g_openDialog == this)
        g_openDialog = nullptr;
    CDialog::OnDestroy();
}

int RunTextArtStart(CKrdDoc& document, WORD command)
{
    (void)command;
    CFrameContext& frame = GetFrameContext();
    // The earlier modal state is kept and put back, not simply set to FALSE, so a start made while
    // another modal state is active doesn't end that one.
    const BOOL modal = frame.SetModalActive(TRUE);
    CTextArtDlg dialog(&document);
    const int result = dialog.DoModal();
    frame.SetModalActive(modal);
    // Placement is switched on only when OK was chosen and the sample reached the clipboard. After
    // Cancel or a failed copy it is switched off, so nothing stale is placed.
    SetTextArtPlacement(document, result == IDOK && dialog.PlacedOnClipboard());
    return result;
}
