// Private-profile and program-profile functions: file access, the cache of
// parsed files, and replacing a file in one step.
#include "platform/profile.h"

#include "platform/atomic_file.h"
#include "platform/ini_document.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not settings; they read as unreadable rather than
// filling memory.
constexpr off_t kMaxFileBytes = 16 << 20;

// Documents are made mutable and handed out const: an edit takes the
// document over when nobody else holds it (see takeForEdit).
using DocPtr = std::shared_ptr<const IniDocument>;

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {};

    explicit Stamp(const struct stat& st)
        : dev(st.st_dev)
        , ino(st.st_ino)
        , size(st.st_size)
        , mtime(st.st_mtim)
    {
    }
    bool operator==(const Stamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct Cached {
    Stamp stamp;
    DocPtr doc;
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, Cached> g_cache;

std::mutex g_pathMutex;
std::string g_profilePath;

const DocPtr& emptyDocument()
{
    static const DocPtr empty = std::make_shared<const IniDocument>();
    return empty;
}

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now, reporting whether the last writes reached the file.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

std::optional<std::string> readAll(int fd, off_t expected)
{
    std::string text(std::size_t(expected), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    text.resize(got);
    return text;
}

// The parsed file: an empty document when there is no such file, null when
// there is one that can not be read. Caller holds g_cacheMutex.
DocPtr load(const std::string& path)
{
    // Non-blocking so that a FIFO planted under the name can not hang us.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? emptyDocument() : nullptr;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes)
        return nullptr;
    Stamp stamp(st);
    auto it = g_cache.find(path);
    if (it != g_cache.end() && it->second.stamp == stamp)
        return it->second.doc;
    // Drop the cached copy first, so that an old and a new copy of a large
    // file are never held together.
    if (it != g_cache.end())
        g_cache.erase(it);
    std::optional<std::string> text = readAll(fd.get(), st.st_size);
    if (!text)
        return nullptr;
    DocPtr doc = std::make_shared<IniDocument>(std::move(*text));
    g_cache.insert_or_assign(path, Cached { stamp, doc });
    return doc;
}

DocPtr documentFor(LPCTSTR file)
{
    if (!file || !*file)
        return emptyDocument();
    std::lock_guard lock(g_cacheMutex);
    DocPtr doc = load(file);
    return doc ? doc : emptyDocument();
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Replaces the file with the document's text; the old file stays as it was
// unless the new one is complete. Caller holds g_cacheMutex.
bool store(const std::string& path, IniDocument doc)
{
    const BOOL stored = WriteFileAtomically(path.c_str(), [&doc](const char* temporary) {
        Fd fd(::open(temporary, O_WRONLY | O_TRUNC | O_CLOEXEC));
        return fd.get() >= 0 && writeAll(fd.get(), doc.Text()) && fd.close() ? TRUE : FALSE;
    });
    if (!stored)
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        g_cache.insert_or_assign(
            path, Cached { Stamp(st), std::make_shared<IniDocument>(std::move(doc)) });
    return true;
}

// The document to change: the cached one itself when only the cache holds
// it, so that editing a large file does not copy it. The cache forgets the
// file until the edited document is stored or given back. Caller holds
// g_cacheMutex.
IniDocument takeForEdit(const std::string& path, DocPtr doc)
{
    g_cache.erase(path);
    if (doc.use_count() == 1) {
        // Made non-const by load and store, so it may be taken over; the
        // shared empty document always has a second holder.
        return std::move(const_cast<IniDocument&>(*doc));
    }
    return *doc;
}

BOOL editFile(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file)
{
    if (!file || !*file || !section)
        return FALSE;
    std::lock_guard lock(g_cacheMutex);
    DocPtr doc = load(file);
    if (!doc)
        return FALSE;
    const auto cached = g_cache.find(file);
    const std::optional<Stamp> stamp
        = cached == g_cache.end() ? std::nullopt : std::optional<Stamp>(cached->second.stamp);
    IniDocument edited = takeForEdit(file, std::move(doc));
    const std::size_t changes = edited.ChangeCount();
    bool accepted = true;
    if (!key)
        edited.DeleteSection(section);
    else if (!value)
        edited.DeleteKey(section, key);
    else
        accepted = edited.SetValue(section, key, value);
    if (accepted && edited.ChangeCount() != changes)
        return store(file, std::move(edited));
    // Nothing to write: the file stays, and its document goes back.
    if (stamp)
        g_cache.insert_or_assign(
            file, Cached { *stamp, std::make_shared<IniDocument>(std::move(edited)) });
    return accepted ? TRUE : FALSE;
}

std::string nameList(const IniDocument& doc, LPCTSTR section)
{
    std::string list;
    for (const std::string& name : section ? doc.KeyNames(section) : doc.SectionNames()) {
        list += name;
        list += '\0';
    }
    return list;
}

std::string lookup(LPCTSTR section, LPCTSTR key, LPCTSTR def, LPCTSTR file)
{
    DocPtr doc = documentFor(file);
    if (!section || !key)
        return nameList(*doc, section);
    if (std::optional<std::string> value = doc->Value(section, key))
        return *value;
    std::string fallback = def ? def : "";
    fallback.erase(fallback.find_last_not_of(" \t") + 1);
    return fallback;
}

UINT parseInt(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min(n * 10 + (text[i] - '0'), (long long)INT_MAX + 1);
    n = negative ? -n : std::min(n, (long long)INT_MAX);
    return UINT(int(n));
}

std::string defaultProfilePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : "";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/tessaly/tessaly.ini";
}

} // namespace

DWORD GetPrivateProfileString(
    LPCTSTR section, LPCTSTR key, LPCTSTR def, LPTSTR buffer, DWORD size, LPCTSTR file)
{
    if (!buffer || size == 0)
        return 0;
    std::string text = lookup(section, key, def, file);
    bool list = !section || !key;
    if (text.size() + (list ? 1 : 0) < size) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return DWORD(text.size());
    }
    if (!list) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = '\0';
        return size - 1;
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

CString GetPrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR def, LPCTSTR file)
{
    return CString(lookup(section, key, def, file));
}

UINT GetPrivateProfileInt(LPCTSTR section, LPCTSTR key, int def, LPCTSTR file)
{
    if (!section || !key)
        return UINT(def);
    std::optional<std::string> value = documentFor(file)->Value(section, key);
    return value && !value->empty() ? parseInt(*value) : UINT(def);
}

BOOL WritePrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file)
{
    return editFile(section, key, value, file);
}

