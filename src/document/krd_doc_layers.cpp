// The document's small window services: which view takes input, the layer
// flags as the coordinate bar's layer combo box shows and sets them, the
// steps of the display grid, the colour-change hook, and the hook through
// which the command dispatch hands the document its command table.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/resources.h"

#include <cmath>
#include <cstdio>

namespace {

CKrdDoc::CommandMapSource g_commandMapSource = nullptr;

// Layer flag bits.
constexpr BYTE kLayerInUse = 1;
constexpr BYTE kLayerVisible = 2;
constexpr BYTE kLayerEditable = 4;

// A grid drawn closer than this many pixels is replaced by one of half a
// drawing unit; the world width of a grid that follows the zoom.
constexpr double kFinestGridPixels = 3.0;
constexpr double kFinestGridSpacing = 0.5;
constexpr int kFloatingGridPixels = 26;

} // namespace

void CKrdDoc::SetCommandMapSource(CommandMapSource source)
{
    g_commandMapSource = source;
}

const CommandMap* CKrdDoc::GetCommandMap() const
{
    const CommandMap* base = CDocument::GetCommandMap();
    return g_commandMapSource ? g_commandMapSource(base) : base;
}

CViewPort* CKrdDoc::GetActiveView() const
{
    if (m_views.size() == 1)
        return m_views.front();
    return m_activeView;
}

void CKrdDoc::UpdateLayerUsage()
{
    for (BYTE& flags : m_layerFlags)
        flags = BYTE(flags & ~kLayerInUse);
    {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity())
            m_layerFlags[entity->GetLayer()] |= kLayerInUse;
    }
    if (GetFrameContext().HasCoordinateBar())
        SyncLayerCombo();
}

int CKrdDoc::SyncLayerCombo()
{
    CFrameContext& frame = GetFrameContext();
    return frame.HasLayerCombo() ? frame.SelectLayerComboItem(m_currentLayer) : 0;
}

void CKrdDoc::OnSelectCurrentLayer()
{
    CFrameContext& frame = GetFrameContext();
    if (!frame.HasCoordinateBar())
        return;
    if (frame.HasLayerCombo()) {
        const BYTE layer = BYTE(frame.GetLayerComboSelection());
        const BYTE old = m_layerFlags[layer];
        m_layerFlags[layer] = BYTE(old | kLayerVisible | kLayerEditable);
        SetCurrentLayer(layer);
        // Chosen while no command runs: a recorded macro sets the layer too.
        CAppContext& app = GetAppContext();
        if (app.IsMacroRecording() && GetCurrentCommand() == 10000
            && app.IsMacroAttributeRecorded(2, 0)) {
            std::fprintf(app.macroRecording.file, "SYS(3)=%d\r\n", int(layer));
            std::fflush(app.macroRecording.file);
        }
        if (!m_multipleLayer)
            SetMultipleLayer(FALSE);
        // A used layer that was hidden shows its entities at once.
        if (!(old & kLayerVisible) && (old & kLayerInUse)) {
            CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
            while (CEntity* entity = NextWalkEntity()) {
                if (entity->GetLayer() == layer)
                    entity->InvalidateInViews(nullptr, 1);
            }
        }
    }
    frame.FocusMainFrame();
}

// The dialog itself is not built yet: the command is refused.
void CKrdDoc::OnChangeLayer()
{
    MessageBeep(0);
}

// No Change Layer dialog can be open, so there is nothing to close.
void CKrdDoc::OnCloseLayerDialog()
{
}

void CKrdDoc::OnColorChanged()
{
}

double CKrdDoc::UpdateGridSteps(int spaceType)
{
    const CViewPort& view = ViewPortOf(GetActiveView());
    double spacing = GetAppContext().xGridSpaceFixed;
    if (spacing < kFinestGridPixels / view.GetZoomFactor())
        spacing = kFinestGridSpacing;
    spacing *= m_drawingUnit;
    double base = spacing;
    if (!m_gridFixed) {
        CPoint3D origin, across;
        view.DevicePointToWorld(POINT { 0, 0 }, &origin);
        view.DevicePointToWorld(POINT { kFloatingGridPixels, 0 }, &across);
        base = std::fabs(across.x - origin.x);
    }
    switch (spaceType) {
    case 0:
        m_gridSpacing = base;
        m_snapGridSpacing = base / 2.0;
        break;
    case 1:
        m_gridSpacing = 2.0 * base;
        m_snapGridSpacing = base;
        break;
    case 2:
        m_gridSpacing = m_snapGridSpacing = 2.0 * base;
        break;
    default:
        break;
    }
    return 0.0;
}

double CKrdDoc::GetGridStep()
{
    UpdateGridSteps(m_gridSpaceType);
    return m_snapGridSpacing;
}

double CKrdDoc::GetGridStepLarge()
{
    UpdateGridSteps(m_gridSpaceType);
    return m_gridSpacing;
}
