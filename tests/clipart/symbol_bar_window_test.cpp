// The symbol library bar in the real window: a tab per sub-folder of the
// symbol folder listing its drawings by their previews, and a drawing dragged
// from a list onto the view inserted there as a symbol; a right click shows
// the bars' pop-up.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/import/kd_import.h"
#include "frame/bars/symbol_bar.h"
#include "frame/main_frame.h"
#include "platform/cstring_qt.h"
#include "ui/controls/picture_list.h"
#include "view/symbol_drop.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// Drives the symbol library bar with simulated mouse input and looks at the drawing afterwards.
// The fixture fills a temporary symbol folder and points the application's symbol path at it; each
// window test then shows the bar by its command and works on the tabs and lists it finds. Entity
// counts taken before and after a gesture tell whether a symbol was inserted. A separate test asks
// DroppedSymbolPath directly, without a window, which dropped texts name a drawing.
constexpr WORD kSymbolLibrary = 15421;
constexpr QPoint kDropAt(500, 300);

// A drawing made from one of the shipped clips, as the symbol library's are.
bool MakeSymbol(const QString& clip, const QString& path)
{
    CKrdDoc document;
    document.OnNewDocument();
    document.SetCreatedNew(FALSE);
    CKdImport importer(&document);
    const QString shipped = QString(TESSALY_TEST_DATA) + "/../../resources/Clipart/" + clip;
    // A result of zero or less counts as failure, so no empty drawing is saved as a symbol.
    if (importer.ImportWmfPath(shipped.toUtf8().constData()) <= 0)
        return false;
    // The category folder is not there for the first clip saved in it. mkpath makes the missing
    // parents too and also succeeds when the folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return document.SaveDrawingFile(path.toUtf8().constData());
}

class SymbolBarWindow : public test_support::DrawingWindowTest {
protected:
    void PrepareApplication() override
    {
        const QString symbols = dir.filePath("Symbols");
        // The upper-case name checks that the extension is matched whatever its case. The chain
        // stops at the first failure, and the tests assert the flag before they rely on the
        // folder.
        made = MakeSymbol("Signs/stop.wmf", symbols + "/Signs/stop.tsy")
            && MakeSymbol("Signs/warning.wmf", symbols + "/Signs/WARNING.TSY")
            && MakeSymbol("Arrows/right.wmf", symbols + "/Arrows/right.tsy");
        // A file of another type and, below, a sub-folder inside a category: neither may turn up
        // in the list, which is expected to hold two drawings.
        QFile notes(symbols + "/Signs/notes.txt");
        made = made && notes.open(QIODevice::WriteOnly) && notes.write("x") == 1;
        QDir().mkpath(symbols + "/Signs/inner");
        app->paths[kSymbolDir] = FromQString(symbols);
    }
    int EntityCount() const
    {
        // Ids can have gaps, so each id below the next free one is looked up and only those that
        // still have an entity are counted.
        int count = 0;
        for (int id = 0; id < doc->GetNextEntityID(); ++id)
            count += doc->GetEntity(id) != nullptr;
        return count;
    }

    bool made = false;
};

} // namespace

