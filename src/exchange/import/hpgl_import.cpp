// Import HPGL: the file choice shared by the named-file readers, the
// progress window, and making the plot file's shapes.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "exchange/import/hpgl_reader.h"
#include "exchange/import/kd_import.h"
#include "exchange/progress_dlg.h"
#include "geometry/type_codes.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

constexpr UINT kHpglDefaultExtString = 551;
constexpr UINT kHpglFilterString = 64086;
constexpr UINT kHpglTitleString = 64087;
constexpr UINT kHpglCaptionString = 64088;
constexpr UINT kImportingString = 64059;
constexpr UINT kNotFoundString = 64009;

// Leaves *bytes untouched on failure. An empty file is no failure: inserting nothing sets failbit
// on buffer, not badbit on in, so the result is true with an empty string.
bool ReadWholeFile(const char* path, std::string* bytes)
{
    // Binary mode keeps control bytes such as 3 and 26 and the line ends as they are; the reader
    // gives them meanings of its own.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    *bytes = buffer.str();
    return true;
}

} // namespace

// A path already set on the document wins and is not checked here; only without one does the
// dialog open. The folder index picks the app.paths entry that is both the dialog's start folder
// and the place where the chosen folder is remembered.
bool CKdImport::ChooseFile(
    const char* defaultExt, const char* filter, const char* title, int folder, std::string* path)
{
    if (m_document->GetCommandFilePath(*path) && !path->empty())
        return true;
    CFileDialog dialog(
        TRUE, defaultExt, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, AfxGetMainWnd());
    CAppContext& app = GetAppContext();
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = app.paths[folder];
    if (!RunOpenDialog(dialog, path))
        return false;
    // "C:\plots\a.plt" has its last slash at 8, so "C:\plots" is remembered; a bare "a.plt" clears
    // the entry.
    const auto slash = path->find_last_of("/\\");
    app.paths[folder] = slash == std::string::npos ? CString() : CString(path->substr(0, slash));
    m_document->SetCommandFilePath(path->c_str());
    return true;
}

bool CKdImport::ChooseExistingFile(
    const char* defaultExt, const char* filter, const char* title, int folder, std::string* path)
{
    // Must be asked before ChooseFile, which stores a dialog's choice on the document; afterwards
    // both origins would look the same.
    const bool fromCommand = m_document->GetCommandFilePath(*path) && !path->empty();
    if (!ChooseFile(defaultExt, filter, title, folder, path))
        return false;
    if (std::ifstream(*path, std::ios::binary))
        return true;
    // Only a path that came from the command is reported; one from the dialog fails silently.
    if (fromCommand)
        SayFileNotFound(*path);
    return false;
}

void CKdImport::SayFileNotFound(const std::string& path)
{
    CString message;
    message.Format(LoadStringOr(kNotFoundString, "%s was not found!"), path.c_str());
    CFrameContext& frame = GetFrameContext();
    // The earlier modal state is kept and put back, so a call made while another modal window is
    // active does not clear that state.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    AfxMessageBox(message, MB_OK);
    frame.SetModalActive(wasModal);
    m_document->SetCommandSucceeded(1);
}

void CKdImport::StartProgress(const char* caption, const char* path)
{
    // m_pump doubles as the mark that the window is already set up, so a second call does nothing.
    // If the window may not be shown or cannot be created, m_pump stays null and the import goes
    // on without it.
    if (m_pump || !CanShowProgress() || !m_progress->Create())
        return;
    m_progress->SetWindowText(caption);
    ShowProgressText(6442, LoadStringOr(kImportingString, "Importing..."));
    ShowProgressText(6443, path);
    ShowProgressText(6444, "");
    ShowProgressText(6445, "");
    ShowProgressText(6446, "");
    m_progress->SetPercent(0, 100, 100, 0);
    m_pump = std::make_unique<CJobPump>(m_progress.get());
}

int CKdImport::ImportHpglFile()
{
    if (!m_document)
        return 0;
    std::string path;
    if (!ChooseFile(LoadStringOr(kHpglDefaultExtString, "PLT"),
            LoadStringOr(
                kHpglFilterString, "HPGL Files (*.plt, *.hp)|*.plt; *.hp|All Files (*.*)|*.*||"),
            LoadStringOr(kHpglTitleString, "Import HPGL File"), kHpglDir, &path))
        return 0;
    return ImportHpglPath(path.c_str());
}

int CKdImport::ImportHpglPath(const char* path)
{
    if (!m_document || !path)
        return 0;
    StartProgress(LoadStringOr(kHpglCaptionString, "Tessaly HPGL Import"), path);
    std::string bytes;
    // Cleared so that a value left by an earlier call is not taken for this read's error.
    errno = 0;
    if (!ReadWholeFile(path, &bytes))
        return SayUnreadable(path);
    m_source = path;
    const int result = RunHpgl(bytes);
    SayReport();
    return result;
}

// Runs without a progress window and without SayReport: the outcome stays in the flags and
// m_report for the caller.
int CKdImport::ImportHpglBytes(std::string_view bytes)
{
    if (!m_document)
        return 0;
    return RunHpgl(bytes);
}

// Returns 1 once the shapes are being added, even after a cancel, and 0 when refused, empty or not
// allowed; the flags tell these apart.
int CKdImport::RunHpgl(std::string_view bytes)
{
    m_refused = false;
    m_cancelled = false;
    m_nothing = false;
    m_report.clear();
    m_created = 0;
    HpglReader reader(bytes);
    if (!reader.Read()) {
        m_refused = true;
        return 0;
    }
    long skipped = 0;
    const std::string kinds = DescribeSkipped(reader.Skipped(), &skipped);
    std::vector<HpglShape>& shapes = reader.Shapes();
    if (shapes.empty()) {
        // A file with just "PU;" runs one known command, so it gets the second message although it
        // draws nothing.
        if (reader.KnownCommandsRun() == 0 && skipped == 0)
            ReportNothing("it is not an HP-GL file (it holds no command this program reads).");
        else
            ReportNothing(SkippedReason(
                skipped, kinds, "drawing command is of a kind", "drawing commands are of kinds"));
        return 0;
    }
    // Asked before the first AddEntity, so a no leaves the drawing unchanged.
    if (!AllowEntities(double(shapes.size())))
        return 0;
    if (skipped > 0)
        m_report = SkippedReport(skipped, kinds, "drawing command", "drawing commands");
    // Clamped before the cast so that a huge count cannot overflow int.
    const int total = int(std::min<std::size_t>(shapes.size(), 1000000000));
    int done = 0;
    for (HpglShape& shape : shapes) {
        if (!Pump()) {
            // What was made stays; a cancel is no failure.
            m_document->SetCommandSucceeded(1);
            return 1;
        }
        CString text = shape.text.c_str();
        // A hatch also carries text, its pattern name, which must stay without a font tag.
        if (shape.type == kTextType)
            GetAppContext().AppendFontTag(text);
        if (m_document->AddEntity(
                shape.type, shape.points.data(), int(shape.points.size()), text)) {
            // The entity just added holds the last ID given out: if the next is 41, the color goes
            // to 40.
            m_document->SetEntityColor(m_document->GetNextEntityID() - 1, shape.color);
            ++m_created;
        }
        // done also counts shapes that AddEntity turned down, so progress keeps moving; 500 shapes
        // update the bar at 200 and 400.
        if (++done % 200 == 0 && m_progress && m_progress->GetSafeHwnd())
            m_progress->SetPercent(done, total, 100, 0);
    }
    return 1;
}
