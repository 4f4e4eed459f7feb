/*
 * Sets up a real main frame for each test and drives it by simulated clicks, while a recording
 * drawing notes which commands arrive. SetUp registers a template for that drawing, so a document
 * opened through OpenDrawing carries the recording handlers. A menu choice goes from OpenMenu
 * through ItemOf to a click on the item's rectangle, and its handler appends to g_reached. That
 * list and g_curveStaysEnabled are globals that outlast a fixture, so SetUp resets them.
 * IdentifyStrip stands apart and needs no frame.
 */
#include "frame_test_support.h"

#include "platform/profile.h"

#include "../support/user_input.h"

#include <QAction>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

std::vector<Reached> g_reached;
BOOL g_curveStaysEnabled = TRUE;

void PrintTo(const Reached& r, std::ostream* os)
{
    *os << r.id << " from " << r.source;
}

IMPLEMENT_DYNCREATE(RecordingDrawing, CKrdDoc)
IMPLEMENT_DYNCREATE(RecordingView, CViewBase)

void RecordingDrawing::Record(UINT id)
{
    // The source is read from the frame while the handler runs, so Record must be called from
    // inside the handler.
    g_reached.push_back({ id, GetFrameContext().GetLastCommandCode() });
}

void RecordingDrawing::OnLine()
{
    Record(10025);
    SetCurrentCommand(10025);
    GetFrameContext().ShowPrompt(10025, nullptr);
}

const CommandMap* RecordingDrawing::GetCommandMap() const
{
    using E = CommandEntries<RecordingDrawing>;
    // Built once, on the first call, and chained to the base class's map. The range entry hands
    // its handler the actual id, so command 25003 is recorded as 25003.
    static const CommandMap map(CKrdDoc::GetCommandMap(),
        {
            E::Command(10000, &RecordingDrawing::OnIdle),
            E::Command(10025, &RecordingDrawing::OnLine),
            E::Command(10026, &RecordingDrawing::OnCurve),
            E::Update(10026, &RecordingDrawing::OnUpdateCurve),
            E::Command(10019, &RecordingDrawing::OnSave),
            E::Command(10111, &RecordingDrawing::OnErase),
            E::Command(10045, &RecordingDrawing::OnHatch),
            E::Command(57643, &RecordingDrawing::OnUndo),
            E::Command(57634, &RecordingDrawing::OnCopy),
            E::Command(10478, &RecordingDrawing::OnCenterDrawing),
            E::CommandRange(25000, 26999, &RecordingDrawing::OnFileCommand),
        });
    return &map;
}

void MainFrameTest::SetUp()
{
    g_reached.clear();
    g_curveStaysEnabled = TRUE;
    // Installed ahead of the first assertion: googletest runs TearDown even when SetUp fails, and
    // it puts previousHandler back.
    previousHandler = SetMessageHandler(&messages);
    ASSERT_TRUE(dir.isValid());
    // Set before the application and frame are made, so that profile access during their start-up
    // already goes to the temporary folder.
    SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
    app = std::make_unique<CWinApp>();
    tmpl = new CMultiDocTemplate(3, RUNTIME_CLASS(RecordingDrawing), RUNTIME_CLASS(CMDIChildWnd),
        RUNTIME_CLASS(RecordingView));
    app->AddDocTemplate(tmpl);
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
    // Stays null if LoadFrame failed, and TearDown then leaves the frame alone.
    frameHandle = frame->GetSafeHwnd();
    app->m_pMainWnd = frame;
    frame->GetWidget()->resize(900, 650);
    frame->ShowWindow(SW_SHOW);
    frame->SetStartupFinished(TRUE);
    ProcessPending();
}

void MainFrameTest::TearDown()
{
    // A closed main window has taken its frame object with it: only the
    // handle kept is asked.
    if (frame && frameHandle && CWnd::FromHandle(frameHandle) == frame)
        frame->DestroyWindow();
    // Events left by the closing window run while the application object still exists.
    ProcessPending();
    app.reset();
    SetProfilePath(nullptr);
    SetMessageHandler(previousHandler);
}

RecordingDrawing* MainFrameTest::OpenDrawing()
{
    auto* doc = dynamic_cast<RecordingDrawing*>(tmpl->OpenDocumentFile(nullptr));
    ProcessPending();
    return doc;
}

QWidget* MainFrameTest::ActiveViewWidget() const
{
    CViewBase* view = frame->GetCurrentView();
    return view ? view->GetWidget() : nullptr;
}

QMenuBar* MainFrameTest::MenuBar() const
{
    return frame->GetMainWindow()->menuBar();
}

QMenu* MainFrameTest::OpenMenu(const QString& title)
{
    QMenuBar* bar = MenuBar();
    for (QAction* a : bar->actions()) {
        // The comparison is exact, so a title must include any & that marks its mnemonic.
        if (a->text() != title || !a->menu())
            continue;
        ProcessPending();
        test_support::UserClick(bar, bar->actionGeometry(a).center());
        if (!ProcessEventsUntil([a] { return a->menu()->isVisible(); }))
            return nullptr;
        return a->menu();
    }
    return nullptr;
}

// The text may be followed by a tab and a shortcut: "Undo" finds "Undo\tCtrl+Z" but not "Undo
// All".
QAction* MainFrameTest::ItemOf(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text || a->text().startsWith(text + "\t"))
            return a;
    return nullptr;
}

bool MainFrameTest::ChooseFromMenu(const QString& title, const QString& item)
{
    QMenu* menu = OpenMenu(title);
    if (!menu)
        return false;
    QAction* action = ItemOf(menu, item);
    if (!action) {
        // Closed here too, so that a failed choice leaves no pop-up open over later clicks.
        menu->close();
        return false;
    }
    test_support::UserClick(menu, menu->actionGeometry(action).center());
    menu->close();
    ProcessPending();
    return true;
}

std::optional<QSize> IdentifyStrip(int id, std::string* error)
{
    const QString identify = QStandardPaths::findExecutable("identify");
    if (identify.isEmpty())
        return std::nullopt;
    const QString path = QStringLiteral(TESSALY_SOURCE_DIR "/resources/bitmaps/%1.png").arg(id);
    QProcess p;
    p.start(identify, { "-format", "%w %h", path });
    if (!p.waitForFinished(10000) || p.exitCode() != 0) {
        *error = "identify failed: " + p.readAllStandardError().toStdString();
        // A default QSize is -1 by -1, which isEmpty() reports as empty.
        return QSize();
    }
    // Output "32 16" splits into two parts and gives 32 by 16; a part that is no number becomes 0.
    const QStringList wh = QString::fromUtf8(p.readAllStandardOutput()).split(' ');
    if (wh.size() != 2) {
        *error = "identify gave no size";
        return QSize();
    }
    return QSize(wh[0].toInt(), wh[1].toInt());
}
