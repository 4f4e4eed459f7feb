// The drawing's file, view-number, window and program methods.
#include "app/krd_app.h"
#include "commands/dispatch/auto_parameter.h"
#include "commands/dispatch/merge_command.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "frame/main_frame.h"
#include "platform/compound_file.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/view_base.h"
#include "scripting/automation/automation_bus.h"
#include "scripting/automation/doc_method_steps.h"
#include "scripting/automation/kd2app.h"
#include "scripting/plexscript/script_run_window.h"

#include <QFileInfo>
#include <QWidget>

#include <string>
#include <vector>

namespace method_steps {

constexpr WORD kRunPlexscript = 10123;
constexpr WORD kResumeProgram = 10361;
constexpr WORD kSave = 10019;
constexpr WORD kSaveAs = 10020;
constexpr WORD kAutomationSave = 10440;
constexpr WORD kAutomationSaveAs = 10441;
constexpr WORD kAutomationSaveSelected = 10442;
constexpr WORD kSaveSelected = 10186;
constexpr WORD kCloseDrawing = 10387;
constexpr WORD kLoadSymbol = 10357;
constexpr WORD kMerge = 10132;
constexpr WORD kMergePlacement = 10043;
constexpr UINT kIdsNativeExtension = 503;

// --- Files and windows --------------------------------------------------------------------------

QString AbsolutePath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// The file a save under `path` writes: a name without an extension gets the
// drawing's own, as the save gives it.
QString SavedFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).fileName().contains('.'))
        return path;
    CString extension;
    if (!LoadString(kIdsNativeExtension, extension) || extension.IsEmpty())
        extension = ".KW2";
    return path + QString::fromUtf8(extension.GetString()).toLower();
}

} // namespace method_steps

QString WritingRefusal(const QString& member, const QString& path)
{
    const QString file = method_steps::SavedFile(path);
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return {};
    // Only a drawing is replaced by a drawing: a client's save never writes
    // over a file of another kind (a program, a document, a folder).
    if (info.isFile() && info.size() == 0)
        return {};
    if (info.isFile()) {
        CCompoundFileReader storage;
        if (storage.Open(file.toUtf8().constData()) && storage.OpenStream("Contents"))
            return {};
    }
    return QStringLiteral("%1 did not replace %2: it is not a Tessaly drawing.").arg(member, file);
}

