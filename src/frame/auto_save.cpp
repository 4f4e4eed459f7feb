#include "frame/auto_save.h"

#include "app/krd_app.h"
#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* kSection = "Auto Save";
constexpr const char* kRecoverySuffix = ".recovery";
constexpr const char* kListSuffix = ".list";
constexpr UINT kIdsRecoveredDrawing = 599;
constexpr int kMillisecondsPerMinute = 60000;
constexpr int kLongestMinutes = 24 * 60;

// Paths and titles go into the list one to a field; a line break or a tab in
// one would split it.
bool Listable(const CString& text)
{
    return text.Find('\n') < 0 && text.Find('\t') < 0 && text.Find('\r') < 0;
}

std::vector<CKrdDoc*> DrawingsOf(CDocTemplate* docTemplate)
{
    std::vector<CKrdDoc*> drawings;
    if (!docTemplate)
        return drawings;
    POSITION pos = docTemplate->GetFirstDocPosition();
    while (pos) {
        if (auto* drawing = dynamic_cast<CKrdDoc*>(docTemplate->GetNextDoc(pos)))
            drawings.push_back(drawing);
    }
    return drawings;
}

std::vector<RecoveredDrawing> ReadList(const QString& path)
{
    std::vector<RecoveredDrawing> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || fields[0].isEmpty())
            continue;
        entries.push_back({ CString(fields[0].constData()), CString(fields[1].constData()),
            CString(fields[2].constData()) });
    }
    return entries;
}

// A list whose program still runs is locked by it.
bool HeldByRunningProgram(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

QStringList StaleLists(const CString& folder)
{
    QStringList lists;
    const QDir dir(ToQString(folder));
    for (const QString& name : dir.entryList({ QString("*") + kListSuffix }, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (!HeldByRunningProgram(path))
            lists.push_back(path);
    }
    return lists;
}

} // namespace

CAutoSave::CAutoSave(const CString& recoveryFolder)
    : m_folder(recoveryFolder)
{
    if (m_folder.IsEmpty())
        m_folder = DefaultRecoveryFolder();
}

CString CAutoSave::DefaultRecoveryFolder()
{
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/tessaly/recovery");
}

int ReadDefaultedInt(const char* section, const char* key, int builtIn, const char* defaultsPath)
{
    int fallback = builtIn;
    if (defaultsPath && *defaultsPath)
        fallback = int(GetPrivateProfileInt(section, key, builtIn, defaultsPath));
    return int(GetProfileInt(section, key, fallback));
}

CAutoSave::~CAutoSave()
{
    for (const auto& [drawing, written] : m_written)
        QFile::remove(ToQString(written.recoveryPath));
    if (m_sessionLock >= 0) {
        QFile::remove(ToQString(m_sessionPath));
        ::close(m_sessionLock);
    }
    if (m_window && m_window->GetSafeHwnd())
        m_window->KillTimer(kAutoSaveTimer);
}

void CAutoSave::ReadSettings(const char* defaultsPath)
{
    m_enabled = ReadDefaultedInt(kSection, "Save", 0, defaultsPath) != 0;
    m_minutes = ReadDefaultedInt(kSection, "Minutes", 10, defaultsPath);
    // A period the timer cannot hold would never end.
    if (m_minutes < 1 || m_minutes > kLongestMinutes)
        m_minutes = 10;
}

void CAutoSave::WriteSettings() const
{
    WriteProfileInt(kSection, "Save", m_enabled ? 1 : 0);
    WriteProfileInt(kSection, "Minutes", m_minutes);
}

void CAutoSave::ChangeSettings(BOOL enabled, int minutes)
{
    m_pending = FALSE;
    m_enabled = enabled ? TRUE : FALSE;
    if (minutes >= 1 && minutes <= kLongestMinutes)
        m_minutes = minutes;
    if (m_window && m_window->GetSafeHwnd())
        m_window->KillTimer(kAutoSaveTimer);
    if (m_enabled)
        StartTimer();
}

BOOL CAutoSave::IsAutoSaveActive() const
{
    if (const CKrdDoc* current = GetAppContext().GetActiveDocument())
        return current->IsCreatedNew() ? FALSE : m_enabled;
    return m_embedded ? FALSE : m_enabled;
}

void CAutoSave::StartTimer()
{
    if (m_window && m_window->GetSafeHwnd())
        m_window->SetTimer(kAutoSaveTimer, UINT(m_minutes) * kMillisecondsPerMinute);
}

void CAutoSave::OnViewClick()
{
    if (!m_window || !m_window->GetSafeHwnd())
        return;
    if (m_recentClick)
        m_window->KillTimer(kClickTimer);
    m_window->SetTimer(kClickTimer, kClickPeriod);
    m_recentClick = TRUE;
}

BOOL CAutoSave::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kClickTimer:
        m_recentClick = FALSE;
        return TRUE;
    case kAutoSaveTimer:
        if (m_window && m_window->GetSafeHwnd())
            m_window->KillTimer(kAutoSaveTimer);
        if (IsAutoSaveActive())
            m_pending = TRUE;
        // The period runs on whatever drawing is current, so that one that
        // was made new does not stop auto-save for the drawings opened later.
        StartTimer();
        return TRUE;
    case kSplashTimer:
        if (m_window && m_window->GetSafeHwnd())
            m_window->KillTimer(kSplashTimer);
        return TRUE;
    default:
        return FALSE;
    }
}

