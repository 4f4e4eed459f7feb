// The frame's bars: the coordinate bar (made, shown, switched between its
// Cartesian and polar forms, its layer list) and the Coordinate Bar toggle.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "frame/bars/bar_support.h"
#include "frame/main_frame.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QScopeGuard>
#include <QToolBar>
#include <QWidget>

#include <vector>

namespace {

constexpr int kLayerComboEntered = 3;
constexpr int kFirstLayerItem = 1;

class PopupPaletteWatch;
class SharedPaletteFilter;
SharedPaletteFilter* NewSharedPaletteFilter(QObject* parent);

// The filter the palettes watched now join; none outside the frame's making
// of its bars.
SharedPaletteFilter* g_paletteRun = nullptr;

} // namespace

BOOL CMainFrame::CreateCoordinateBar(CWnd* parent, int toolTips)
{
    const UINT form
        = m_polarCoordinates ? CCoordinateBar::kPolarTemplate : CCoordinateBar::kCartesianTemplate;
    DWORD style = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    if (toolTips)
        style |= CBRS_TOOLTIPS;
    if (!m_coordinateBar.Create(parent, form, style, form))
        return FALSE;
    m_coordinateBar.CreateFieldControls();
    m_coordinateBar.SetWindowText("Coordinate Bar");
    CLayerComboBox& layers = m_coordinateBar.GetLayerList();
    if (layers.GetSafeHwnd()) {
        for (int layer = 0; layer < CCoordinateBar::kLayers; ++layer) {
            const int item = layers.AddString("");
            layers.SetItemData(item, std::uintptr_t(layer) << 16);
        }
        layers.SetCurSel(kFirstLayerItem);
    }
    for (UINT id = CCoordinateBar::kFieldX; id <= CCoordinateBar::kFieldDY; ++id)
        if (CKdEdit* field = m_coordinateBar.GetField(id))
            field->SetWindowText("0");
    if (m_showCoordBar <= 0) {
        ShowControlBar(&m_coordinateBar, FALSE, FALSE);
        RecalcLayout();
    }
    return TRUE;
}

BOOL CMainFrame::IsCoordinateBarVisible() const
{
    return HasCoordinateBar() && m_coordinateBar.IsWindowVisible();
}

void CMainFrame::ShowCoordinateBar()
{
    if (!HasCoordinateBar() && !CreateCoordinateBar(this, m_toolTips))
        return;
    m_coordinateBarCreated = TRUE;
    ShowControlBar(&m_coordinateBar, TRUE, FALSE);
    const CKrdDoc* doc = GetCurrentDocument();
    SelectLayerComboItem(doc ? doc->GetCurrentLayer() : kFirstLayerItem);
    m_coordinateBar.UpdateWindow();
}

void CMainFrame::TogglePolarCoordinates()
{
    int layer = kFirstLayerItem;
    if (HasCoordinateBar()) {
        layer = GetLayerComboSelection();
        m_coordinateBar.DestroyWindow();
    }
    m_polarCoordinates = !m_polarCoordinates;
    // Made again without tool tips, whatever the setting.
    const int shown = m_showCoordBar;
    m_showCoordBar = 1;
    const BOOL made = CreateCoordinateBar(this, 0);
    m_showCoordBar = shown;
    if (!made)
        return;
    SelectLayerComboItem(layer < 0 ? kFirstLayerItem : layer);
    ShowControlBar(&m_coordinateBar, m_showCoordBar > 0, FALSE);
    RecalcLayout();
}

void CMainFrame::FocusCoordinateBar()
{
    CKdEdit* field
        = HasCoordinateBar() ? m_coordinateBar.GetField(CCoordinateBar::kFieldX) : nullptr;
    if (!field)
        return;
    field->SetFocus();
    field->SetSel(0, -1);
}

void CMainFrame::ApplyLockedCoordinates(double* x, double* y) const
{
    if (HasCoordinateBar())
        m_coordinateBar.ApplyLockedCoordinates(x, y);
}

void CMainFrame::ShowCoordinateText(const CKrdDoc& document, UINT field, const char* text)
{
    if (!HasCoordinateBar() || !IsCoordinateBarVisible() || GetCurrentDocument() != &document)
        return;
    CKdEdit* edit = m_coordinateBar.GetField(field);
    if (!edit || !text)
        return;
    edit->SetWindowText(text);
    if (CWnd::GetFocus() == edit)
        edit->SetSel(0, -1);
}