namespace method_steps {

namespace {

MethodOutcome Refused(const QString& text)
{
    MethodOutcome out;
    out.errorName = QLatin1String(CAutomationBus::kFailedError);
    out.errorText = text;
    return out;
}

} // namespace

// Save As under a path (the drawing's own when empty and `ownWhenEmpty`).
MethodOutcome SaveUnder(MethodCall& c, const QString& path, bool ownWhenEmpty, const char* member)
{
    std::string target = path.isEmpty()
        ? (ownWhenEmpty ? std::string(c.doc.GetPathName().GetString()) : std::string())
        : AbsolutePath(path).toStdString();
    const QString refused = WritingRefusal(QLatin1String(member), QString::fromStdString(target));
    if (!refused.isEmpty())
        return Refused(refused);
    if (!StartAutomation(c, kSaveAs))
        return NoReply();
    c.doc.SetCommandFilePathExpanded(target);
    c.doc.SaveDrawing(kAutomationSaveAs, 1);
    return NoReply();
}

MethodOutcome Save(MethodCall& c)
{
    std::string own = c.doc.GetPathName().GetString();
    const QString refused = WritingRefusal(QStringLiteral("Save"), QString::fromStdString(own));
    if (!refused.isEmpty())
        return Refused(refused);
    if (!StartAutomation(c, kSave))
        return NoReply();
    c.doc.SetCommandFilePathExpanded(own);
    c.doc.SaveDrawing(kAutomationSave, 1);
    return NoReply();
}

// Save As with the client's save options: they hold for this save only
// (left set, a later save of the whole drawing would write only the
// selection over the user's file).
MethodOutcome SaveAsSpecial(MethodCall& c)
{
    c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
    if (!StartAutomation(c, kSaveAs))
        return NoReply();
    CAutoParameter* p = c.Parameter(0);
    if (!p)
        return NoReply();
    CKrdFileCommandState& state = c.app.GetFileCommandState();
    const CKrdFileCommandState before = state;
    BOOL b = FALSE;
    if (p->saveDouble.Take(&b))
        state.saveDouble = b;
    if (p->saveSelect.Take(&b))
        state.saveSelectedOnly = b;
    CString name;
    if (p->fileName.Take(&name)) {
        std::string path = AbsolutePath(QString::fromUtf8(name.GetString())).toStdString();
        const QString refused
            = WritingRefusal(QStringLiteral("SaveAsSpecial"), QString::fromStdString(path));
        if (!refused.isEmpty())
            return Refused(refused);
        c.doc.SetCommandFilePathExpanded(path);
        // The selection alone is written as a copy (the drawing keeps its
        // file), as Save Selected writes it; a save that renamed the drawing
        // would write it whole.
        c.doc.SaveDrawing(kAutomationSaveAs, state.saveSelectedOnly ? FALSE : TRUE);
    }
    state.saveDouble = before.saveDouble;
    state.saveSelectedOnly = before.saveSelectedOnly;
    return NoReply();
}

// Save Selected under the client's file: a copy of the selection alone
// (with the whole top-level groups it belongs to), as the menu's Save
// Selected writes it; the drawing keeps its own file and the options are
// back as they were after it. The menu handler's own save, which would
// first ask the user for a file, is not run.
MethodOutcome SaveSelected(MethodCall& c)
{
    c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
    if (!StartAutomation(c, kSaveSelected))
        return NoReply();
    CAutoParameter* p = c.Parameter(0);
    CString name;
    if (!p || !p->fileName.Take(&name))
        return NoReply();
    std::string path = AbsolutePath(QString::fromUtf8(name.GetString())).toStdString();
    const QString refused
        = WritingRefusal(QStringLiteral("SaveSelected"), QString::fromStdString(path));
    if (!refused.isEmpty())
        return Refused(refused);
    c.doc.SetCommandFilePathExpanded(path);
    CKrdFileCommandState& state = c.app.GetFileCommandState();
    const CKrdFileCommandState before = state;
    state.saveSelectedOnly = TRUE;
    c.doc.SaveDrawing(kAutomationSaveSelected, FALSE);
    state.saveDouble = before.saveDouble;
    state.saveSelectedOnly = before.saveSelectedOnly;
    return NoReply();
}

namespace {

// Load Symbol and Merge: the file is read and waits to be placed at the
// client's points (a missing one is said and ends the command). `placing`
// is the command the preparation leaves running.
MethodOutcome PlaceFile(MethodCall& c, WORD command, WORD placing,
    void (*prepare)(CKrdDoc& document, const char* path, BOOL ask))
{
    SetResult(c.doc, 0);
    const BOOL show = c.Bool(1);
    c.doc.SetAutomationInteraction(show ? 1 : 0);
    CAutoParameter* p = c.Parameter(0);
    if (!p)
        return ShortReply(-1);
    BOOL b = FALSE;
    if (p->fixedScale.Take(&b))
        c.app.SetScaleMode(b);
    if (p->selectLoad.Take(&b))
        c.app.SetSelectLoaded(b);
    if (!StartAutomation(c, command))
        return ShortReply(-1);
    CString name;
    if (p->fileName.Take(&name))
        prepare(c.doc, name.GetString(), show);
    // The preparation ended the command: nothing is left to place.
    if (c.doc.GetCurrentCommand() != placing)
        return ShortReply(ResultOf(c.doc));
    WORD completionId = placing;
    int points = 0;
    WORD flags = 0;
    int most = 0;
    c.app.ReadCommandRibbon(c.doc, command, &completionId, &points, 0, &flags, &most);
    CKrdDoc* doc = &c.doc;
    if (c.Bool(2) && c.doc.GetCommandPointCount(0) < most) {
        c.doc.SetAutomationDone(0);
        MethodOutcome out;
        out.waits = true;
        out.finish = [doc] { return ShortReply(ResultOf(*doc)); };
        out.closed = ShortReply(-1);
        return out;
    }
    c.doc.ExecuteCommand(placing, flags, 0, nullptr);
    return ShortReply(ResultOf(c.doc));
}

} // namespace

MethodOutcome LoadSymbol(MethodCall& c)
{
    return PlaceFile(
        c, kLoadSymbol, kLoadSymbol, [](CKrdDoc& document, const char* path, BOOL ask) {
            document.LoadSymbolFromPath(path, ask);
        });
}

MethodOutcome Merge(MethodCall& c)
{
    return PlaceFile(c, kMerge, kMergePlacement, &MergeFile);
}

MethodOutcome Close(MethodCall& c)
{
    if (c.Bool(0)) {
        // A save that is refused leaves the drawing open.
        MethodOutcome saved = SaveUnder(c, c.String(1), true, "Close");
        if (!saved.errorName.isEmpty())
            return saved;
    } else {
        c.doc.SetModifiedFlag(FALSE);
    }
    if (c.frame)
        c.frame->PostMessage(WM_COMMAND, kCloseDrawing, 0);
    return NoReply();
}

MethodOutcome Open(MethodCall& c)
{
    CAutoParameter* p = c.Parameter(0);
    CString name;
    if (p && p->fileName.Take(&name))
        c.app.OpenDrawingFile(name.GetString(), c.Bool(1));
    return NoReply();
}

// The frames of the drawing's views with their titles' numbers.
struct ViewFrame {
    CFrameWnd* frame = nullptr;
    CViewBase* view = nullptr;
    int number = 0;
    bool hasNumber = false;
};

std::vector<ViewFrame> ViewFrames(CKrdDoc& doc)
{
    std::vector<ViewFrame> frames;
    POSITION pos = doc.GetFirstViewPosition();
    while (pos) {
        CViewBase* view = doc.GetNextView(pos);
        ViewFrame f;
        f.view = view;
        f.frame = view ? view->GetParentFrame() : nullptr;
        if (f.frame) {
            CString title;
            f.frame->GetWindowText(title);
            const QString text = QString::fromUtf8(title.GetString());
            const int colon = text.lastIndexOf(':');
            bool ok = false;
            const int n = colon < 0 ? 0 : text.mid(colon + 1).trimmed().toInt(&ok);
            f.hasNumber = colon >= 0 && ok;
            f.number = f.hasNumber ? n : 0;
        }
        frames.push_back(f);
    }
    return frames;
}

bool IsActiveView(CKrdDoc& doc, CViewBase* view)
{
    return view && dynamic_cast<CViewPort*>(view) == doc.GetActiveView();
}

MethodOutcome GetActiveView(MethodCall& c)
{
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (IsActiveView(c.doc, f.view))
            return { ShortReply(f.number) };
    }
    return { ShortReply(0) };
}

