// Compound files through libgsf: the reader walks the directory of a file
// opened whole; the writer collects the streams and has libgsf lay them out
// straight into the file.
#include "platform/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads and writes compound files through libgsf, with both public classes keeping their state
// behind an Impl that exists only while something is open or being collected. On the reading side
// a path is split into parts and walked from the root storage for every query, and what the walk
// finds is either copied out whole or wrapped in a CFile. On the writing side names are checked as
// entries are added to a tree of nodes held in memory. A commit then walks that tree depth first
// and hands each node to libgsf, into a file or a memory buffer. A writer therefore needs Create
// or CreateInMemory before anything can be added, and its tree survives a commit.
constexpr std::size_t kMaxNameLength = 31;

void InitGsf()
{
    static std::once_flag once;
    // Each path that creates a libgsf object calls this first; the flag makes repeated or
    // concurrent calls run gsf_init a single time.
    std::call_once(once, [] { gsf_init(); });
}

// Empty parts are kept so that ValidParts can refuse them: "a/b" gives {"a", "b"}, "a/" gives
// {"a", ""} and "/" gives {"", ""}. Null and "" give no parts at all, which the reader takes as
// the root.
std::vector<std::string> SplitName(const char* name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = name ? name : ""; *p; ++p) {
        if (*p == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty() || !parts.empty())
        parts.push_back(part);
    return parts;
}

// The rule for names the writer accepts; the reader does not apply it. The length is counted in
// bytes, so a name with multibyte characters reaches 31 with fewer characters.
bool ValidParts(const std::vector<std::string>& parts)
{
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const std::string& part) {
        return !part.empty() && part.size() <= kMaxNameLength;
    });
}

// Holds a GObject reference for one scope.
template <class T> class GRef {
public:
    explicit GRef(T* object = nullptr)
        : m_object(object)
    {
    }
    ~GRef()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    // A copy would drop the same reference twice.
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    T* get() const { return m_object; }

private:
    T* m_object;
};

// libgsf can present a stream as a GsfInfile too, so the type check alone does not settle it; a
// negative child count marks a stream, while an empty storage has 0.
bool IsStorage(GsfInput* input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

} // namespace

struct CCompoundFileReader::Impl {
    GsfInfile* root = nullptr;
    // Size in bytes of the whole container, used as the upper bound for the size any stream
    // claims.
    gsf_off_t containerSize = 0;

    ~Impl()
    {
        if (root)
            g_object_unref(root);
    }

    // The child at the path, with a reference the caller drops; null when a
    // part is missing.
    GsfInput* Find(const char* name) const
    {
        const std::vector<std::string> parts = SplitName(name);
        // The root gets an extra reference so that the loop can drop it like any other node. With
        // no parts the loop is skipped and the caller receives the root with that reference.
        g_object_ref(root);
        GsfInput* current = GSF_INPUT(root);
        for (const std::string& part : parts) {
            // Drops the node of this step when the step ends, after its child has been fetched.
            // For "a/b" the root goes once "a" is found, "a" goes once "b" is found, and "b" is
            // returned still referenced.
            GRef<GsfInput> holder(current);
            if (!IsStorage(current))
                return nullptr;
            current = gsf_infile_child_by_name(GSF_INFILE(current), part.c_str());
            if (!current)
                return nullptr;
        }
        return current;
    }
};

CCompoundFileReader::CCompoundFileReader() = default;
CCompoundFileReader::~CCompoundFileReader() = default;

namespace {

// The compound file over `source`, whose reference it takes; null when the
// source is missing or no compound file.
GsfInfile* OpenSource(GsfInput* source, gsf_off_t& size)
{
    if (!source)
        return nullptr;
    // Released on return whether or not the open succeeds, so callers have nothing to clean up.
    GRef<GsfInput> holder(source);
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(source, &error);
    // The error's details are not passed on; a null root is what reports the failure.
    if (error)
        g_error_free(error);
    size = gsf_input_size(source);
    return root;
}

} // namespace

BOOL CCompoundFileReader::OpenRoot(void* source)
{
    gsf_off_t size = 0;
    GsfInfile* root = OpenSource(static_cast<GsfInput*>(source), size);
    if (!root)
        return FALSE;
    // The Impl is made only after libgsf has accepted the data, so a failed open leaves the reader
    // closed and IsOpen needs no flag of its own.
    m_impl = std::make_unique<Impl>();
    m_impl->root = root;
    m_impl->containerSize = size;
    return TRUE;
}

