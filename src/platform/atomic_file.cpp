// Replacing a file through a temporary beside it and a rename, and removing
// the temporaries of writes that never finished.
#include "platform/atomic_file.h"

#include "platform/resources.h"

#include <QStandardPaths>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

AtomicWriteFault g_fault = AtomicWriteFault::None;
int g_faultError = EIO;
// The injected fault waits for a path that contains this; empty: any path.
std::string g_faultPath;
int g_faultTimes = 0;
// The folder of the journal of unfinished writes; empty: none is kept.
std::string g_journalFolder;

constexpr std::string_view kTemporaryMark = ".tmp-";
// mkstemp replaces the six X by letters and digits.
constexpr std::size_t kTemporaryTail = 6;
// The system's own limit on links followed in one path.
constexpr int kMaxLinks = 40;
// A temporary younger than this may belong to a write that has created it
// and not yet locked it. The time also absorbs clocks of network file
// systems that run a little behind ours.
constexpr time_t kStaleAfterSeconds = 60;

constexpr const char* kJournalEntryPattern = "write-XXXXXX";
constexpr std::string_view kJournalEntryPrefix = "write-";
constexpr std::string_view kJournalHeader = "tessaly unfinished write\n";
// An entry holds a header, two numbers and a path.
constexpr off_t kMaxJournalEntrySize = 8192;

AtomicWriteFault TakeFault(const char* path)
{
    if (g_fault == AtomicWriteFault::None
        || (!g_faultPath.empty()
            && (!path || std::string_view(path).find(g_faultPath) == std::string_view::npos)))
        return AtomicWriteFault::None;
    const AtomicWriteFault fault = g_fault;
    if (--g_faultTimes <= 0)
        g_fault = AtomicWriteFault::None;
    return fault;
}

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Six letters or digits, as mkstemp puts in place of the X.
bool IsRandomTail(std::string_view tail)
{
    if (tail.size() != kTemporaryTail)
        return false;
    for (const char c : tail) {
        if (!IsLetterOrDigit(c))
            return false;
    }
    return true;
}

// The file a link at `path` names, followed through further links, so that
// saving through a link replaces (or creates) the file and not the link.
// Nothing for a loop of links or a link that cannot be read.
std::optional<std::string> ResolveTarget(const char* path)
{
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info { };
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size())
            return std::nullopt;
        target.resize(std::size_t(length));
        if (target.front() != '/') {
            // Relative to the folder that holds the link.
            const std::size_t slash = current.rfind('/');
            target.insert(0, slash == std::string::npos ? "" : current.substr(0, slash + 1));
        }
        current = std::move(target);
    }
    return std::nullopt;
}

// The rename keeps the temporary's mode: give it the old file's, or what a
// new file would get under the umask.
void TakeMode(int fd, const std::string& target)
{
    struct stat info { };
    if (stat(target.c_str(), &info) == 0) {
        fchmod(fd, info.st_mode & 07777);
        return;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// The data reaches the disk before the rename makes it the file.
bool SyncFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string FolderOf(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    return slash == std::string::npos ? "." : target.substr(0, slash + 1);
}

void SyncFolder(const std::string& target)
{
    const int fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool IsTemporaryName(std::string_view entry, std::string_view fileName)
{
    return entry.size() == fileName.size() + kTemporaryMark.size() + kTemporaryTail
        && entry.starts_with(fileName)
        && entry.substr(fileName.size(), kTemporaryMark.size()) == kTemporaryMark
        && IsRandomTail(entry.substr(entry.size() - kTemporaryTail));
}

// The name of a temporary of some file: `<file name>.tmp-XXXXXX`.
bool IsAnyTemporaryName(std::string_view entry)
{
    if (entry.size() <= kTemporaryMark.size() + kTemporaryTail)
        return false;
    return IsTemporaryName(
        entry, entry.substr(0, entry.size() - kTemporaryMark.size() - kTemporaryTail));
}

// What became of a temporary that looked left over.
enum class Leftover {
    Removed,
    // Still being written, or too young to tell.
    Busy,
    // No such file, or one that is not such a temporary of this user.
    NotOne,
};

// The device and inode a temporary must have; none: any.
struct FileId {
    dev_t device;
    ino_t inode;
};

// Removes the temporary `entry` of folder `dir` when it is stale: a plain
// file of this user, old enough, that no write holds locked, and, when
// `expected` is given, that very file.
Leftover RemoveIfStale(int dir, const char* entry, time_t now, const FileId* expected = nullptr)
{
    const int fd = openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Leftover::NotOne;
    Leftover result = Leftover::NotOne;
    struct stat info { };
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && info.st_nlink == 1
        && (!expected || (info.st_dev == expected->device && info.st_ino == expected->inode))) {
        result = Leftover::Busy;
        if (now - info.st_mtim.tv_sec >= kStaleAfterSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the same file under that name, so the lock held covers
            // what is removed.
            struct stat named { };
            if (fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev
                && named.st_ino == info.st_ino && unlinkat(dir, entry, 0) == 0)
                result = Leftover::Removed;
        }
    }
    close(fd);
    return result;
}

int RemoveStaleTemporariesOf(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);
    if (fileName.empty())
        return 0;
    DIR* folder = opendir(FolderOf(target).c_str());
    if (!folder)
        return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        if (IsTemporaryName(entry->d_name, fileName)
            && RemoveIfStale(dirfd(folder), entry->d_name, now) == Leftover::Removed)
            ++removed;
    }
    closedir(folder);
    return removed;
}

