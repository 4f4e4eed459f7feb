/*
 * Holds the choice of a fill texture in an option ribbon: a name from a list, a tile scale and a
 * repeat flag, with a preview beside them. The members are seeded from the application context in
 * the constructor, refreshed by LoadSettings and written back by StoreSettings. In between,
 * ExchangeRibbon carries them to and from the controls through DoDataExchange. FillTextureList and
 * ShowRepeat set the controls that the exchange alone can't, so they run at start and again after
 * an import.
 */
#include "ui/dialogs/ribbons/texture_fill_ribbon.h"

#include "context/app_context.h"
#include "geometry/number_format.h"
#include "geometry/texture_info.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "raster/dib_image.h"
#include "ui/dialogs/gradient_buttons.h"
#include "ui/framework/edit_value.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr COLORREF kWhite = 0x02FFFFFF;

// Posted to the ribbon by itself: Import once its window is up.
constexpr int kImportAtStart = 6925;

// The precision is the one ShowRepeat formats with, so the scale reads alike whichever of the two
// writes it.
const NumericField kScaleField { CTextureFillRibbon::IDC_SCALE, 0.0001, 100000.0, kNoWrap,
    kLengthPrecision, kEditPlainNumber };

CString ProgramTextureFolder()
{
    return GetAppContext().textureFolder;
}

} // namespace

// An empty name in the context is replaced by the first texture listed; it stays empty only when
// no folder holds a usable picture, and OnInitDialog then starts an import.
CTextureFillRibbon::CTextureFillRibbon(WORD command, CWnd* parent)
    : CKdDialog(30724, command, parent)
{
    OnNotification(IDC_SCALE, EN_CHANGE, [this] { m_scaleEdited = 1; });
    OnNotification(IDC_NAMES, CBN_SELCHANGE, [this] {
        ExchangeRibbon(TRUE);
        if (CWnd* preview = GetDlgItem(IDC_PREVIEW))
            preview->Invalidate();
    });
    // The exchange has to come first: it reads the scale under the old repeat state, before
    // ShowRepeat blanks or rewrites that field.
    OnClicked(IDC_REPEAT, [this] {
        ExchangeRibbon(TRUE);
        ShowRepeat();
    });
    OnClicked(IDC_IMPORT, [this] { OnImport(); });
    // A WM_COMMAND posted with a zero high word reads as a button click, so the message from
    // OnInitDialog arrives here although no such button is pressed.
    OnClicked(kImportAtStart, [this] { OnImport(); });
    const CAppContext& app = GetAppContext();
    m_textureName = app.GetTextureName();
    m_scale = app.GetTextureScale();
    m_repeat = app.IsTextureScaleSet() ? 1 : 0;
    if (m_textureName.IsEmpty()) {
        const std::vector<CString> names = ListTextures();
        if (!names.empty())
            m_textureName = names.front();
    }
}

// An empty stored name leaves the one found by the constructor in place.
void CTextureFillRibbon::LoadSettings(CKrdDoc&, int)
{
    const CAppContext& app = GetAppContext();
    if (!app.GetTextureName().IsEmpty())
        m_textureName = app.GetTextureName();
    m_scale = app.GetTextureScale();
    m_repeat = app.IsTextureScaleSet() ? 1 : 0;
}

void CTextureFillRibbon::StoreSettings(CKrdDoc&)
{
    CAppContext& app = GetAppContext();
    app.SetTextureName(m_textureName);
    app.SetTextureScale(m_scale, m_repeat);
}

// Both folders are read into one list, the user's first, and the set drops a name that was already
// met. Names over kMostNameLength are left out because DoDataExchange would refuse them once
// selected.
std::vector<CString> CTextureFillRibbon::ListTextures()
{
    std::set<std::string> seen;
    std::vector<CString> names;
    for (const CString& folder : { UserTextureFolder(), ProgramTextureFolder() }) {
        if (folder.IsEmpty())
            continue;
        const QDir dir(ToQString(folder));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (file.suffix().toUpper() != "BMP")
                continue;
            const CString bare = BareTextureFileName(FromQString(file.fileName()));
            if (!bare.IsEmpty() && bare.GetLength() <= kMostNameLength
                && seen.insert(bare.str()).second)
                names.push_back(bare);
        }
    }
    // Each folder came sorted by itself; the joined list needs its own sort.
    std::sort(names.begin(), names.end(),
        [](const CString& a, const CString& b) { return a.str() < b.str(); });
    return names;
}