// Only a plain file: the library would wait for a pipe's writer in the
// open and copy a device whole into memory, reading /dev/zero forever. The
// file is opened without blocking and checked on the open descriptor, so it
// cannot be swapped for something else between the check and the read.
BOOL CCompoundFileReader::Open(const char* path)
{
    Close();
    if (!path || !*path)
        return FALSE;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    struct stat info { };
    // The current flags are read so that only O_NONBLOCK is removed below; the reads that follow
    // are then ordinary blocking ones.
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0
        && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "rb");
    if (!file) {
        // Without a FILE the descriptor still belongs to this function. Once fdopen succeeds the
        // FILE owns it, which is why the later failure path calls fclose instead.
        close(fd);
        return FALSE;
    }
    InitGsf();
    // The input owns the stream from here and closes it.
    GsfInput* source = gsf_input_stdio_new_FILE(path, file, FALSE);
    if (!source) {
        std::fclose(file);
        return FALSE;
    }
    return OpenRoot(source);
}

BOOL CCompoundFileReader::OpenMemory(const BYTE* data, std::size_t size)
{
    Close();
    if (!data || size == 0)
        return FALSE;
    InitGsf();
    return OpenRoot(gsf_input_memory_new_clone(data, gsf_off_t(size)));
}

void CCompoundFileReader::Close()
{
    m_impl.reset();
}

BOOL CCompoundFileReader::IsOpen() const
{
    return m_impl != nullptr;
}

std::vector<CString> CCompoundFileReader::ListChildren(const char* storage) const
{
    std::vector<CString> names;
    if (!m_impl)
        return names;
    // A null or empty storage name resolves to the root here, unlike in HasStream and HasStorage,
    // which refuse it.
    GRef<GsfInput> node(m_impl->Find(storage));
    if (!node.get() || !IsStorage(node.get()))
        return names;
    GsfInfile* folder = GSF_INFILE(node.get());
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
        // An entry without a name is skipped, so the list can be shorter than the count.
        if (const char* name = gsf_infile_name_by_index(folder, i))
            names.emplace_back(name);
    }
    return names;
}

BOOL CCompoundFileReader::HasStream(const char* name) const
{
    if (!m_impl || SplitName(name).empty())
        return FALSE;
    GRef<GsfInput> node(m_impl->Find(name));
    return node.get() && !IsStorage(node.get());
}

BOOL CCompoundFileReader::HasStorage(const char* name) const
{
    if (!m_impl || SplitName(name).empty())
        return FALSE;
    GRef<GsfInput> node(m_impl->Find(name));
    return node.get() && IsStorage(node.get());
}

// The stored size is not trusted: no stream holds more than its container,
// and the data is taken in pieces as it is read.
BOOL CCompoundFileReader::ReadStream(const char* name, std::vector<BYTE>& data) const
{
    data.clear();
    // Covers a closed reader, an empty name, a missing entry and a storage, so m_impl can be used
    // below.
    if (!HasStream(name))
        return FALSE;
    GRef<GsfInput> stream(m_impl->Find(name));
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > m_impl->containerSize)
        return FALSE;
    constexpr gsf_off_t kPiece = 1 << 16;
    gsf_off_t done = 0;
    while (done < size) {
        // A stream of 150000 bytes is read as 65536, 65536 and 18928. An empty stream skips the
        // loop and succeeds with no data.
        const gsf_off_t piece = std::min(kPiece, size - done);
        // The vector grows only by the piece about to be read, and data.data() is taken afresh
        // afterwards because growing may move the buffer.
        data.resize(std::size_t(done + piece));
        if (!gsf_input_read(stream.get(), std::size_t(piece), data.data() + done)) {
            data.clear();
            return FALSE;
        }
        done += piece;
    }
    return TRUE;
}

namespace {

// A stream of an open compound file, read piece by piece as it is asked for.
class InputStreamFile : public CFile {
public:
    // Takes over the caller's reference, which the destructor drops.
    explicit InputStreamFile(GsfInput* input)
        : m_input(input)
    {
    }
    ~InputStreamFile() override { g_object_unref(m_input); }
    InputStreamFile(const InputStreamFile&) = delete;
    InputStreamFile& operator=(const InputStreamFile&) = delete;

