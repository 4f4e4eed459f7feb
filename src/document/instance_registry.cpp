// The activation order of the program's instances and the registration of
// the active document, kept in private files of the user's runtime folder.
#include "document/instance_registry.h"

#include "platform/atomic_file.h"
#include "platform/cstring_qt.h"
#include "platform/document.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

static_assert(sizeof(DWORD) == 4, "the list holds 32-bit ids");

CActiveDocRegistrar* g_installedRegistrar = nullptr;
CActiveDocRegistrar* g_programRegistrar = nullptr;

// The list: a 32-bit count, then room for 1,000 32-bit ids.
constexpr std::size_t kListBytes = 4 + 4 * std::size_t(CInstanceStack::kMaxInstances);
// Registration and change files are small; anything larger is not ours.
constexpr std::size_t kMaxRegistrationBytes = 4200;
constexpr std::size_t kMaxPathLength = 4095;
constexpr std::size_t kMaxCountDigits = 18;

std::string FilePath(const CString& folder, const CString& name, const char* suffix)
{
    return std::string(folder.GetString()) + "/" + name.GetString() + suffix;
}

int OpenPrivate(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The whole file when it is a regular file of this user that no one else
// may read or write, and no larger than `limit`.
bool ReadPrivateFile(const std::string& path, std::size_t limit, std::string& data)
{
    data.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & 077) == 0 && std::size_t(info.st_size) <= limit;
    if (ok) {
        data.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (ok && done < data.size()) {
            const ssize_t got = read(fd, data.data() + done, data.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            done += ok ? std::size_t(got) : 0;
        }
    }
    close(fd);
    if (!ok)
        data.clear();
    return ok;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += std::size_t(put);
    }
    return true;
}

// Replaces the file whole, readable by this user only. A link in its place
// is removed rather than followed. The files tell the instances of this
// session about one another and mean nothing after it: they are not synced
// to the disk, which would cost every activation of a window a wait.
bool WritePrivateFile(const std::string& path, const std::string& data)
{
    struct stat info { };
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && unlink(path.c_str()) != 0)
        return false;
    return WriteFileAtomically(
        path.c_str(),
        [&data](const char* temporary) {
            const int fd = open(temporary, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return FALSE;
            const bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, data);
            return close(fd) == 0 && ok ? TRUE : FALSE;
        },
        nullptr, AtomicWriteSync::None);
}

// Digits only, no sign, within the limit.
bool ParseCount(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    if (text.empty() || text.size() > kMaxCountDigits)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    return value <= limit;
}

// Empty, or absolute and plain: no control characters and no empty, "."
// or ".." parts.
bool IsPlainAbsolutePath(const std::string& path)
{
    if (path.empty())
        return true;
    if (path.size() > kMaxPathLength || path.front() != '/')
        return false;
    if (std::any_of(
            path.begin(), path.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; }))
        return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

CInstanceStack::CInstanceStack(const char* folder, const char* name)
    : m_folder(folder ? folder : "")
    , m_name(name ? name : "")
{
    if (m_folder.IsEmpty() || m_name.IsEmpty() || m_name.Find('/') >= 0)
        return;
    m_lockFd = OpenPrivate(FilePath(m_folder, m_name, "_Mtx"));
    m_presenceFd = OpenPrivate(FilePath(m_folder, m_name, "_Use"));
    if (m_lockFd < 0 || m_presenceFd < 0) {
        Close();
        return;
    }
    // Every instance holds the presence file shared while it runs; one that
    // can hold it alone is the first and starts the list empty.
    Lock lock(*this);
    if (flock(m_presenceFd, LOCK_EX | LOCK_NB) == 0)
        WriteIds({});
    flock(m_presenceFd, LOCK_SH);
}

CInstanceStack::~CInstanceStack()
{
    Close();
}

void CInstanceStack::Close()
{
    if (m_presenceFd >= 0)
        close(m_presenceFd);
    if (m_lockFd >= 0)
        close(m_lockFd);
    m_presenceFd = -1;
    m_lockFd = -1;
    m_lockDepth = 0;
}

CInstanceStack::Lock::Lock(CInstanceStack& stack)
    : m_stack(stack)
{
    m_stack.Acquire();
}

CInstanceStack::Lock::~Lock()
{
    m_stack.Release();
}

void CInstanceStack::Acquire()
{
    if (m_lockFd < 0 || m_lockDepth++ > 0)
        return;
    while (flock(m_lockFd, LOCK_EX) != 0 && errno == EINTR) { }
}