BOOL CMainFrame::HasLayerCombo() const
{
    auto& bar = const_cast<CCoordinateBar&>(m_coordinateBar);
    return HasCoordinateBar() && bar.GetLayerList().GetSafeHwnd() != nullptr;
}

int CMainFrame::GetLayerComboSelection() const
{
    if (!HasLayerCombo())
        return -1;
    return const_cast<CCoordinateBar&>(m_coordinateBar).GetLayerList().GetCurSel();
}

int CMainFrame::SelectLayerComboItem(int index)
{
    if (!HasLayerCombo())
        return 0;
    return m_coordinateBar.GetLayerList().SetCurSel(index);
}

void CMainFrame::EnterLayerCombo()
{
    m_rememberedLayer = GetLayerComboSelection();
    m_layerComboState = kLayerComboEntered;
}

namespace {

constexpr WORD kFromProgram = 4;
constexpr WORD kProgramCommandStarted = 10369;
constexpr WORD kResumeProgram = 10361;

// A bar command that a running macro-language program gave: the program
// hears that its command started, and resumes once the command is done.
class ProgramCommandHandshake {
public:
    explicit ProgramCommandHandshake(CMainFrame& frame)
        : m_frame(frame)
        , m_fromProgram(frame.TakeCommandSource() == kFromProgram)
    {
        if (m_fromProgram)
            GetAppContext().PostToMacroRunWindow(kProgramCommandStarted);
    }
    ~ProgramCommandHandshake()
    {
        if (m_fromProgram)
            m_frame.PostCommand(kResumeProgram, 0);
    }
    ProgramCommandHandshake(const ProgramCommandHandshake&) = delete;
    ProgramCommandHandshake& operator=(const ProgramCommandHandshake&) = delete;

private:
    CMainFrame& m_frame;
    bool m_fromProgram;
};

} // namespace

void CMainFrame::OnToggleCoordinateBar()
{
    const ProgramCommandHandshake handshake(*this);
    const bool show = !IsCoordinateBarVisible();
    m_showCoordBar = show ? 1 : 0;
    if (show)
        ShowCoordinateBar();
    else
        ShowControlBar(&m_coordinateBar, FALSE, FALSE);
}

void CMainFrame::OnUpdateCoordinateBar(CCmdUI* ui)
{
    ui->SetCheck(IsCoordinateBarVisible() ? 1 : 0);
}

void CMainFrame::GetWorkspaceRect(RECT* out) const
{
    if (!out)
        return;
    // Where the bars lie now, not where the profile last kept them: the
    // drawing windows' area itself.
    const QMdiArea* area = GetMdiArea();
    if (!area) {
        GetClientRect(out);
        ClientToScreen(out);
        return;
    }
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    *out = CRect(origin.x(), origin.y(), origin.x() + area->width(), origin.y() + area->height());
}

// --- The Command bar and the tool palettes ---------------------------------------

namespace {

constexpr UINT kCommandBarId = 4250;
constexpr UINT kFillColourBar = 4268;
constexpr UINT kFirstPaletteToggle = 10527; // Viewing; then Lines, 2-D Shapes, 3-D Objects

struct PaletteSpec {
    UINT id;
    int row; // the row of related commands it holds
    const char* title;
};
// By the Command bar's buttons 1 to 4.
constexpr PaletteSpec kPalettes[4] = {
    { 4260, 1, "Viewing" },
    { 4262, 2, "Lines" },
    { 4264, 3, "2-D Shapes" },
    { 4252, 4, "3-D Objects" },
};

} // namespace