std::string AbsolutePath(const std::string& path)
{
    if (path.starts_with('/'))
        return path;
    std::string folder(PATH_MAX, '\0');
    if (!getcwd(folder.data(), folder.size()))
        return {};
    folder.resize(folder.find('\0'));
    return folder + "/" + path;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(std::size_t(written));
    }
    return true;
}

// The journal's note of one running write, removed when the write ends.
// Nothing is written without a journal, or when the note cannot be made:
// the write goes on all the same, as before there was a journal.
class JournalEntry {
public:
    JournalEntry(const std::string& temporary, int temporaryFd)
    {
        if (g_journalFolder.empty())
            return;
        const std::string absolute = AbsolutePath(temporary);
        struct stat info { };
        if (absolute.empty() || fstat(temporaryFd, &info) != 0)
            return;
        std::string path = g_journalFolder + "/" + kJournalEntryPattern;
        const int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return;
        const std::string text = std::string(kJournalHeader) + std::to_string(info.st_dev) + " "
            + std::to_string(info.st_ino) + "\n" + absolute + "\n";
        const bool written = WriteAll(fd, text);
        if (close(fd) != 0 || !written) {
            unlink(path.c_str());
            return;
        }
        m_path = std::move(path);
    }
    ~JournalEntry()
    {
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;

private:
    std::string m_path;
};

// What an entry says: the temporary's device, inode and absolute path.
struct JournalNote {
    FileId id;
    std::string path;
};

template <typename Number> bool ReadNumber(std::string_view& text, char end, Number& value)
{
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || next == text.data() + text.size() || *next != end)
        return false;
    text.remove_prefix(std::size_t(next - text.data()) + 1);
    return true;
}

// Nothing for a text that is not an entry as JournalEntry writes them.
std::optional<JournalNote> ParseJournalEntry(std::string_view text)
{
    if (!text.starts_with(kJournalHeader))
        return std::nullopt;
    text.remove_prefix(kJournalHeader.size());
    JournalNote note {};
    if (!ReadNumber(text, ' ', note.id.device) || !ReadNumber(text, '\n', note.id.inode)
        || !text.ends_with('\n'))
        return std::nullopt;
    note.path = std::string(text.substr(0, text.size() - 1));
    if (!note.path.starts_with('/') || note.path.find('\n') != std::string::npos
        || note.path.find('\0') != std::string::npos)
        return std::nullopt;
    return note;
}

// The text of the journal entry `name` of folder `dir`: a plain file of this
// user, small enough to be one. Nothing for anything else.
std::optional<std::string> ReadJournalEntry(int dir, const char* name)
{
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat info { };
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && info.st_size <= kMaxJournalEntrySize) {
        std::string bytes(std::size_t(info.st_size), '\0');
        const ssize_t got = read(fd, bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(std::size_t(got));
            text = std::move(bytes);
        }
    }
    close(fd);
    return text;
}

// Removes the temporary a left-over entry names when it is still that file
// and stale; the entry goes with it, or alone when there is nothing of its
// write left to remove. An entry of a write still running stays.
bool SettleJournalEntry(int journal, const char* name, time_t now)
{
    const std::optional<std::string> text = ReadJournalEntry(journal, name);
    if (!text)
        return false;
    const std::optional<JournalNote> note = ParseJournalEntry(*text);
    Leftover leftover = Leftover::NotOne;
    if (note) {
        const std::size_t slash = note->path.rfind('/');
        const std::string fileName = note->path.substr(slash + 1);
        const std::string folderPath = slash == 0 ? "/" : note->path.substr(0, slash);
        if (IsAnyTemporaryName(fileName)) {
            const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                leftover = RemoveIfStale(folder, fileName.c_str(), now, &note->id);
                close(folder);
            }
        }
    }
    if (leftover != Leftover::Busy)
        unlinkat(journal, name, 0);
    return leftover == Leftover::Removed;
}

int SettleJournal(const std::string& folderPath)
{
    DIR* folder = opendir(folderPath.c_str());
    if (!folder)
        return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.size() == kJournalEntryPrefix.size() + kTemporaryTail
            && name.starts_with(kJournalEntryPrefix)
            && IsRandomTail(name.substr(kJournalEntryPrefix.size()))
            && SettleJournalEntry(dirfd(folder), entry->d_name, now))
            ++removed;
    }
    closedir(folder);
    return removed;
}