void CInstanceStack::Release()
{
    if (m_lockFd < 0 || m_lockDepth <= 0 || --m_lockDepth > 0)
        return;
    flock(m_lockFd, LOCK_UN);
}

// A list file of the wrong size or owner reads as empty; a count beyond
// the room is cut to it.
std::vector<DWORD> CInstanceStack::ReadIds() const
{
    std::vector<DWORD> ids;
    std::string data;
    if (!IsOpen() || !ReadPrivateFile(FilePath(m_folder, m_name, "_Scn"), kListBytes, data)
        || data.size() != kListBytes)
        return ids;
    std::uint32_t count = 0;
    std::memcpy(&count, data.data(), 4);
    count = std::min<std::uint32_t>(count, kMaxInstances);
    ids.resize(count);
    if (count > 0)
        std::memcpy(ids.data(), data.data() + 4, 4 * std::size_t(count));
    return ids;
}

BOOL CInstanceStack::WriteIds(const std::vector<DWORD>& ids) const
{
    if (!IsOpen() || ids.size() > std::size_t(kMaxInstances))
        return FALSE;
    std::string data(kListBytes, '\0');
    const auto count = std::uint32_t(ids.size());
    std::memcpy(data.data(), &count, 4);
    if (!ids.empty())
        std::memcpy(data.data() + 4, ids.data(), 4 * ids.size());
    return WritePrivateFile(FilePath(m_folder, m_name, "_Scn"), data) ? TRUE : FALSE;
}

void CInstanceStack::RemoveLocked(std::vector<DWORD>& ids, DWORD id) const
{
    if (auto it = std::find(ids.begin(), ids.end(), id); it != ids.end())
        ids.erase(it);
}

BOOL CInstanceStack::MoveToTop(DWORD id)
{
    if (!IsOpen())
        return FALSE;
    Lock lock(*this);
    std::vector<DWORD> ids = ReadIds();
    RemoveLocked(ids, id);
    const bool room = ids.size() < std::size_t(kMaxInstances);
    if (room)
        ids.push_back(id);
    return WriteIds(ids) && room ? TRUE : FALSE;
}

void CInstanceStack::Remove(DWORD id)
{
    if (!IsOpen())
        return;
    Lock lock(*this);
    std::vector<DWORD> ids = ReadIds();
    const std::size_t before = ids.size();
    RemoveLocked(ids, id);
    if (ids.size() != before)
        WriteIds(ids);
}

BOOL CInstanceStack::IsOnTop(DWORD id)
{
    if (!IsOpen())
        return FALSE;
    Lock lock(*this);
    const std::vector<DWORD> ids = ReadIds();
    return !ids.empty() && ids.back() == id ? TRUE : FALSE;
}

std::vector<DWORD> CInstanceStack::GetIds()
{
    Lock lock(*this);
    return ReadIds();
}

CActiveDocRegistrar::CActiveDocRegistrar(const char* folder, const char* name, DWORD instanceId)
    : m_folder(folder ? folder : "")
    , m_name(name ? name : "")
    , m_instanceId(instanceId)
    , m_stack(folder, name)
{
}

CActiveDocRegistrar::~CActiveDocRegistrar()
{
    if (g_programRegistrar == this)
        g_programRegistrar = nullptr;
    if (g_installedRegistrar == this)
        g_installedRegistrar = nullptr;
    delete m_watcher.data();
    Revoke(m_remembered);
    m_stack.Close();
}

int CActiveDocRegistrar::Register(const CDocument* document)
{
    if (m_registered)
        EraseRegistration();
    m_remembered = document;
    m_registered = FALSE;
    if (!m_stack.MoveToTop(m_instanceId))
        return kNotOnTop;
    m_registered = WriteRegistration();
    return m_registered ? kRegistered : kWriteFailed;
}

void CActiveDocRegistrar::Revoke(const CDocument* document)
{
    if (!document || document != m_remembered)
        return;
    // A document that lost the registration to another instance is still
    // remembered; it must be forgotten all the same, or the next refresh on
    // top would register a document that is gone.
    m_remembered = nullptr;
    if (!m_registered)
        return;
    EraseRegistration();
    m_registered = FALSE;
    m_stack.Remove(m_instanceId);
    BroadcastChange();
}

void CActiveDocRegistrar::OnActivateApp()
{
    m_stack.MoveToTop(m_instanceId);
    BroadcastChange();
}

void CActiveDocRegistrar::OnDeactivateApp()
{
    BroadcastChange();
}

