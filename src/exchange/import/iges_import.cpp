// Import IGES: the file choice, the progress window, and the reader's list
// made into the drawing only when the whole file can be made.
#include "document/krd_doc.h"
#include "exchange/exchange_text.h"
#include "exchange/import/iges_reader.h"
#include "exchange/import/kd_import.h"
#include "geometry/file_names.h"
#include "platform/file_dialog.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <cerrno>
#include <fstream>

namespace {

constexpr UINT kIgesExtensionString = 518;
constexpr UINT kIgesDefaultExtString = 548;
constexpr UINT kIgesFilterString = 64089;
constexpr UINT kIgesTitleString = 64090;
constexpr UINT kIgesCaptionString = 64091;
constexpr UINT kObjectsCreatedString = 64067;

} // namespace

// A path from the command may lack its extension and is completed and checked here; otherwise the
// dialog asks. Both ways end in ImportIgesPath.
int CKdImport::ImportIgesFile()
{
    if (!m_document)
        return 0;
    std::string path;
    if (m_document->GetCommandFilePath(path) && !path.empty()) {
        const CString extension = LoadStringOr(kIgesExtensionString, ".IGS");
        // "x.iges" and "x.IGS" are IGES files already.
        if (!HasKnownExtension(path, extension.GetString())) {
            CString withExtension = path.c_str();
            AppendDefaultExtension(withExtension, extension);
            path = withExtension.str();
        }
        // Tested after the extension is added, so the message names the file that was really
        // looked for.
        if (!std::ifstream(path, std::ios::binary)) {
            SayFileNotFound(path);
            return 0;
        }
    } else {
        CFileDialog dialog(TRUE, LoadStringOr(kIgesDefaultExtString, "IGS"), nullptr,
            OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
            LoadStringOr(kIgesFilterString, "IGES Files (*.igs)|*.igs|All Files (*.*)|*.*||"),
            AfxGetMainWnd());
        // Held in a local because lpstrTitle stores only the pointer, which must stay valid until
        // the dialog closes.
        const CString title = LoadStringOr(kIgesTitleString, "Import IGES File");
        dialog.m_ofn.lpstrTitle = title;
        if (!RunOpenDialog(dialog, &path))
            return 0;
    }
    return ImportIgesPath(path.c_str());
}

int CKdImport::ImportIgesPath(const char* path)
{
    if (!m_document || !path)
        return 0;
    m_document->SetCommandFilePath(path);
    errno = 0;
    // Opened before the progress window is shown, so an unreadable file brings up just the
    // message.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SayUnreadable(path);
    ShowFileProgress(LoadStringOr(kIgesCaptionString, "Tessaly IGES Import"), path,
        LoadStringOr(kObjectsCreatedString, "Objects Created: "));
    // Set before the run because RunIges begins its too-many-entities message with it.
    m_source = path;
    const int result = RunWholeFile(in, &CKdImport::RunIges);
    SayReport();
    return result;
}

int CKdImport::ImportIgesBytes(std::string_view bytes)
{
    if (!m_document)
        return 0;
    return RunIges(bytes);
}

// Reads everything first and only then lets Make touch the drawing, so a refusal, the entity limit
// or a no from AllowEntities leaves it unchanged.
int CKdImport::RunIges(std::string_view bytes)
{
    m_refused = false;
    m_cancelled = false;
    m_nothing = false;
    m_report.clear();
    m_created = 0;
    // An IGES file is text: a NUL byte is UTF-16 text or binary data.
    if (bytes.find('\0') != std::string_view::npos) {
        ReportNothing("it is not an IGES file in text form (it holds NUL bytes, as UTF-16 text or "
                      "binary data does).");
        return 0;
    }
    IgesReader reader(bytes, *this);
    const IgesReader::Result read = reader.Read();
    if (read == IgesReader::Result::kRefused) {
        m_refused = true;
        return 0;
    }
    if (reader.EntitiesToMake() > kMaxIgesEntities) {
        m_refused = true;
        m_report = m_source + " was not imported: it would make more than "
            + std::to_string(kMaxIgesEntities) + " entities.";
        return 0;
    }
    if (!AllowEntities(double(reader.EntitiesToMake())))
        return 0;
    // Remembered to tell whether Make added anything: if the next ID was 12 and is still 12
    // afterwards, nothing was created and the reason is reported.
    const int first = m_document->GetNextEntityID();
    const bool made = reader.Make(m_drawingUnit);
    long skipped = 0;
    const std::string kinds = DescribeSkipped(reader.Skipped(), &skipped);
    if (made && read == IgesReader::Result::kDone && m_document->GetNextEntityID() == first) {
        if (!reader.HasDirectory())
            ReportNothing("it is not an IGES file (it has no directory entries).");
        else
            ReportNothing(
                SkippedReason(skipped, kinds, "entity is of a kind", "entities are of kinds"));
        return 0;
    }
    if (skipped > 0)
        m_report = SkippedReport(skipped, kinds, "entity", "entities");
    // A read that ended neither done nor refused still goes through Make, and what that made
    // stays, but the result is 0. Skipped kinds are reported in either case.
    return made && read == IgesReader::Result::kDone ? 1 : 0;
}