CString CTextureFillRibbon::TexturePath(const CString& name)
{
    return FindTextureFile(name, ProgramTextureFolder());
}

CComboBox* CTextureFillRibbon::Names()
{
    return dynamic_cast<CComboBox*>(GetDlgItem(IDC_NAMES));
}

void CTextureFillRibbon::FillTextureList()
{
    CComboBox* list = Names();
    if (!list)
        return;
    list->ResetContent();
    for (const CString& name : ListTextures())
        list->AddString(name);
    // The emptied name is what OnInitDialog tests to decide on an import.
    if (list->GetCount() == 0) {
        m_textureName.Empty();
        return;
    }
    // The exact search goes first, so that a name which also begins a longer one isn't mistaken
    // for it.
    int at = m_textureName.IsEmpty() ? -1 : list->FindStringExact(-1, m_textureName);
    if (at < 0 && !m_textureName.IsEmpty())
        at = list->FindString(-1, m_textureName);
    if (at < 0)
        at = 0;
    list->SetCurSel(at);
    // Reads the entry back, so a match on the beginning, or the fallback to the first entry,
    // becomes the full name.
    list->GetLBText(at, m_textureName);
}

// Without repeat the field is blank and disabled, but m_scale keeps its number and shows again
// when repeat is ticked.
void CTextureFillRibbon::ShowRepeat()
{
    CWnd* scale = GetDlgItem(IDC_SCALE);
    if (!scale)
        return;
    scale->EnableWindow(m_repeat ? TRUE : FALSE);
    if (m_repeat)
        SetDlgItemText(IDC_SCALE, FormatValueTrimmed(m_scale, kLengthPrecision).c_str());
    else
        SetDlgItemText(IDC_SCALE, "");
    // Cleared last, since writing the text above raises EN_CHANGE, which sets the flag.
    m_scaleEdited = 0;
}

BOOL CTextureFillRibbon::OnInitDialog()
{
    const BOOL result = CKdDialog::OnInitDialog();
    FillTextureList();
    ShowRepeat();
    // No texture to fill with: the command starts by asking for one.
    if (m_textureName.IsEmpty())
        PostMessage(WM_COMMAND, kImportAtStart, 0);
    return result;
}

void CTextureFillRibbon::DoDataExchange(CDataExchange* dx)
{
    DataExchangeGuard guard;
    // When reading, m_repeat still has its old value here because DDX_Check comes later. Unticking
    // thus saves the scale still in the field, and ticking doesn't try to read a number from a
    // blank one.
    if (m_repeat)
        ExchangeNumericField(dx, kScaleField, m_scale, &m_scaleEdited);
    DDX_Check(dx, IDC_REPEAT, m_repeat);
    if (Names()) {
        // The exchange works on a copy, and the member is assigned only after the length check.
        CString name = m_textureName;
        DDX_CBString(dx, IDC_NAMES, name);
        DDV_MaxChars(dx, name, kMostNameLength);
        m_textureName = name;
    }
}

void CTextureFillRibbon::OnOK()
{
    ExchangeRibbon(TRUE);
    CKdDialog::OnOK();
}

void CTextureFillRibbon::OnImport()
{
    // Saves what is in the controls first, as the refresh after an import writes the members back
    // over them.
    ExchangeRibbon(TRUE);
    CAppContext& app = GetAppContext();
    CString folder = app.paths[kBmpDir];
    if (ImportPictureToTextureFolder(folder, UserTextureFolder(), FALSE, "Load BMP Image File")) {
        // The folder is remembered only after a successful import. The refilled list keeps the
        // current texture selected; the new picture is chosen only if that search leads to it.
        app.paths[kBmpDir] = folder;
        FillTextureList();
        ExchangeRibbon(FALSE);
        ShowRepeat();
    }
    if (CWnd* preview = GetDlgItem(IDC_PREVIEW))
        preview->Invalidate();
}

void CTextureFillRibbon::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_PREVIEW || !dis || !dis->pDC || !(dis->itemAction & ODA_DRAWENTIRE)) {
        CKdDialog::OnDrawItem(id, dis);
        return;
    }
    const CRect rect(dis->rcItem);
    // White goes down first, so a name without a file, or a picture that doesn't load, leaves an
    // empty white box.
    dis->pDC->FillSolidRect(&rect, kWhite);
    const CString path = TexturePath(m_textureName);
    if (path.IsEmpty())
        return;
    CDibImage picture(path);
    if (!picture.IsEmpty())
        picture.Draw(dis->pDC, rect);
}