void CActiveDocRegistrar::Refresh()
{
    if (m_stack.IsOnTop(m_instanceId)) {
        // The registration is one slot: another instance may have taken it
        // while this one was registered too.
        DWORD owner = 0;
        CString path;
        const BOOL ours
            = ReadActiveRegistration(m_folder, m_name, owner, path) && owner == m_instanceId;
        if (m_remembered && (!m_registered || !ours))
            m_registered = WriteRegistration();
    } else if (m_registered) {
        EraseRegistration();
        m_registered = FALSE;
    }
}

long long CActiveDocRegistrar::ReadChangeCount() const
{
    std::string data;
    unsigned long long count = 0;
    if (!ReadPrivateFile(FilePath(m_folder, m_name, "_Chg"), kMaxCountDigits, data)
        || !ParseCount(data, 999999999999999ULL, count))
        return 0;
    return (long long)count;
}

void CActiveDocRegistrar::BroadcastChange()
{
    if (!m_stack.IsOpen())
        return;
    CInstanceStack::Lock lock(m_stack);
    const long long next = (ReadChangeCount() + 1) % 999999999999999LL;
    WritePrivateFile(FilePath(m_folder, m_name, "_Chg"), std::to_string(next));
}

BOOL CActiveDocRegistrar::CheckForChange()
{
    if (!m_stack.IsOpen())
        return FALSE;
    long long count = 0;
    {
        CInstanceStack::Lock lock(m_stack);
        count = ReadChangeCount();
    }
    if (count == m_seenChange)
        return FALSE;
    m_seenChange = count;
    Refresh();
    return TRUE;
}

void CActiveDocRegistrar::WatchForChanges()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (m_watcher || !application || !m_stack.IsOpen())
        return;
    // The change file is replaced whole on every announcement, so it is the
    // folder that is watched.
    m_watcher = new QFileSystemWatcher(application);
    m_watcher->addPath(ToQString(m_folder));
    QObject::connect(m_watcher.data(), &QFileSystemWatcher::directoryChanged, m_watcher.data(),
        [this] { CheckForChange(); });
}

// The registration names this instance and the document's path; a path
// that is not plain is refused rather than written.
BOOL CActiveDocRegistrar::WriteRegistration()
{
    if (!m_stack.IsOpen() || !m_remembered)
        return FALSE;
    const std::string path = m_remembered->GetPathName().GetString();
    if (!IsPlainAbsolutePath(path))
        return FALSE;
    CInstanceStack::Lock lock(m_stack);
    const std::string data = std::to_string(m_instanceId) + "\n" + path + "\n";
    return WritePrivateFile(FilePath(m_folder, m_name, "_Act"), data) ? TRUE : FALSE;
}

// Only this instance's own registration is removed; another instance may
// have registered since.
void CActiveDocRegistrar::EraseRegistration()
{
    CInstanceStack::Lock lock(m_stack);
    DWORD owner = 0;
    CString path;
    if (ReadActiveRegistration(m_folder, m_name, owner, path) && owner == m_instanceId)
        unlink(FilePath(m_folder, m_name, "_Act").c_str());
}

BOOL ReadActiveRegistration(const char* folder, const char* name, DWORD& instanceId, CString& path)
{
    std::string data;
    if (!folder || !name
        || !ReadPrivateFile(FilePath(folder, name, "_Act"), kMaxRegistrationBytes, data))
        return FALSE;
    const std::size_t first = data.find('\n');
    if (first == std::string::npos || data.empty() || data.back() != '\n')
        return FALSE;
    const std::string idText = data.substr(0, first);
    const std::string pathText = data.substr(first + 1, data.size() - first - 2);
    unsigned long long id = 0;
    if (!ParseCount(idText, 0xFFFFFFFFULL, id) || id == 0 || !IsPlainAbsolutePath(pathText))
        return FALSE;
    instanceId = DWORD(id);
    path = pathText.c_str();
    return TRUE;
}

CActiveDocRegistrar& GetActiveDocRegistrar()
{
    if (g_installedRegistrar)
        return *g_installedRegistrar;
    static CActiveDocRegistrar registrar(
        FromQString(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)), "CKrdDoc",
        DWORD(getpid()));
    if (!g_programRegistrar) {
        g_programRegistrar = &registrar;
        registrar.WatchForChanges();
    }
    return registrar;
}

void SetActiveDocRegistrar(CActiveDocRegistrar* registrar)
{
    g_installedRegistrar = registrar;
}

CActiveDocRegistrar* FindActiveDocRegistrar()
{
    return g_installedRegistrar ? g_installedRegistrar : g_programRegistrar;
}
