#include "frame/auto_save.h"

#include "app/krd_app.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/atomic_file.h"
#include "platform/cstring_qt.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSection = "Auto Save";
constexpr const char* kRecoverySuffix = ".recovery";
constexpr const char* kSessionPrefix = "session-";
constexpr const char* kListSuffix = ".list";
constexpr const char* kLockSuffix = ".lock";
constexpr UINT kIdsRecoveredDrawing = 599;
constexpr UINT kIdsRecoveryUnreadable = 600;
constexpr int kMillisecondsPerMinute = 60000;
constexpr int kLongestMinutes = 24 * 60;
// A token is this many hexadecimal digits; a new one is drawn when the
// first few are taken.
constexpr int kTokenDigits = 8;
constexpr int kSessionAttempts = 16;

constexpr UINT kIdsAutoSaveFailed = 606;
constexpr UINT kIdsAutoSaveMoved = 607;
constexpr UINT kIdsReasonNoRoom = 608;
constexpr UINT kIdsReasonNoPermission = 609;
constexpr UINT kIdsReasonReadOnly = 610;
constexpr UINT kIdsReasonOther = 611;

// Why a copy could not be written, from the errno of its write.
CString CopyFailureReason(int osError)
{
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return LoadStringOr(kIdsReasonNoRoom, "there is no room left on the disk");
    case EACCES:
    case EPERM:
        return LoadStringOr(
            kIdsReasonNoPermission, "you have no permission to write in its folder");
    case EROFS:
        return LoadStringOr(kIdsReasonReadOnly, "the file system it is on is read-only");
    default:
        return LoadStringOr(kIdsReasonOther, "the copy could not be written");
    }
}

CString ReplacePlaces(CString format, const CString& names, const CString& reason)
{
    std::string text = format.str();
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, names.str());
    if (const std::size_t at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, reason.str());
    return CString(text);
}

// A drawing whose copy could not be written where it should, and why.
struct FailedCopy {
    CString title;
    int osError;
};

CString Titles(const std::vector<FailedCopy>& copies)
{
    CString names;
    for (const FailedCopy& copy : copies)
        names += (names.IsEmpty() ? "" : ", ") + copy.title;
    return names;
}

// The pass's one line: the copies that failed, else those that went to the
// recovery folder instead, each with the first one's reason.
CString AutoSaveFailureText(
    const std::vector<FailedCopy>& failed, const std::vector<FailedCopy>& moved)
{
    if (!failed.empty())
        return ReplacePlaces(LoadStringOr(kIdsAutoSaveFailed,
                                 "Auto-save could not copy %1: %2. It tries again at the next "
                                 "pass."),
            Titles(failed), CopyFailureReason(failed.front().osError));
    return ReplacePlaces(LoadStringOr(kIdsAutoSaveMoved,
                             "Auto-save could not copy %1 beside it: %2. The copy is in the "
                             "recovery folder."),
        Titles(moved), CopyFailureReason(moved.front().osError));
}