    UINT Read(void* buffer, UINT count) override
    {
        // Reading past the end is a short read and not an error: with 100 bytes left, a request
        // for 4096 returns 100 and the next one returns 0. The result never exceeds `count`, so it
        // fits a UINT.
        const gsf_off_t left = gsf_input_remaining(m_input);
        const std::size_t take
            = std::size_t(std::min<gsf_off_t>(count, std::max<gsf_off_t>(left, 0)));
        if (take > 0 && !gsf_input_read(m_input, take, static_cast<guint8*>(buffer)))
            throw CFileException(CFileException::hardIO);
        return UINT(take);
    }
    void Write(const void*, UINT) override { throw CFileException(CFileException::accessDenied); }
    ULONGLONG Seek(LONGLONG offset, UINT from) override
    {
        // Indexed by `from`, so the order must follow CFile's seek constants; the test against
        // `end` keeps the index within the table.
        static constexpr GSeekType kWhence[] = { G_SEEK_SET, G_SEEK_CUR, G_SEEK_END };
        // gsf_input_seek answers TRUE for a failure.
        if (from > end || gsf_input_seek(m_input, offset, kWhence[from]))
            throw CFileException(CFileException::badSeek, EINVAL);
        return ULONGLONG(gsf_input_tell(m_input));
    }
    ULONGLONG GetPosition() const override { return ULONGLONG(gsf_input_tell(m_input)); }
    ULONGLONG GetLength() const override { return ULONGLONG(gsf_input_size(m_input)); }
    void SetLength(ULONGLONG) override { throw CFileException(CFileException::accessDenied); }
    void Flush() override { }
    // Closing releases nothing; the input is held until the object is destroyed.
    void Close() override { }
    void Abort() override { }

private:
    GsfInput* m_input;
};

} // namespace

std::unique_ptr<CFile> CCompoundFileReader::OpenStream(const char* name) const
{
    if (!HasStream(name))
        return nullptr;
    // This reference has no guard: the refusal below must drop it by hand, and on success the
    // returned file takes it over.
    GsfInput* stream = m_impl->Find(name);
    const gsf_off_t size = stream ? gsf_input_size(stream) : -1;
    if (size < 0 || size > m_impl->containerSize) {
        if (stream)
            g_object_unref(stream);
        return nullptr;
    }
    return std::make_unique<InputStreamFile>(stream);
}

namespace {

// A stream or storage waiting to be written.
struct Node {
    std::string name;
    // True by default, so the root and the storages made along a path need no further setup; Add
    // sets it for the entry itself.
    bool storage = true;
    std::vector<BYTE> data;
    // Kept in the order added, which is also the order written. Holding the nodes by pointer keeps
    // their addresses valid while the vector grows, as Parent and Add hand out raw pointers.
    std::vector<std::unique_ptr<Node>> children;

    // An exact comparison, so names that differ only in case count as different entries.
    Node* Child(const std::string& childName) const
    {
        for (const auto& child : children) {
            if (child->name == childName)
                return child.get();
        }
        return nullptr;
    }
};

} // namespace

struct CCompoundFileWriter::Impl {

    // Empty when the writer was started by CreateInMemory.
    std::string path;
    Node root;

    // The storage holding the last part, made as needed; null when a part
    // on the way is a stream.
    Node* Parent(const std::vector<std::string>& parts)
    {
        Node* node = &root;
        // Stops before the last part: "a/b/c" walks or makes "a" and "a/b", and a single part
        // yields the root.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            Node* child = node->Child(parts[i]);
            if (!child) {
                node->children.push_back(std::make_unique<Node>());
                child = node->children.back().get();
                child->name = parts[i];
            }
            if (!child->storage)
                return nullptr;
            node = child;
        }
        return node;
    }

    // The new node, or null when the name is refused.
    Node* Add(const char* name, bool storage)
    {
        const std::vector<std::string> parts = SplitName(name);
        if (!ValidParts(parts))
            return nullptr;
        // A refusal here leaves no stray storages behind. A storage that Parent has just made is
        // empty, so nothing below it can be a stream in the way or a name already taken.
        Node* parent = Parent(parts);
        if (!parent || parent->Child(parts.back()))
            return nullptr;
        auto node = std::make_unique<Node>();
        node->name = parts.back();
        node->storage = storage;
        parent->children.push_back(std::move(node));
        return parent->children.back().get();
    }
};