bool CMainFrame::CreateCommandBars()
{
    const DWORD style = WS_CHILD | CBRS_ALIGN_TOP | CBRS_BORDER_TOP | CBRS_FLYBY | CBRS_SIZE_DYNAMIC
        | (m_toolTips ? CBRS_TOOLTIPS : 0);
    const auto& list = m_buttonTables.GetCommandBarList();
    const std::vector<UINT> ids(list.begin(), list.end());
    // Hidden until its toggle shows it: the drawing windows keep their size.
    if (!m_commandBar.CreateEx(this, TBSTYLE_FLAT, style, RECT {}, kCommandBarId)
        || !m_commandBar.SetButtons(ids.data(), int(ids.size())) || !m_commandBar.LoadBarBitmap())
        return false;
    m_commandBar.SetWindowText("Command");
    m_commandBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_commandBar, AFX_IDW_DOCKBAR_LEFT);
    // The colour bar goes with it.
    if (!m_colourBar.CreateColourBar(this, style))
        return false;
    m_colourBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_colourBar, AFX_IDW_DOCKBAR_LEFT);
    // The creation order of the palettes: 3-D Objects, Viewing, Lines, 2-D Shapes.
    // Their watches share one application filter.
    g_paletteRun = NewSharedPaletteFilter(GetWidget());
    const auto endRun = qScopeGuard([] { g_paletteRun = nullptr; });
    for (int k : { 3, 0, 1, 2 }) {
        CToolPaletteBar& bar = m_toolPalettes[std::size_t(k)];
        int cells[CommandButtonTables::kRowCells];
        m_buttonTables.GetFlyoutRow(kPalettes[k].row, cells);
        const int n = m_buttonTables.GetFlyoutRowLength(kPalettes[k].row);
        std::vector<UINT> row(cells, cells + n);
        if (!bar.CreateEx(this, TBSTYLE_FLAT, style, RECT {}, kPalettes[k].id)
            || !bar.SetButtons(row.data(), int(row.size())) || !bar.LoadBarBitmap())
            return false;
        bar.SetWindowText(kPalettes[k].title);
        bar.EnableDocking(CBRS_ALIGN_ANY);
        WatchPalette(&bar);
    }
    return true;
}

CToolPaletteBar* CMainFrame::GetToolPalette(int button)
{
    if (button < 1 || button > 4)
        return nullptr;
    CToolPaletteBar& bar = m_toolPalettes[std::size_t(button - 1)];
    return bar.GetSafeHwnd() ? &bar : nullptr;
}

void CMainFrame::OnToggleCommandBar()
{
    if (!m_commandBar.GetSafeHwnd())
        return;
    const BOOL show = !m_commandBar.IsWindowVisible();
    ShowControlBar(&m_commandBar, show, FALSE);
    if (m_colourBar.GetSafeHwnd())
        ShowControlBar(&m_colourBar, show, FALSE);
    if (show)
        FitFloatingBarToScreen(&m_commandBar);
}

void CMainFrame::OnUpdateCommandBar(CCmdUI* ui)
{
    ui->SetCheck(m_commandBar.GetSafeHwnd() && m_commandBar.IsWindowVisible() ? 1 : 0);
}

BOOL CMainFrame::OnTogglePalette(UINT id)
{
    const int button = int(id - kFirstPaletteToggle) + 1;
    CToolPaletteBar* palette = GetToolPalette(button);
    if (!palette)
        return TRUE;
    if (palette->IsWindowVisible()) {
        ShowControlBar(palette, FALSE, FALSE);
        return TRUE;
    }
    FloatBesideCommandButton(palette, button);
    return TRUE;
}

void CMainFrame::FloatBesideCommandButton(CPaletteBar* palette, int button)
{
    CRect rect;
    if (m_commandBar.GetSafeHwnd() && m_commandBar.GetItemRect(button, &rect)) {
        m_commandBar.ClientToScreen(&rect);
        FloatPopupPalette(palette, CPoint(rect.right + 3, rect.top + 3));
    }
    ShowControlBar(palette, TRUE, FALSE);
    FitFloatingBarToScreen(palette);
    palette->SetFocus();
}

void CMainFrame::OnUpdatePalette(CCmdUI* ui)
{
    const CToolPaletteBar* palette = GetToolPalette(int(ui->m_nID - kFirstPaletteToggle) + 1);
    ui->SetCheck(palette && palette->IsWindowVisible() ? 1 : 0);
}

// --- Pop-up palettes -----------------------------------------------------------------

namespace {

constexpr const char* kPopupWatched = "tessalyPopupWatched";
constexpr const char* kPopupAt = "tessalyPopupAt"; // where it popped up

// The pop-up side of a palette's frame: Esc hides the palette when it floats
// and gives the keyboard back to the frame, a pick hides a pop-up, and a
// pop-up dragged by its caption (moved from where it popped up) becomes an
// ordinary floating bar with its close box.
// The one application filter of the palettes made together as the frame
// makes its bars, holding their watches newest first, as their own filters
// installed one after another would stand: every event of the program passes
// one filter for them instead of four.
class SharedPaletteFilter : public QObject {
public:
    explicit SharedPaletteFilter(QObject* parent)
        : QObject(parent)
    {
    }

