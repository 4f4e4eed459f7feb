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

// One change a batch made, kept so that it can be made again over the file
// as it is when the batch ends.
struct Edit {
    std::string section;
    std::optional<std::string> key; // none: the section goes
    std::optional<std::string> value; // none: the key goes
};

// The open batch of one file: the document its reads and writes see, taken
// out of the cache at the first write, and the changes made to it.
struct Batch {
    int depth = 0;
    std::shared_ptr<IniDocument> doc;
    // The file as the document was taken from it; none when it did not exist.
    std::optional<Stamp> taken;
    std::vector<Edit> edits;
};
// Guarded by g_cacheMutex.
std::unordered_map<std::string, Batch> g_batches;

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
    if (const auto batch = g_batches.find(file); batch != g_batches.end() && batch->second.doc)
        return batch->second.doc;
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

// Makes one change; false when the names or the value are refused. Counts
// as made only when the text changed.
bool applyEdit(IniDocument& doc, const Edit& edit, bool& changed)
{
    const std::size_t changes = doc.ChangeCount();
    bool accepted = true;
    if (!edit.key)
        doc.DeleteSection(edit.section);
    else if (!edit.value)
        doc.DeleteKey(edit.section, *edit.key);
    else
        accepted = doc.SetValue(edit.section, *edit.key, *edit.value);
    changed = accepted && doc.ChangeCount() != changes;
    return accepted;
}

// The cached file's stamp, when the cache holds the file. Caller holds
// g_cacheMutex.
std::optional<Stamp> cachedStamp(const std::string& path)
{
    const auto cached = g_cache.find(path);
    return cached == g_cache.end() ? std::nullopt : std::optional<Stamp>(cached->second.stamp);
}

// A change inside an open batch: made to the batch's document only. Caller
// holds g_cacheMutex.
BOOL editInBatch(const std::string& path, Batch& batch, Edit edit)
{
    if (!batch.doc) {
        DocPtr doc = load(path);
        if (!doc)
            return FALSE;
        batch.taken = cachedStamp(path);
        batch.doc = std::make_shared<IniDocument>(takeForEdit(path, std::move(doc)));
    } else if (batch.doc.use_count() > 1) {
        // A reader (a snapshot) holds the document as it was: it keeps it.
        batch.doc = std::make_shared<IniDocument>(*batch.doc);
    }
    bool changed = false;
    if (!applyEdit(*batch.doc, edit, changed))
        return FALSE;
    if (changed)
        batch.edits.push_back(std::move(edit));
    return TRUE;
}

BOOL editFile(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file)
{
    if (!file || !*file || !section)
        return FALSE;
    Edit edit { section, key ? std::optional<std::string>(key) : std::nullopt,
        key && value ? std::optional<std::string>(value) : std::nullopt };
    std::lock_guard lock(g_cacheMutex);
    if (const auto batch = g_batches.find(file); batch != g_batches.end())
        return editInBatch(file, batch->second, std::move(edit));
    DocPtr doc = load(file);
    if (!doc)
        return FALSE;
    const std::optional<Stamp> stamp = cachedStamp(file);
    IniDocument edited = takeForEdit(file, std::move(doc));
    bool changed = false;
    const bool accepted = applyEdit(edited, edit, changed);
    if (changed)
        return store(file, std::move(edited));
    // Nothing to write: the file stays, and its document goes back.
    if (stamp)
        g_cache.insert_or_assign(
            file, Cached { *stamp, std::make_shared<IniDocument>(std::move(edited)) });
    return accepted ? TRUE : FALSE;
}

// Whether the file is still as the batch took it (or still missing).
bool unchangedSince(const std::string& path, const std::optional<Stamp>& taken)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return !taken && errno == ENOENT;
    return taken && Stamp(st) == *taken;
}

// Ends a batch: the file is written once when the batch changed anything.
// Another writer's changes since the batch took the file are kept, the
// batch's own made again over them. Caller holds g_cacheMutex.
BOOL finishBatch(const std::string& path, Batch batch)
{
    if (batch.edits.empty()) {
        // Nothing changed: the document goes back to the cache as it was.
        if (batch.doc && batch.taken)
            g_cache.insert_or_assign(path, Cached { *batch.taken, std::move(batch.doc) });
        return TRUE;
    }
    if (unchangedSince(path, batch.taken)) {
        IniDocument doc = batch.doc.use_count() == 1 ? std::move(*batch.doc) : *batch.doc;
        return store(path, std::move(doc));
    }
    batch.doc.reset();
    DocPtr current = load(path);
    if (!current)
        return FALSE;
    IniDocument doc = takeForEdit(path, std::move(current));
    bool changed = false;
    for (const Edit& edit : batch.edits)
        applyEdit(doc, edit, changed);
    return store(path, std::move(doc));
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

CString ProfileFolderFile(LPCTSTR name)
{
    const std::filesystem::path folder
        = std::filesystem::path(GetProfilePath().str()).parent_path();
    return CString((folder / (name ? name : "")).string().c_str());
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

ProfileWriteBatch::ProfileWriteBatch(LPCTSTR file)
    : m_path(file ? std::string(file) : GetProfilePath().str())
{
    if (m_path.empty())
        return;
    std::lock_guard lock(g_cacheMutex);
    ++g_batches[m_path].depth;
    m_open = true;
}

ProfileWriteBatch::~ProfileWriteBatch()
{
    try {
        Commit();
    } catch (...) {
        // Out of memory while writing: the file is as it was before.
    }
}

BOOL ProfileWriteBatch::Commit()
{
    if (!std::exchange(m_open, false))
        return TRUE;
    std::lock_guard lock(g_cacheMutex);
    const auto it = g_batches.find(m_path);
    if (it == g_batches.end())
        return TRUE;
    if (--it->second.depth > 0)
        return TRUE;
    Batch batch = std::move(it->second);
    g_batches.erase(it);
    return finishBatch(m_path, std::move(batch));
}