// Paths and titles go into the list one to a field; a line break or a tab in
// one would split it.
bool Listable(const CString& text)
{
    return text.Find('\n') < 0 && text.Find('\t') < 0 && text.Find('\r') < 0;
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// An absolute path with no "." or ".." in it and no doubled or trailing
// slash: the only form in which this program writes a path into a list.
bool IsCleanAbsolute(const QString& path)
{
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path;
}

QString CleanFolder(const CString& folder)
{
    return QDir::cleanPath(QDir(ToQString(folder)).absolutePath());
}

bool IsToken(const QString& text)
{
    static const QRegularExpression token(QString("^[0-9a-f]{%1}$").arg(kTokenDigits));
    return token.match(text).hasMatch();
}

QString SessionFile(const QString& folder, const QString& token, const char* suffix)
{
    return folder + '/' + kSessionPrefix + token + suffix;
}

// The file open as `fd` is still the one named `path`: it was not removed
// or replaced between the open and the lock.
bool NamesOpenFile(const QString& path, int fd)
{
    struct stat open { };
    struct stat named { };
    return ::fstat(fd, &open) == 0 && ::lstat(Native(path).constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes a lock file while its lock is held, then lets it go.
void RemoveHeldLock(const QString& path, int fd)
{
    if (NamesOpenFile(path, fd))
        ::unlink(Native(path).constData());
    ::close(fd);
}

// Takes the lock of a session whose program no longer runs, making the lock
// file when that program's is gone; -1 while a program holds it (its own,
// or one offering it at this moment).
int ClaimLock(const QString& path)
{
    int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(
            Native(path).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !NamesOpenFile(path, fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The session of a program that ended without closing its drawings, held
// while its drawings are offered.
struct DeadSession {
    QString token;
    QString listPath;
    QString lockPath;
    int lock = -1;
};

std::vector<DeadSession> ClaimDeadSessions(const QString& folder)
{
    std::vector<DeadSession> sessions;
    const QDir dir(folder);
    const QString pattern = QString(kSessionPrefix) + '*' + kListSuffix;
    for (const QString& name : dir.entryList({ pattern }, QDir::Files | QDir::Hidden)) {
        const qsizetype prefix = qsizetype(std::char_traits<char>::length(kSessionPrefix));
        const qsizetype suffix = qsizetype(std::char_traits<char>::length(kListSuffix));
        const QString token = name.mid(prefix, name.size() - prefix - suffix);
        if (!IsToken(token))
            continue;
        DeadSession session { token, SessionFile(folder, token, kListSuffix),
            SessionFile(folder, token, kLockSuffix) };
        session.lock = ClaimLock(session.lockPath);
        if (session.lock >= 0)
            sessions.push_back(session);
    }
    return sessions;
}

// A program killed between making its lock file and writing its list leaves
// the lock file alone.
void RemoveLoneLocks(const QString& folder)
{
    const QDir dir(folder);
    const QString pattern = QString(kSessionPrefix) + '*' + kLockSuffix;
    for (const QString& name : dir.entryList({ pattern }, QDir::Files | QDir::Hidden)) {
        const qsizetype prefix = qsizetype(std::char_traits<char>::length(kSessionPrefix));
        const qsizetype suffix = qsizetype(std::char_traits<char>::length(kLockSuffix));
        const QString token = name.mid(prefix, name.size() - prefix - suffix);
        if (!IsToken(token) || QFileInfo::exists(SessionFile(folder, token, kListSuffix)))
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveHeldLock(path, fd);
        else
            ::close(fd);
    }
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

// The list is replaced whole: a program killed while writing it leaves the
// list it had before. Only its owner reads it: it names the user's files.
BOOL WriteList(const QString& path, const std::vector<RecoveredDrawing>& entries)
{
    std::string text;
    for (const RecoveredDrawing& entry : entries) {
        text += entry.recoveryPath.GetString();
        text += '\t';
        text += entry.drawingPath.GetString();
        text += '\t';
        text += entry.title.GetString();
        text += '\n';
    }
    return WriteFileAtomically(Native(path).constData(), [&text](const char* temporaryPath) {
        QFile file(QFile::decodeName(temporaryPath));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return FALSE;
        return file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.flush()
            ? TRUE
            : FALSE;
    });
}

// Whether the list of session `token` names `entry`'s copy as that session
// wrote it: beside its drawing as "<drawing>.<token>.recovery", or in the
// recovery folder as "<token>-<n>.tsy.recovery". Anything else a list names
// is no file of this program's.
bool NamedAsSessionCopy(const RecoveredDrawing& entry, const QString& token, const QString& folder)
{
    const QString copy = ToQString(entry.recoveryPath);
    const QString drawing = ToQString(entry.drawingPath);
    if (!IsCleanAbsolute(copy))
        return false;
    if (!drawing.isEmpty() && IsCleanAbsolute(drawing)
        && copy == drawing + '.' + token + kRecoverySuffix)
        return true;
    const QFileInfo info(copy);
    const QRegularExpression untitled(
        QString("^%1-[0-9]{1,9}\\.tsy%2$").arg(token, QRegularExpression::escape(kRecoverySuffix)));
    return info.path() == folder && untitled.match(info.fileName()).hasMatch();
}

// A plain file of this user's, not a link to one elsewhere.
bool IsOwnPlainFile(const QString& path)
{
    struct stat info { };
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid();
}

bool IsLink(const QString& path)
{
    struct stat info { };
    return ::lstat(Native(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The drawing's own file was written after its copy: the user saved newer
// work (in another window of the program, say), which the copy, opened
// under the drawing's name and saved, would overwrite.
bool OlderThanItsDrawing(const RecoveredDrawing& entry)
{
    if (entry.drawingPath.IsEmpty())
        return false;
    struct stat drawing { };
    struct stat copy { };
    return ::stat(entry.drawingPath.GetString(), &drawing) == 0
        && ::lstat(entry.recoveryPath.GetString(), &copy) == 0
        && Later(drawing.st_mtim, copy.st_mtim);
}

CString NameOf(const RecoveredDrawing& entry)
{
    return entry.drawingPath.IsEmpty() ? entry.title : entry.drawingPath;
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

bool operator==(const RecoveredDrawing& a, const RecoveredDrawing& b)
{
    return a.recoveryPath == b.recoveryPath && a.drawingPath == b.drawingPath && a.title == b.title;
}

} // namespace

CAutoSave::CAutoSave(const CString& recoveryFolder)
    : m_folder(recoveryFolder)
{
    if (m_folder.IsEmpty())
        m_folder = DefaultRecoveryFolder();
    // The offer compares the folder of an untitled copy with this.
    m_folder = FromQString(CleanFolder(m_folder));
}

CString CAutoSave::DefaultRecoveryFolder()
{
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/tessaly/recovery");
}

CAutoSave::~CAutoSave()
{
    for (const auto& [drawing, written] : m_written)
        QFile::remove(ToQString(written.recoveryPath));
    if (m_sessionLock >= 0) {
        QFile::remove(ToQString(m_sessionPath));
        RemoveHeldLock(ToQString(m_lockPath), m_sessionLock);
    }
    if (m_window && m_window->GetSafeHwnd())
        m_window->KillTimer(kAutoSaveTimer);
}

int ReadDefaultedInt(const char* section, const char* key, int builtIn, const char* defaultsPath)
{
    int fallback = builtIn;
    if (defaultsPath && *defaultsPath)
        fallback = int(GetPrivateProfileInt(section, key, builtIn, defaultsPath));
    return int(GetProfileInt(section, key, fallback));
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
    std::vector<FailedCopy> failed;
    std::vector<FailedCopy> moved;
    m_pending = FALSE;
    DropClosedDrawings(drawings);
    BOOL busy = FALSE;
    for (CKrdDoc* drawing : drawings) {
        if (!drawing->IsModified()) {
            // Saved by the user since: its copy is stale.
            ForgetDrawing(drawing);
            continue;
        }
        if (drawing->GetCurrentCommand() != kIdleCommand) {
            busy = TRUE;
            continue;
        }
        if (!Listable(drawing->GetPathName()) || !Listable(drawing->GetTitle()))
            continue;
        const CString path = RecoveryPathFor(*drawing);
        if (path.IsEmpty()
            || !ListCopy(drawing, { path, drawing->GetPathName(), drawing->GetTitle() }))
            continue;
        // Writing the copy leaves the drawing's own file, name and modified
        // mark as they were. One that fails keeps the copy written before.
        if (drawing->SaveDrawingFile(path))
            continue;
        const int besideError = drawing->GetSaveError();
        // A copy beside the drawing that fails goes to the recovery folder.
        if (path.Find(m_folder + "/") != 0) {
            const CString inFolder = FolderPathFor(*drawing);
            if (ListCopy(drawing, { inFolder, drawing->GetPathName(), drawing->GetTitle() })
                && drawing->SaveDrawingFile(inFolder)) {
                moved.push_back({ drawing->GetTitle(), besideError });
                continue;
            }
        }
        failed.push_back({ drawing->GetTitle(), drawing->GetSaveError() });
    }
    if (busy)
        m_pending = TRUE;
    // Said once for the pass, on the prompt line: the next pass tries again.
    if (!failed.empty() || !moved.empty())
        GetFrameContext().ShowPrompt(0, AutoSaveFailureText(failed, moved));
    StartTimer();
}

// The list names a copy before the copy is written, and stops naming it
// only once it is gone: a program killed anywhere between leaves a list that
// names a missing file, never a copy that nobody would offer or remove.
BOOL CAutoSave::ListCopy(const CKrdDoc* drawing, const RecoveredDrawing& wanted)
{
    const auto it = m_written.find(drawing);
    std::optional<RecoveredDrawing> before;
    if (it != m_written.end()) {
        if (it->second == wanted)
            return TRUE;
        before = it->second;
        if (before->recoveryPath != wanted.recoveryPath)
            QFile::remove(ToQString(before->recoveryPath));
    }
    m_written[drawing] = wanted;
    if (WriteSessionList())
        return TRUE;
    if (before)
        m_written[drawing] = *before;
    else
        m_written.erase(drawing);
    return FALSE;
}

CString CAutoSave::GetRecoveryPath(const CKrdDoc* drawing) const
{
    const auto it = m_written.find(drawing);
    return it == m_written.end() ? CString() : it->second.recoveryPath;
}

CString CAutoSave::RecoveryPathFor(const CKrdDoc& drawing)
{
    if (!OpenSession())
        return CString();
    const QString own = ToQString(drawing.GetPathName());
    if (IsCleanAbsolute(own)) {
        // Beside the drawing when its folder takes files, else with the
        // untitled ones.
        const QString folder = QFileInfo(own).path();
        if (::access(Native(folder).constData(), W_OK) == 0)
            return FromQString(own + '.' + ToQString(m_token) + kRecoverySuffix);
    }
    return FolderPathFor(drawing);
}

CString CAutoSave::FolderPathFor(const CKrdDoc& drawing)
{
    const auto it = m_written.find(&drawing);
    if (it != m_written.end() && it->second.recoveryPath.Find(m_folder + "/") == 0)
        return it->second.recoveryPath;
    CString path;
    path.Format("%s/%s-%d.tsy%s", m_folder.GetString(), m_token.GetString(), m_untitledSerial++,
        kRecoverySuffix);
    return path;
}

void CAutoSave::ForgetDrawing(const CKrdDoc* drawing)
{
    const auto it = m_written.find(drawing);
    if (it == m_written.end())
        return;
    QFile::remove(ToQString(it->second.recoveryPath));
    m_written.erase(it);
    WriteSessionList();
}

void CAutoSave::DropClosedDrawings(const std::vector<CKrdDoc*>& open)
{
    std::vector<const CKrdDoc*> closed;
    for (const auto& [drawing, written] : m_written) {
        if (std::find(open.begin(), open.end(), drawing) == open.end())
            closed.push_back(drawing);
    }
    for (const CKrdDoc* drawing : closed) {
        QFile::remove(ToQString(m_written[drawing].recoveryPath));
        m_written.erase(drawing);
    }
    if (!closed.empty())
        WriteSessionList();
}

// The lock file is made with O_EXCL and held before any list or copy names
// the token; the token of a dead session whose list waits for its offer is
// never taken again.
BOOL CAutoSave::OpenSession()
{
    if (m_sessionLock >= 0)
        return TRUE;
    const QString folder = ToQString(m_folder);
    if (!QDir().mkpath(folder))
        return FALSE;
    for (int attempt = 0; attempt < kSessionAttempts; ++attempt) {
        const QString token = QString("%1").arg(
            QRandomGenerator::system()->generate(), kTokenDigits, 16, QChar('0'));
        if (QFileInfo::exists(SessionFile(folder, token, kListSuffix)))
            continue;
        const QString lock = SessionFile(folder, token, kLockSuffix);
        const int fd = ::open(
            Native(lock).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return FALSE;
        }
        // Another start may take a lock file not yet locked for a dead
        // session's and remove it: a token whose file went is drawn again.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !NamesOpenFile(lock, fd)) {
            ::close(fd);
            continue;
        }
        m_sessionLock = fd;
        m_token = FromQString(token);
        m_lockPath = FromQString(lock);
        m_sessionPath = FromQString(SessionFile(folder, token, kListSuffix));
        return TRUE;
    }
    return FALSE;
}

BOOL CAutoSave::WriteSessionList()
{
    if (!OpenSession())
        return FALSE;
    std::vector<RecoveredDrawing> entries;
    for (const auto& [drawing, written] : m_written)
        entries.push_back(written);
    return WriteList(ToQString(m_sessionPath), entries);
}

std::vector<RecoveredDrawing> CAutoSave::FindRecoveredDrawings(const CString& folder)
{
    const QString dir = CleanFolder(folder);
    std::vector<RecoveredDrawing> found;
    for (const DeadSession& session : ClaimDeadSessions(dir)) {
        for (RecoveredDrawing& entry : ReadList(session.listPath)) {
            if (NamedAsSessionCopy(entry, session.token, dir)
                && IsOwnPlainFile(ToQString(entry.recoveryPath)) && !OlderThanItsDrawing(entry))
                found.push_back(std::move(entry));
        }
        ::close(session.lock);
    }
    return found;
}

int CAutoSave::OfferRecoveredDrawings(
    const CString& folder, const std::function<BOOL(const RecoveredDrawing&)>& open)
{
    const QString dir = CleanFolder(folder);
    int opened = 0;
    for (const DeadSession& session : ClaimDeadSessions(dir)) {
        std::vector<RecoveredDrawing> kept;
        for (const RecoveredDrawing& entry : ReadList(session.listPath)) {
            if (!NamedAsSessionCopy(entry, session.token, dir))
                continue;
            const QString copy = ToQString(entry.recoveryPath);
            // What a write of the copy cut short left beside it.
            if (!IsLink(copy))
                RemoveStaleTemporaries(Native(copy).constData());
            if (!IsOwnPlainFile(copy))
                continue;
            if (OlderThanItsDrawing(entry)) {
                QFile::remove(copy);
                continue;
            }
            const CString name = NameOf(entry);
            CString text;
            text.Format(LoadStringOr(kIdsRecoveredDrawing,
                            "%s was not saved when Tessaly last ended.\nOpen the copy saved "
                            "automatically?"),
                name.GetString());
            if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                QFile::remove(copy);
                continue;
            }
            if (open && open(entry)) {
                ++opened;
                QFile::remove(copy);
                continue;
            }
            // The copy may be all that is left of the work: it stays where
            // it is and is asked about again at the next start.
            kept.push_back(entry);
            text.Format(LoadStringOr(kIdsRecoveryUnreadable,
                            "The copy of %s saved automatically could not be opened.\nIt is kept "
                            "as %s and offered again at the next start."),
                name.GetString(), entry.recoveryPath.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        // A list that cannot be rewritten stays as it was: the copies that
        // went since are passed over next time.
        if (kept.empty())
            QFile::remove(session.listPath);
        else
            WriteList(session.listPath, kept);
        RemoveStaleTemporaries(Native(session.listPath).constData());
        RemoveHeldLock(session.lockPath, session.lock);
    }
    RemoveLoneLocks(dir);
    return opened;
}

BOOL CAutoSave::OpenRecoveredDrawing(CKrdApp& app, const RecoveredDrawing& recovered)
{
    CKrdDoc* before = app.GetCurrentDocument();
    app.OnFileNew();
    CKrdDoc* drawing = app.GetCurrentDocument();
    if (!drawing || drawing == before)
        return FALSE;
    if (!drawing->LoadDrawingFile(recovered.recoveryPath)) {
        drawing->OnCloseDocument();
        return FALSE;
    }
    if (!recovered.drawingPath.IsEmpty())
        drawing->SetPathName(recovered.drawingPath);
    drawing->SetModifiedFlag(TRUE);
    drawing->UpdateAllViews(nullptr);
    return TRUE;
}