// A folder of this user's own, made with its parents when missing.
bool MakePrivateFolder(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), slash == std::string::npos ? 0700 : 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info { };
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// Why the writer failed. The errno it left is kept when it names a reason;
// a writer that leaves none on a file system with no room left failed for
// want of room.
int WriterError(int fd, int error)
{
    if (error != 0 && error != EINTR)
        return error;
    struct statvfs space { };
    if (fstatvfs(fd, &space) == 0 && space.f_bavail == 0)
        return ENOSPC;
    return EIO;
}

} // namespace

void InjectAtomicWriteFault(
    AtomicWriteFault fault, int osError, const char* pathContaining, int times)
{
    g_fault = fault;
    g_faultError = osError;
    g_faultPath = pathContaining ? pathContaining : "";
    g_faultTimes = times;
}

int UseWriteJournal(const char* folder)
{
    g_journalFolder.clear();
    if (!folder || !*folder)
        return 0;
    const std::string path = AbsolutePath(folder);
    if (path.empty() || !MakePrivateFolder(path))
        return 0;
    const int removed = SettleJournal(path);
    g_journalFolder = path;
    return removed;
}

std::string DefaultWriteJournalFolder()
{
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/tessaly/unfinished-writes")
        .toStdString();
}

BOOL CanReplaceFileAtomically(const char* path)
{
    if (!path || !*path)
        return FALSE;
    const std::optional<std::string> target = ResolveTarget(path);
    struct stat info { };
    if (!target || stat(target->c_str(), &info) != 0 || !S_ISREG(info.st_mode)
        || faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
        return FALSE;
    return faccessat(AT_FDCWD, FolderOf(*target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

int RemoveStaleTemporaries(const char* path)
{
    if (!path || !*path)
        return 0;
    const std::optional<std::string> target = ResolveTarget(path);
    return target ? RemoveStaleTemporariesOf(*target) : 0;
}

BOOL WriteFileAtomically(const char* path,
    const std::function<BOOL(const char* temporaryPath)>& writer, int* osError,
    AtomicWriteSync sync)
{
    const bool toDisk = sync == AtomicWriteSync::ToDisk;
    int ignored = 0;
    int& error = osError ? *osError : ignored;
    error = EINVAL;
    const AtomicWriteFault fault = TakeFault(path);
    if (!path || !*path || !writer)
        return FALSE;
    if (fault == AtomicWriteFault::CreateTemporary) {
        error = g_faultError;
        return FALSE;
    }
    const std::optional<std::string> resolved = ResolveTarget(path);
    if (!resolved) {
        error = ELOOP;
        return FALSE;
    }
    const std::string& target = *resolved;
    // Only a plain file is replaced: a rename over a folder, a device or a
    // pipe would take its place.
    struct stat existing { };
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return FALSE;
    }
    RemoveStaleTemporariesOf(target);
    std::string temporary = target + std::string(kTemporaryMark) + "XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return FALSE;
    }
    // Held until the temporary is renamed or removed: a locked temporary is
    // never taken for a stale one.
    flock(fd, LOCK_EX | LOCK_NB);
    TakeMode(fd, target);
    const JournalEntry journal(temporary, fd);

    BOOL written = FALSE;
    try {
        errno = 0;
        written = writer(temporary.c_str());
    } catch (...) {
        unlink(temporary.c_str());
        close(fd);
        throw;
    }
    if (!written)
        error = WriterError(fd, errno);
    else if (toDisk && !SyncFile(temporary))
        error = errno != 0 ? errno : EIO;
    else if (fault == AtomicWriteFault::Rename)
        error = g_faultError;
    else if (rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    else
        error = 0;
    if (error != 0) {
        unlink(temporary.c_str());
        close(fd);
        return FALSE;
    }
    close(fd);
    if (toDisk)
        SyncFolder(target);
    return TRUE;
}

// The message of a file that could not be replaced, from the errno of the
// write, as the save of a drawing says it.
CString SaveFailureText(int osError, const char* path)
{
    UINT id = 624;
    const char* fallback = "%s could not be saved.\nA file already there is kept as it was.";
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        id = 620;
        fallback = "%s could not be saved: there is no room left on the disk.\n"
                   "A file already there is kept as it was.";
        break;
    case EACCES:
    case EPERM:
        id = 621;
        fallback = "%s could not be saved: you have no permission to write in its folder.\n"
                   "A file already there is kept as it was.";
        break;
    case EROFS:
        id = 622;
        fallback = "%s could not be saved: the file system it is on is read-only.\n"
                   "A file already there is kept as it was.";
        break;
    case EISDIR:
    case EINVAL:
        id = 623;
        fallback = "%s could not be saved: it is a folder, a device or a pipe, not a file.";
        break;
    default:
        break;
    }
    std::string text = LoadStringOr(id, fallback).str();
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path ? path : "");
    return CString(text);
}