void SetProfilePath(LPCTSTR path)
{
    std::lock_guard lock(g_pathMutex);
    g_profilePath = path ? path : "";
}

CString GetProfilePath()
{
    std::lock_guard lock(g_pathMutex);
    return CString(g_profilePath.empty() ? defaultProfilePath() : g_profilePath);
}

CString GetProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR def)
{
    return GetPrivateProfileString(section, key, def, GetProfilePath());
}

UINT GetProfileInt(LPCTSTR section, LPCTSTR key, int def)
{
    return GetPrivateProfileInt(section, key, def, GetProfilePath());
}

BOOL WriteProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR value)
{
    CString path = GetProfilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path.str()).parent_path(), ec);
    return WritePrivateProfileString(section, key, value, path);
}

BOOL WriteProfileInt(LPCTSTR section, LPCTSTR key, int value)
{
    return WriteProfileString(section, key, std::to_string(value).c_str());
}

ProfileSnapshot::ProfileSnapshot(LPCTSTR file)
    : m_doc(documentFor(file))
{
}

CString ProfileSnapshot::GetString(LPCTSTR section, LPCTSTR key, LPCTSTR def) const
{
    if (!section || !key)
        return CString(nameList(*m_doc, section));
    if (std::optional<std::string> value = m_doc->Value(section, key))
        return CString(*value);
    std::string fallback = def ? def : "";
    fallback.erase(fallback.find_last_not_of(" \t") + 1);
    return CString(fallback);
}

UINT ProfileSnapshot::GetInt(LPCTSTR section, LPCTSTR key, int def) const
{
    if (!section || !key)
        return UINT(def);
    std::optional<std::string> value = m_doc->Value(section, key);
    return value && !value->empty() ? parseInt(*value) : UINT(def);
}