namespace {

// Declared ahead because WriteNode and WriteChildren call each other, one level of storage at a
// time.
bool WriteNode(GsfOutfile* folder, const Node& node);

bool WriteChildren(GsfOutfile* folder, const Node& node)
{
    // Stops at the first child that fails; its later siblings are not written.
    return std::all_of(node.children.begin(), node.children.end(),
        [folder](const auto& child) { return WriteNode(folder, *child); });
}

bool WriteNode(GsfOutfile* folder, const Node& node)
{
    GRef<GsfOutput> child(gsf_outfile_new_child(folder, node.name.c_str(), node.storage));
    if (!child.get())
        return false;
    bool ok = node.storage
        ? WriteChildren(GSF_OUTFILE(child.get()), node)
        : node.data.empty() || gsf_output_write(child.get(), node.data.size(), node.data.data());
    // The close stands first in the expression so that it also runs after a failed write.
    ok = gsf_output_close(child.get()) && ok;
    return ok;
}

} // namespace

CCompoundFileWriter::CCompoundFileWriter() = default;
CCompoundFileWriter::~CCompoundFileWriter() = default;

void CCompoundFileWriter::CreateInMemory()
{
    m_impl = std::make_unique<Impl>();
}

BOOL CCompoundFileWriter::Create(const char* path)
{
    // What was collected before is dropped even when the path is refused, and the writer then
    // accepts nothing until it is started again.
    m_impl.reset();
    if (!path || !*path)
        return FALSE;
    m_impl = std::make_unique<Impl>();
    m_impl->path = path;
    return TRUE;
}

BOOL CCompoundFileWriter::AddStream(const char* name, const void* data, std::size_t size)
{
    // Null data is accepted with size 0 and makes an empty stream.
    if (!m_impl || (!data && size > 0))
        return FALSE;
    Node* node = m_impl->Add(name, false);
    if (node && size > 0)
        node->data.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    return node != nullptr;
}

BOOL CCompoundFileWriter::AddStream(const char* name, std::vector<BYTE>&& data)
{
    // The name is settled before the move, so a refused name leaves the caller's bytes untouched.
    Node* node = m_impl ? m_impl->Add(name, false) : nullptr;
    if (node)
        node->data = std::move(data);
    return node != nullptr;
}

BOOL CCompoundFileWriter::AddStorage(const char* name)
{
    // Also FALSE for a storage that an earlier path made implicitly: after adding "A/B", adding
    // "A" is refused.
    return m_impl && m_impl->Add(name, true);
}

BOOL CCompoundFileWriter::HasEntry(const char* name) const
{
    if (!m_impl)
        return FALSE;
    const std::vector<std::string> parts = SplitName(name);
    if (!ValidParts(parts))
        return FALSE;
    // Walks like Parent but creates nothing. Streams and storages both count, and a path leading
    // through a stream fails because a stream has no children.
    const Node* node = &m_impl->root;
    for (const std::string& part : parts) {
        node = node->Child(part);
        if (!node)
            return FALSE;
    }
    return TRUE;
}