    // Installed with its first watch, where that watch's own filter would go.
    void Add(PopupPaletteWatch* watch)
    {
        if (!m_installed) {
            QCoreApplication::instance()->installEventFilter(this);
            m_installed = true;
        }
        m_members.insert(m_members.begin(), watch);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<PopupPaletteWatch>> m_members;
    bool m_installed = false;
};

class PopupPaletteWatch : public QObject {
public:
    PopupPaletteWatch(CPaletteBar* bar, QDockWidget* dock)
        : QObject(dock)
        , m_bar(bar->GetSafeHwnd())
        , m_dock(dock)
    {
        dock->installEventFilter(this);
        // Esc reaches whichever of the palette's buttons has the keyboard.
        if (g_paletteRun)
            g_paletteRun->Add(this);
        else
            QCoreApplication::instance()->installEventFilter(this);
        // A pop-up goes when the keyboard leaves it.
        connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
    }

    bool Filter(QObject* watched, QEvent* event) { return eventFilter(watched, event); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (Inside(qobject_cast<QWidget*>(watched))) {
                Escape();
                return true;
            }
        }
        // Moved from where it popped up: dragged by its caption.
        if (watched == m_dock && event->type() == QEvent::Move)
            if (CPaletteBar* bar = Bar(); bar && bar->IsPopup() && m_dock->isFloating()
                && m_dock->pos() != m_dock->property(kPopupAt).toPoint()) {
                bar->SetPopup(FALSE);
                m_dock->setFeatures(m_dock->features() | QDockWidget::DockWidgetClosable);
            }
        return false;
    }

private:
    CPaletteBar* Bar() const { return dynamic_cast<CPaletteBar*>(CWnd::FromHandle(m_bar)); }
    void Escape()
    {
        CPaletteBar* bar = Bar();
        CMainFrame* frame = GetMainFrame();
        if (!bar || !frame)
            return;
        if (bar->IsWindowVisible() && bar->IsFloating())
            frame->ShowControlBar(bar, FALSE, FALSE);
        frame->SetFocus();
    }
    bool Inside(const QWidget* w) const { return w && (w == m_dock || m_dock->isAncestorOf(w)); }
    void FocusMoved(QWidget* from, QWidget* to)
    {
        if (!Inside(from) || Inside(to))
            return;
        CPaletteBar* bar = Bar();
        CMainFrame* frame = GetMainFrame();
        if (bar && frame && bar->IsPopup() && bar->IsWindowVisible())
            frame->ShowControlBar(bar, FALSE, FALSE);
    }

    HWND m_bar;
    QDockWidget* m_dock;
};

SharedPaletteFilter* NewSharedPaletteFilter(QObject* parent)
{
    return new SharedPaletteFilter(parent);
}

bool SharedPaletteFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A watch acts on a key or on its frame's move alone.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Move)
        return false;
    // Esc may close a palette and its watch with it: those gone meanwhile
    // are passed over, as a removed filter is.
    const std::vector<QPointer<PopupPaletteWatch>> members = m_members;
    for (const QPointer<PopupPaletteWatch>& member : members)
        if (member && member->Filter(watched, event))
            return true;
    return false;
}

QDockWidget* DockOf(CControlBar* bar)
{
    QWidget* w = bar && bar->GetWidget() ? bar->GetWidget()->parentWidget() : nullptr;
    for (; w; w = w->parentWidget())
        if (auto* dock = qobject_cast<QDockWidget*>(w))
            return dock;
    return nullptr;
}

} // namespace

void CMainFrame::WatchPalette(CPaletteBar* bar)
{
    // One watch a bar's frame.
    QDockWidget* dock = bar ? DockOf(bar) : nullptr;
    if (dock && !dock->property(kPopupWatched).toBool()) {
        dock->setProperty(kPopupWatched, true);
        new PopupPaletteWatch(bar, dock);
    }
}

void CMainFrame::FloatPopupPalette(CPaletteBar* bar, CPoint point)
{
    if (!bar || !bar->GetSafeHwnd())
        return;
    FloatControlBar(bar, point);
    QDockWidget* dock = DockOf(bar);
    if (!dock)
        return;
    bar->SetPopup(TRUE);
    dock->setProperty(kPopupAt, dock->pos());
    // A caption, no close box.
    dock->setFeatures(dock->features() & ~QDockWidget::DockWidgetClosable);
    WatchPalette(bar);
}