void CAutoSave::AutoSaveDocuments()
{
    if (!IsAutoSaveActive() || !m_pending)
        return;
    CKrdDoc* current = GetAppContext().GetActiveDocument();
    SaveDrawings(DrawingsOf(current ? current->GetDocTemplate() : nullptr));
}

void CAutoSave::SaveDrawings(const std::vector<CKrdDoc*>& drawings)
{
    m_pending = FALSE;
    DropClosedDrawings(drawings);
    BOOL busy = FALSE;
    BOOL listChanged = FALSE;
    for (CKrdDoc* drawing : drawings) {
        if (!drawing->IsModified()) {
            // Saved by the user since: its copy is stale.
            if (m_written.count(drawing)) {
                Forget(drawing);
                listChanged = TRUE;
            }
            continue;
        }
        if (drawing->GetCurrentCommand() != kIdleCommand) {
            busy = TRUE;
            continue;
        }
        const CString path = RecoveryPathFor(*drawing);
        if (path.IsEmpty() || !Listable(drawing->GetPathName()) || !Listable(drawing->GetTitle()))
            continue;
        // Writing the copy leaves the drawing's own file, name and modified
        // mark as they were.
        if (!drawing->SaveDrawingFile(path))
            continue;
        auto& written = m_written[drawing];
        if (written.recoveryPath != path || written.drawingPath != drawing->GetPathName()
            || written.title != drawing->GetTitle()) {
            if (!written.recoveryPath.IsEmpty() && written.recoveryPath != path)
                QFile::remove(ToQString(written.recoveryPath));
            written = { path, drawing->GetPathName(), drawing->GetTitle() };
            listChanged = TRUE;
        }
    }
    if (listChanged)
        WriteSessionList();
    if (busy)
        m_pending = TRUE;
    StartTimer();
}

CString CAutoSave::GetRecoveryPath(const CKrdDoc* drawing) const
{
    const auto it = m_written.find(drawing);
    return it == m_written.end() ? CString() : it->second.recoveryPath;
}

CString CAutoSave::RecoveryPathFor(const CKrdDoc& drawing) const
{
    const CString own = drawing.GetPathName();
    if (!own.IsEmpty()) {
        // Beside the drawing when its folder takes files, else with the
        // untitled ones.
        const CString beside = own + kRecoverySuffix;
        const QString folder = QFileInfo(ToQString(own)).absolutePath();
        if (::access(folder.toLocal8Bit().constData(), W_OK) == 0)
            return beside;
    }
    if (!QDir().mkpath(ToQString(m_folder)))
        return CString();
    const auto it = m_written.find(&drawing);
    if (it != m_written.end() && it->second.recoveryPath.Find(m_folder) == 0)
        return it->second.recoveryPath;
    CString path;
    path.Format("%s/%d-%d.tsy%s", m_folder.GetString(), int(::getpid()), m_untitledSerial++,
        kRecoverySuffix);
    return path;
}