MethodOutcome SetActiveView(MethodCall& c)
{
    const int number = c.Short(0);
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (f.frame && f.hasNumber && f.number == number && !IsActiveView(c.doc, f.view)) {
            f.frame->ActivateFrame();
            break;
        }
    }
    return NoReply();
}

MethodOutcome CloseView(MethodCall& c)
{
    const int number = c.Short(0);
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (f.frame && f.hasNumber && f.number == number) {
            f.frame->PostMessage(WM_CLOSE);
            break;
        }
    }
    return NoReply();
}

MethodOutcome ShowFrames(MethodCall& c)
{
    if (!c.frame)
        return NoReply();
    if (c.frame->IsIconic())
        c.frame->ShowWindow(SW_RESTORE);
    c.frame->ActivateFrame(SW_SHOW);
    for (const ViewFrame& f : ViewFrames(c.doc)) {
        if (f.frame) {
            f.frame->ActivateFrame(SW_SHOW);
        }
        break;
    }
    return NoReply();
}

MethodOutcome BringToTop(MethodCall& c)
{
    if (!c.frame)
        return NoReply();
    c.bus.Application().BringToTop();
    if (CViewPort* view = c.doc.GetActiveView())
        view->SetFocusLostFlag(0);
    return NoReply();
}

MethodOutcome RunPlexscript(MethodCall& c)
{
    c.doc.SetAutomationInteraction(c.Bool(1) ? 1 : 0);
    CAutoParameter* p = c.Parameter(0);
    if (!p || !StartAutomation(c, kRunPlexscript))
        return NoReply();
    CString name;
    if (p->fileName.Take(&name)) {
        std::string path = name.GetString();
        c.doc.SetCommandFilePathExpanded(path);
    }
    c.doc.ExecuteCommand(kRunPlexscript, kImmediate, 0, nullptr);
    return NoReply();
}

MethodOutcome ResumePlexscript(MethodCall& c)
{
    plexscript::CScriptRunWindow* run = c.app.GetScriptRunDlg();
    if (!run)
        return NoReply();
    const int code = run->GetWaitMode();
    if (code == 6 || (code == 5 && c.frame && c.frame->IsAppActive())) {
        run->ClearWaitMode();
        c.app.PostToMacroRunWindow(kResumeProgram);
    }
    return NoReply();
}

MethodOutcome SaveAs(MethodCall& c)
{
    return SaveUnder(c, c.String(0), false, "SaveAs");
}

MethodOutcome GetTotalViews(MethodCall& c)
{
    return ShortReply(int(ViewFrames(c.doc).size()));
}

} // namespace method_steps