void CMainFrame::FitFloatingBarToScreen(CControlBar* bar)
{
    QDockWidget* dock = bar && bar->GetSafeHwnd() && bar->IsFloating() ? DockOf(bar) : nullptr;
    if (!dock || !dock->isVisible())
        return;
    // Its size as laid out now.
    if (QLayout* layout = dock->layout())
        layout->activate();
    const QRect frame = dock->frameGeometry();
    int x = frame.x();
    int y = frame.y();
    ClampWindowToScreen(frame.width(), frame.height(), &x, &y);
    if (x == frame.x() && y == frame.y())
        return;
    const QPoint to = dock->pos() + QPoint(x - frame.x(), y - frame.y());
    // A pop-up stays one: it is where it popped up.
    if (auto* palette = dynamic_cast<CPaletteBar*>(bar); palette && palette->IsPopup())
        dock->setProperty(kPopupAt, to);
    dock->move(to);
}

// --- The property bar and the Smartmouse bar -----------------------------------------

namespace {

constexpr UINT kPropertyBarId = 10947;
constexpr int kSmartmouseColumns = 5;
constexpr int kSmartmouseButton = 3; // the Command bar's button it floats beside

} // namespace

bool CMainFrame::CreatePropertyBars()
{
    const DWORD tips = m_toolTips ? CBRS_TOOLTIPS : 0;
    const std::vector<UINT>& snaps = CSmartmouseBar::SnapButtons();
    if (!m_smartmouseBar.CreateEx(this, TBSTYLE_FLAT,
            WS_CHILD | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | tips,
            RECT {}, CSmartmouseBar::kBarId)
        || !m_smartmouseBar.SetButtons(snaps.data(), int(snaps.size()))
        || !m_smartmouseBar.LoadBarBitmap())
        return false;
    m_smartmouseBar.SetWindowText("Smartmouse Priority List");
    m_smartmouseBar.SetColumns(kSmartmouseColumns);
    // The buttons as made are the ones Reset gives back; the user's come
    // back from the profile.
    m_smartmouseBar.FinishLoading();
    m_smartmouseBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_smartmouseBar, AFX_IDW_DOCKBAR_RIGHT);
    ShowControlBar(&m_smartmouseBar, FALSE, FALSE);

    if (!m_propertyBar.CreateEx(this, TBSTYLE_FLAT,
            WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY
                | CBRS_SIZE_FIXED | tips,
            RECT {}, kPropertyBarId)
        || !SetPropertyBarGeneral())
        return false;
    m_propertyBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    DockControlBar(&m_propertyBar, AFX_IDW_DOCKBAR_TOP);
    return true;
}

void CMainFrame::OnToggleSmartmouseBar()
{
    if (!m_smartmouseBar.GetSafeHwnd())
        return;
    if (m_smartmouseBar.IsWindowVisible()) {
        ShowControlBar(&m_smartmouseBar, FALSE, FALSE);
        return;
    }
    FloatBesideCommandButton(&m_smartmouseBar, kSmartmouseButton);
}

void CMainFrame::OnUpdateSmartmouseBar(CCmdUI* ui)
{
    ui->SetCheck(IsSmartmouseBarVisible() ? 1 : 0);
}

void CMainFrame::ToggleSmartmouseBar()
{
    if (!m_smartmouseBar.GetSafeHwnd())
        return;
    m_smartmouseBar.SetColumns(kSmartmouseColumns);
    if (m_smartmouseBar.IsWindowVisible()) {
        ShowControlBar(&m_smartmouseBar, FALSE, FALSE);
        return;
    }
    // A floating bar is fitted once shown: the fit measures the shown frame.
    ShowControlBar(&m_smartmouseBar, TRUE, FALSE);
    FitFloatingBarToScreen(&m_smartmouseBar);
}

BOOL CMainFrame::IsSmartmouseBarVisible() const
{
    return m_smartmouseBar.GetSafeHwnd() && m_smartmouseBar.IsWindowVisible() ? TRUE : FALSE;
}

