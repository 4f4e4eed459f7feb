// The symbol library bar: a tab per sub-folder of the symbol folder, each
// with the list of its drawings.
#include "frame/bars/symbol_bar.h"

#include "context/app_context.h"
#include "frame/bars/bar_support.h"
#include "platform/cstring_qt.h"
#include "raster/dib_image.h"
#include "ui/controls/picture_list.h"

#include <QDir>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// Room for the list of symbols.
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;

// The length test turns away a file named just ".tsy"; "a.TSY", with five characters, passes.
bool IsDrawingName(const QString& name)
{
    return name.endsWith(".tsy", Qt::CaseInsensitive) && name.size() > 4;
}

} // namespace

BOOL CSymbolBar::Create(CWnd* frame, const char* title, UINT id, DWORD style)
{
    return CSizingControlBar2::Create(frame, title, id, style);
}

// Without a widget the bar still counts as created, but m_tabs stays null, which RebuildTabs and
// GetList both allow for. The layout and the tab widget are children of the bar's widget, so Qt
// deletes them with it.
int CSymbolBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CSizingControlBar2::OnCreate(cs) == -1)
        return -1;
    QWidget* widget = GetWidget();
    if (!widget)
        return 0;
    widget->setMinimumSize(kMinWidth, kMinHeight);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tabs = new QTabWidget(widget);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);
    RebuildTabs();
    return 0;
}

void CSymbolBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // Nothing on it follows a command.
}

// An empty setting stays empty rather than becoming "/", the root folder; "lib/sym" becomes
// "lib/sym/", ready for a name to be appended.
CString CSymbolBar::GetSymbolFolder()
{
    CString folder = GetAppContext().GetSymbolDir();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += '/';
    return folder;
}

// Null before the tabs exist and for an index without a tab, as QTabWidget::widget then returns
// null.
CSymbolListCtrl* CSymbolBar::GetList(int tab) const
{
    return m_tabs ? dynamic_cast<CSymbolListCtrl*>(m_tabs->widget(tab)) : nullptr;
}

void CSymbolBar::ScanFolders()
{
    m_folders.clear();
    const QDir folder(ToQString(GetSymbolFolder()));
    // The empty setting needs its own test: QDir takes an empty path as the working directory,
    // which exists and would fill the bar with unrelated folders.
    if (GetSymbolFolder().IsEmpty() || !folder.exists())
        return;
    for (const QString& name :
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted))
        m_folders.push_back(FromQString(name));
    std::sort(m_folders.begin(), m_folders.end());
}

// The caller must pass a valid index into m_folders, since it is used unchecked.
int CSymbolBar::FillList(int tab, CSymbolListCtrl& list)
{
    const QString folderPath = ToQString(GetSymbolFolder() + m_folders[std::size_t(tab)]);
    std::vector<CString> names;
    for (const QString& name : QDir(folderPath).entryList(QDir::Files, QDir::Unsorted)) {
        if (IsDrawingName(name))
            names.push_back(FromQString(name));
    }
    std::sort(names.begin(), names.end());
    for (const CString& name : names) {
        auto* item = new QListWidgetItem(ToQString(name));
        item->setData(CSymbolListCtrl::kFolderRole, folderPath);
        list.addItem(item);
        auto picture = std::make_unique<CDibImage>();
        picture->LoadPreview(FromQString(folderPath + "/") + name);
        // The entry is tied to the row just added, count() - 1, so addItem has to come first. The
        // picture's ownership moves to the list.
        list.AddEntry(std::move(picture), list.count() - 1);
    }
    return int(names.size());
}

void CSymbolBar::OnRButtonDown(UINT flags, CPoint point)
{
    CSizingControlBar2::OnRButtonDown(flags, point);
    ShowToolbarsMenu(this, point);
}

void CSymbolBar::RebuildTabs()
{
    if (!m_tabs)
        return;
    while (m_tabs->count() > 0) {
        // The page is fetched before its tab goes, because afterwards index 0 is the next tab.
        // removeTab does not delete the page, hence the explicit delete.
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    ScanFolders();
    // Tabs are added in the order of m_folders, so one index serves for the folder, its tab and
    // GetList.
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
        auto* list = new CSymbolListCtrl(m_tabs);
        // The click arrives in the list's coordinates and is mapped to the bar's, the ones
        // OnRButtonDown also hands to the menu.
        list->SetRightClickHandler([this, list](QPoint at) {
            const QPoint onBar = GetWidget() ? list->mapTo(GetWidget(), at) : at;
            ShowToolbarsMenu(this, CPoint(onBar.x(), onBar.y()));
        });
        FillList(int(i), *list);
        m_tabs->addTab(list, ToQString(m_folders[i]));
    }
    if (!m_folders.empty())
        m_tabs->setCurrentIndex(0);
}