void CAutoSave::Forget(const CKrdDoc* drawing)
{
    const auto it = m_written.find(drawing);
    if (it == m_written.end())
        return;
    QFile::remove(ToQString(it->second.recoveryPath));
    m_written.erase(it);
}

void CAutoSave::DropClosedDrawings(const std::vector<CKrdDoc*>& open)
{
    std::vector<const CKrdDoc*> closed;
    for (const auto& [drawing, written] : m_written) {
        if (std::find(open.begin(), open.end(), drawing) == open.end())
            closed.push_back(drawing);
    }
    for (const CKrdDoc* drawing : closed)
        Forget(drawing);
    if (!closed.empty())
        WriteSessionList();
}

BOOL CAutoSave::WriteSessionList()
{
    if (m_sessionLock < 0) {
        if (!QDir().mkpath(ToQString(m_folder)))
            return FALSE;
        m_sessionPath.Format("%s/session-%d%s", m_folder.GetString(), int(::getpid()), kListSuffix);
        const int fd = ::open(m_sessionPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return FALSE;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return FALSE;
        }
        m_sessionLock = fd;
    }
    std::string text;
    for (const auto& [drawing, written] : m_written) {
        text += written.recoveryPath.GetString();
        text += '\t';
        text += written.drawingPath.GetString();
        text += '\t';
        text += written.title.GetString();
        text += '\n';
    }
    if (::ftruncate(m_sessionLock, 0) != 0)
        return FALSE;
    return ::pwrite(m_sessionLock, text.data(), text.size(), 0) == ssize_t(text.size());
}

std::vector<RecoveredDrawing> CAutoSave::FindRecoveredDrawings(const CString& folder)
{
    std::vector<RecoveredDrawing> found;
    for (const QString& list : StaleLists(folder)) {
        for (RecoveredDrawing& entry : ReadList(list)) {
            if (QFileInfo(ToQString(entry.recoveryPath)).isFile())
                found.push_back(std::move(entry));
        }
    }
    return found;
}

int CAutoSave::OfferRecoveredDrawings(
    const CString& folder, const std::function<BOOL(const RecoveredDrawing&)>& open)
{
    const QStringList lists = StaleLists(folder);
    int opened = 0;
    for (const QString& list : lists) {
        for (const RecoveredDrawing& entry : ReadList(list)) {
            if (!QFileInfo(ToQString(entry.recoveryPath)).isFile())
                continue;
            CString format;
            if (!LoadString(kIdsRecoveredDrawing, format))
                format = "%s was not saved when Tessaly last ended.\nOpen the copy saved "
                         "automatically?";
            const CString name = entry.drawingPath.IsEmpty() ? entry.title : entry.drawingPath;
            CString text;
            text.Format(format, name.GetString());
            if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES && open && open(entry))
                ++opened;
            QFile::remove(ToQString(entry.recoveryPath));
        }
        QFile::remove(list);
    }
    return opened;
}

BOOL CAutoSave::OpenRecoveredDrawing(CKrdApp& app, const RecoveredDrawing& recovered)
{
    app.OnFileNew();
    CKrdDoc* drawing = app.GetCurrentDocument();
    if (!drawing || !drawing->LoadDrawingFile(recovered.recoveryPath))
        return FALSE;
    if (!recovered.drawingPath.IsEmpty())
        drawing->SetPathName(recovered.drawingPath);
    drawing->SetModifiedFlag(TRUE);
    drawing->UpdateAllViews(nullptr);
    return TRUE;
}