BOOL CMainFrame::OnToggleStandardBar(UINT)
{
    const ProgramCommandHandshake handshake(*this);
    if (!m_standardBar.GetSafeHwnd())
        return TRUE;
    ShowControlBar(&m_standardBar, !m_standardBar.IsWindowVisible(), FALSE);
    return TRUE;
}

void CMainFrame::OnUpdateStandardBar(CCmdUI* ui)
{
    ui->SetCheck(m_standardBar.GetSafeHwnd() && m_standardBar.IsWindowVisible() ? 1 : 0);
}

BOOL CMainFrame::OnToggleStatusBar(UINT)
{
    const ProgramCommandHandshake handshake(*this);
    if (!m_statusBar.GetSafeHwnd())
        return TRUE;
    m_showStatusBar = m_statusBar.IsWindowVisible() ? FALSE : TRUE;
    ShowControlBar(&m_statusBar, m_showStatusBar, FALSE);
    return TRUE;
}

void CMainFrame::OnUpdateStatusBar(CCmdUI* ui)
{
    ui->SetCheck(m_statusBar.GetSafeHwnd() && m_statusBar.IsWindowVisible() ? 1 : 0);
}

BOOL CMainFrame::OnToggleOwnBar(UINT id)
{
    auto* bar = dynamic_cast<CControlBar*>(GetControlBar(id));
    if (!bar || !bar->GetSafeHwnd())
        return FALSE; // the framework's bar check
    const BOOL show = bar->IsWindowVisible() ? FALSE : TRUE;
    if (auto* palette = dynamic_cast<CPaletteBar*>(bar))
        palette->SetShown(show);
    ShowControlBar(bar, show, FALSE);
    return TRUE;
}

void CMainFrame::OnUpdateOwnBar(CCmdUI* ui)
{
    const CControlBar* bar = GetControlBar(ui->m_nID);
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar && bar->GetSafeHwnd() && bar->IsWindowVisible() ? 1 : 0);
}

// --- Floating bars while no drawing is open --------------------------------------------

// Their visibility is kept by the frame (the profile is not rewritten each
// time the last drawing closes). The user toolboxes are not built yet.
void CMainFrame::HideFloatingBars()
{
    m_floatingBarsHidden = TRUE;
    if (m_commandBar.GetSafeHwnd()) {
        m_commandToolShown = m_commandBar.IsWindowVisible();
        ShowControlBar(&m_commandBar, FALSE, FALSE);
    }
    if (m_colourBar.GetSafeHwnd()) {
        m_colourBarShown = m_colourBar.IsWindowVisible();
        ShowControlBar(&m_colourBar, FALSE, FALSE);
    }
    if (CPaletteBar* fill = GetColourPalette(kFillColourBar)) {
        m_colorToolShown = fill->IsWindowVisible();
        if (m_colorToolShown)
            ShowControlBar(fill, FALSE, FALSE);
    }
    // The toolboxes go too; their shown flags stay what the user chose.
    for (int slot = 0; slot < kToolboxSlots; ++slot)
        if (CKdHotToolBar* bar = GetToolbox(slot); bar && bar->GetSafeHwnd()) {
            bar->SetVisibleBeforeHiding(bar->IsWindowVisible());
            if (bar->IsWindowVisible())
                ShowControlBar(bar, FALSE, FALSE);
        }
    RecalcLayout();
    SetFocus();
}

void CMainFrame::RestoreFloatingBars()
{
    if (!m_floatingBarsHidden)
        return;
    m_floatingBarsHidden = FALSE;
    if (m_commandBar.GetSafeHwnd() && m_commandToolShown)
        ShowControlBar(&m_commandBar, TRUE, FALSE);
    if (m_colourBar.GetSafeHwnd() && m_colourBarShown)
        ShowControlBar(&m_colourBar, TRUE, FALSE);
    CPaletteBar* fill = GetColourPalette(kFillColourBar);
    if (fill && m_colorToolShown)
        ShowControlBar(fill, TRUE, FALSE);
    for (int slot = 0; slot < kToolboxSlots; ++slot)
        if (CKdHotToolBar* bar = GetToolbox(slot);
            bar && bar->GetSafeHwnd() && bar->WasVisibleBeforeHiding()) {
            bar->SetVisibleBeforeHiding(FALSE);
            ShowControlBar(bar, TRUE, FALSE);
        }
    RecalcLayout();
    SetFocus();
}
