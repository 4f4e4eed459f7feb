#include "ui/dialogs/text_art_fill_popup.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/cmd_target.h"
#include "ui/dialogs/text_art_dlg.h"

namespace {

constexpr WORD kNoFill = 10916;
constexpr WORD kSolidFill = 10917;
constexpr WORD kFillEffects = 10988;
constexpr WORD kCustomBrushColor = 10538;
constexpr WORD kMaterialTexture = 15434;
constexpr WORD kCustomEntityColor = 10036;
constexpr int kToolTop = 3 + 8 * 15 + 15;
constexpr int kToolHeight = 24;

struct Tool {
    WORD command;
    const char* label;
};
constexpr Tool kTools[] = { { kNoFill, "None" }, { kSolidFill, "Solid" },
    { kFillEffects, "Effects" }, { kCustomBrushColor, "Custom" }, { kMaterialTexture, "Material" },
    { kCustomEntityColor, "Custom" } };

const char* LabelOf(WORD command)
{
    for (const Tool& tool : kTools)
        if (tool.command == command)
            return tool.label;
    return "";
}

} // namespace

CFillColorPopup::CFillColorPopup(COLORREF initial, CTextArtDlg* dialog)
    : CColorPopup(
        initial, FALSE, dialog, dialog && dialog->FindSampleTextEntity() ? kTextSampleTag : 0)
    , m_dialog(dialog)
{
    if (!dialog)
        return;
    if (dialog->FindSampleTextEntity())
        m_commands = { kNoFill, kSolidFill, kFillEffects, kCustomBrushColor };
    else if (dialog->FindSample3DGridEntity())
        m_commands = { kMaterialTexture, kCustomEntityColor };
}

CButton* CFillColorPopup::GetToolButton(WORD command) const
{
    for (std::size_t i = 0; i < m_commands.size() && i < m_tools.size(); ++i)
        if (m_commands[i] == command)
            return m_tools[i].get();
    return nullptr;
}

int CFillColorPopup::OnCreate(LPCREATESTRUCT cs)
{
    if (CColorPopup::OnCreate(cs) == -1)
        return -1;
    // The tool row takes the place of More Colors...
    if (CWnd* more = GetDlgItem(kMoreColorsId))
        more->ShowWindow(SW_HIDE);
    if (m_commands.empty())
        return 0;
    const int width = 120 / int(m_commands.size());
    int left = (kWidth - 120) / 2;
    for (const WORD command : m_commands) {
        auto button = std::make_unique<CButton>();
        if (!button->Create(LabelOf(command), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                CRect(left, kToolTop, left + width, kToolTop + kToolHeight), this, command))
            return 0;
        m_tools.push_back(std::move(button));
        left += width;
    }
    UpdateTools();
    // The cell of the first selected sample object's colour, when the
    // sample has a selection.
    CKrdDoc* sample = m_dialog ? m_dialog->GetSampleDocument() : nullptr;
    int id = 0;
    if (sample && m_dialog->FindSampleTextEntity() && sample->GetFirstSelectedId(&id) && id > 0)
        if (CEntity* entity = sample->GetEntity(id)) {
            const COLORREF colour = entity->GetColor() & 0x00FFFFFF;
            const ColorTableSource table = GetColorTableSource();
            int found = -1;
            for (int cell = 0; table && cell < CColorGridList::kColumns * CColorGridList::kRows;
                 ++cell)
                if ((table(ColorGridEntry(cell)) & 0x00FFFFFF) == colour)
                    found = cell;
            GetGrid().SetCurSel(found);
        }
    return 0;
}

// Each tool follows the sample's state of its command: a command the sample
// does not offer (or whose part is not built) shows disabled.
void CFillColorPopup::UpdateTools()
{
    CKrdDoc* sample = m_dialog ? m_dialog->GetSampleDocument() : nullptr;
    for (std::size_t i = 0; i < m_commands.size() && i < m_tools.size(); ++i) {
        BOOL enabled = FALSE;
        const WORD command = m_commands[i];
        // Fill effects opens the Text Art dialog's own Fill Effects sheet on
        // the sample's text; Material & Texture's pages are not built.
        if (command == kFillEffects) {
            enabled = m_dialog && m_dialog->FindSampleTextEntity() != nullptr;
        } else if (sample && command != kMaterialTexture) {
            CTestCmdUI state(command);
            state.DoUpdate(sample, TRUE);
            enabled = state.m_bEnabled;
        }
        m_tools[i]->EnableWindow(enabled);
    }
}

BOOL CFillColorPopup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD command = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && lParam && GetToolButton(command)) {
        RunTool(command);
        return TRUE;
    }
    return CColorPopup::OnCommand(wParam, lParam);
}

void CFillColorPopup::RunTool(WORD command)
{
    // Fill effects is the dialog's: its sheet opens once the popup is gone.
    if (m_dialog && command == kFillEffects)
        m_dialog->PostMessage(WM_COMMAND, kFillEffects, 0);
    else if (m_dialog)
        m_dialog->RunSampleCommand(command, command == kNoFill);
    // The popup goes once the command has run, as Esc closes it.
    OnKeyDown(VK_ESCAPE, 1, 0);
}