TEST_F(SymbolBarWindow, TabsListTheFoldersDrawingsAndADragInsertsAtTheDropPoint)
{
    ASSERT_TRUE(made);
    CSymbolBar* bar = frame->GetSymbolBar();
    ASSERT_TRUE(bar && bar->GetTabs());
    Command(kSymbolLibrary);
    QApplication::processEvents();
    ASSERT_TRUE(bar->IsWindowVisible());

    QTabWidget* tabs = bar->GetTabs();
    std::vector<std::string> names;
    for (int i = 0; i < tabs->count(); ++i)
        names.push_back(tabs->tabText(i).toStdString());
    // Comparing the whole list checks the order as well: the tabs come by name, though Signs was
    // filled first.
    EXPECT_EQ(names, (std::vector<std::string> { "Arrows", "Signs" }));
    test_support::UserClick(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
    QApplication::processEvents();
    ASSERT_EQ(tabs->currentIndex(), 1);
    CSymbolListCtrl* list = bar->GetList(1);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    // Upper case sorts before lower case here: 'W' comes before 's', so WARNING.TSY is first. An
    // order that ignored case would put stop.tsy first.
    EXPECT_EQ(list->item(0)->text().toStdString(), "WARNING.TSY");
    EXPECT_EQ(list->item(1)->text().toStdString(), "stop.tsy");
    EXPECT_FALSE(bar->GetList(0)->isVisible());
    EXPECT_TRUE(list->isVisible());
    const QRect first = list->IconRect(0);
    // The area reaches 4 pixels past the icon at the left, top and right and 24 below it, so what
    // is drawn under the icon is compared too.
    test_support::ExpectPicture(
        test_support::ShownPicture(list->viewport(), first.adjusted(-4, -4, 4, 24)),
        "clipart/symbol_item");

    const int before = EntityCount();
    const int firstNew = doc->GetNextEntityID();
    const QPoint from = list->visualItemRect(list->item(1)).center();
    // The timer is armed before the press because the moves and the release must come from the
    // event loop. If the press starts a drag with a loop of its own, it returns only when the drag
    // is over, and a release written after it would come too late.
    QTimer::singleShot(0, [&] {
        test_support::UserMove(widget, kDropAt - QPoint(40, 0));
        test_support::UserMove(widget, kDropAt);
        test_support::UserRelease(widget, kDropAt);
    });
    test_support::UserPress(list->viewport(), from);
    QApplication::processEvents();
    // One symbol may bring in several entities, so the count only has to grow.
    ASSERT_GT(EntityCount(), before);
    // The symbol's handle, its lower-left corner, is the drop point.
    CPoint3D low(1e300, 1e300, 0);
    // Takes the lowest x and y over the new entities alone. The start value of 1e300 lies above
    // real coordinates, so the first entity found replaces it; ids without an entity are passed
    // over.
    for (int id = firstNew; id < doc->GetNextEntityID(); ++id) {
        CPoint3D a, b;
        if (CEntity* entity = doc->GetEntity(id)) {
            entity->GetExtents(a, b);
            low.x = std::min(low.x, a.x);
            low.y = std::min(low.y, a.y);
        }
    }
    const QPoint corner = WidgetAt(CPoint3D(low.x, low.y, 0));
    // Three pixels in all, across and down together, are allowed for rounding between drawing and
    // widget coordinates.
    EXPECT_LE((corner - kDropAt).manhattanLength(), 3) << corner.x() << "," << corner.y();
    test_support::ExpectPicture(Shown().copy(400, 150, 250, 250), "clipart/dropped_symbol");
}

TEST(DroppedSymbol, OnlyExistingDrawingFilesAreTaken)
{
    QTemporaryDir dir;
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. Both files stay empty, so the answer cannot depend on their contents.
    QFile(dir.filePath("plan.TSY")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    struct Case {
        QString text;
        bool taken;
    };
    const Case cases[] = {
        { dir.filePath("plan.TSY"), true },
        { dir.filePath("plan.TSY") + "\n", true },
        { dir.filePath("notes.txt"), false },
        { dir.filePath("gone.tsy"), false },
        { dir.filePath("plan.tsy.bak"), false },
        { dir.path() + ".tsy", false },
    };
    // An empty path from DroppedSymbolPath means the text was refused. The accepted cases cover an
    // upper-case extension and a line break after the name.
    for (const Case& c : cases)
        EXPECT_EQ(!DroppedSymbolPath(FromQString(c.text)).IsEmpty(), c.taken)
            << c.text.toStdString();
}

namespace {

// The titles of the pop-up menu a right click at `at` on `widget` opens
// (empty when none did).
std::vector<std::string> RightClickMenu(QWidget* widget, QPoint at)
{
    std::vector<std::string> items;
    // The menu can hold the click in its own event loop, so it is read and closed from a timer;
    // closing it lets that loop end. The titles are written through a reference to the local list,
    // so the timer has to fire before the method returns.
    QTimer::singleShot(50, [&items] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
            menu->close();
        }
    });
    test_support::UserMove(widget, at);
    test_support::UserPress(widget, at, Qt::RightButton);
    test_support::UserRelease(widget, at, Qt::RightButton);
    test_support::LetTheLoopRun();
    QApplication::processEvents();
    return items;
}

} // namespace

// A right click on the bar's list of symbols, or on its tabs, shows the
// bars' Toolbars pop-up, "S&ymbol Library" among them; no symbol is dragged.
TEST_F(SymbolBarWindow, ARightClickShowsTheToolbarsMenu)
{
    ASSERT_TRUE(made);
    CSymbolBar* bar = frame->GetSymbolBar();
    ASSERT_TRUE(bar && bar->GetTabs());
    Command(kSymbolLibrary);
    QApplication::processEvents();
    ASSERT_TRUE(bar->IsWindowVisible());
    QTabWidget* tabs = bar->GetTabs();
    ASSERT_GT(tabs->count(), 0);
    auto* list = qobject_cast<QListWidget*>(tabs->currentWidget());
    ASSERT_TRUE(list && list->count() > 0);
    const int before = EntityCount();
    const QPoint onItem = list->visualItemRect(list->item(0)).center();
    for (auto [name, widget, at] :
        { std::tuple("symbol", static_cast<QWidget*>(list->viewport()), onItem),
            std::tuple("tab row", static_cast<QWidget*>(tabs->tabBar()), QPoint(5, 5)) }) {
        const std::vector<std::string> items = RightClickMenu(widget, at);
        ASSERT_FALSE(items.empty()) << name;
        // The titles keep their ampersands, which mark the shortcut letters, so they are compared
        // with them.
        EXPECT_EQ(items.front(), "&Standard") << name;
        EXPECT_NE(std::find(items.begin(), items.end(), "S&ymbol Library"), items.end()) << name;
    }
    // Both right clicks together must leave the count alone; a click taken for a drag would have
    // added entities.
    EXPECT_EQ(EntityCount(), before);
}