namespace {

// A stream of the compound file being written, as a file that can only be
// written at its end.
class OutputStreamFile : public CFile {
public:
    explicit OutputStreamFile(GsfOutput* output)
        : m_output(output)
    {
    }
    void Write(const void* buffer, UINT count) override
    {
        if (count > 0 && !gsf_output_write(m_output, count, static_cast<const guint8*>(buffer)))
            throw CFileException(CFileException::diskFull);
    }
    UINT Read(void*, UINT) override { throw CFileException(CFileException::accessDenied); }
    ULONGLONG Seek(LONGLONG, UINT) override { throw CFileException(CFileException::badSeek); }
    ULONGLONG GetPosition() const override { return ULONGLONG(gsf_output_tell(m_output)); }
    ULONGLONG GetLength() const override { return ULONGLONG(gsf_output_size(m_output)); }
    void SetLength(ULONGLONG) override { throw CFileException(CFileException::accessDenied); }
    void Flush() override { }
    // The output is closed by WriteLastStream, once the callback has returned.
    void Close() override { }
    void Abort() override { }

private:
    // Borrowed: WriteLastStream holds the reference and outlives this object.
    GsfOutput* m_output;
};

bool WriteLastStream(
    GsfOutfile* root, const std::string& name, const std::function<BOOL(CFile&)>& write)
{
    GRef<GsfOutput> child(gsf_outfile_new_child(root, name.c_str(), FALSE));
    if (!child.get())
        return false;
    bool ok = false;
    // An exception derived from std::exception becomes a plain failure here, so the stream, the
    // container and the FILE are still closed in order by the code that follows.
    try {
        OutputStreamFile file(child.get());
        ok = write(file) != FALSE;
    } catch (const std::exception&) {
        ok = false;
    }
    return gsf_output_close(child.get()) && ok;
}

} // namespace

BOOL CCompoundFileWriter::Commit()
{
    return CommitWithStream(nullptr, nullptr);
}

// libgsf writes the streams' blocks as they come and seeks back for the
// header and tables, so the file is written in place and never held whole
// in memory.
BOOL CCompoundFileWriter::CommitWithStream(
    const char* name, const std::function<BOOL(CFile&)>& write)
{
    if (!m_impl)
        return FALSE;
    std::string lastName;
    if (name) {
        const std::vector<std::string> parts = SplitName(name);
        // All checks on the name and the callback come before the open below, because O_TRUNC
        // would already have emptied an existing file. The stream must lie at the root, so "a/b"
        // is refused.
        if (!ValidParts(parts) || parts.size() != 1 || m_impl->root.Child(parts[0]) || !write)
            return FALSE;
        lastName = parts[0];
    }
    InitGsf();
    // After CreateInMemory the path is empty, so this open fails and the commit returns FALSE.
    const int fd = open(m_impl->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return FALSE;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        return FALSE;
    }
    bool ok = false;
    {
        // TRUE keeps the FILE open when the sink is closed, so that the flush, error check and
        // fclose below can report their own failures.
        GRef<GsfOutput> sink(gsf_output_stdio_new_FILE(m_impl->path.c_str(), file, TRUE));
        // Declared after the sink so that it is released before it.
        GRef<GsfOutfile> root(sink.get() ? gsf_outfile_msole_new(sink.get()) : nullptr);
        if (root.get()) {
            ok = WriteChildren(root.get(), m_impl->root);
            if (ok && name)
                ok = WriteLastStream(root.get(), lastName, write);
            // Closing the container completes its header and tables, so it is done even after a
            // failed child, with the earlier result kept.
            ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
        }
        // The sink may already be closed along with the container, so it is closed here only if it
        // is still open.
        ok = sink.get() && (gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get())) && ok;
    }
    // Buffered bytes may reach the disk only now, so a full disk can first show up here or in
    // fclose. Both calls come before `&& ok` and run in any case.
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

BOOL CCompoundFileWriter::CommitToMemory(std::vector<BYTE>& bytes)
{
    bytes.clear();
    if (!m_impl)
        return FALSE;
    InitGsf();
    GRef<GsfOutput> sink(gsf_output_memory_new());
    if (!sink.get())
        return FALSE;
    bool ok = false;
    {
        // Scoped so that the container is closed and released before the sink's bytes are looked
        // at.
        GRef<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
        if (root.get()) {
            ok = WriteChildren(root.get(), m_impl->root);
            ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
        }
    }
    ok = (gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get())) && ok;
    // These bytes belong to the sink, so they are copied into `bytes` before it goes out of scope.
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    if (!ok || !data || size <= 0)
        return FALSE;
    bytes.assign(data, data + size);
    return TRUE;
}

void CCompoundFileWriter::Abort()
{
    // Adding and committing return FALSE from here until Create or CreateInMemory is called again.
    m_impl.reset();
}

BOOL CanOpenStorageFile(const char* path)
{
    // Tests by really opening the file, so libgsf must accept its structure, but no stream's data
    // is read through ReadStream. The local reader closes the file on return.
    CCompoundFileReader reader;
    return reader.Open(path);
}
