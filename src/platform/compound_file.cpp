// Compound files through libgsf: the reader walks the directory of a file
// opened whole, the writer builds the file in memory and writes it at once.
#include "platform/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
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

constexpr std::size_t kMaxNameLength = 31;

void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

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
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    T* get() const { return m_object; }

private:
    T* m_object;
};

bool IsStorage(GsfInput* input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

} // namespace

struct CCompoundFileReader::Impl {
    GsfInfile* root = nullptr;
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
        g_object_ref(root);
        GsfInput* current = GSF_INPUT(root);
        for (const std::string& part : parts) {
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
    GRef<GsfInput> holder(source);
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(source, &error);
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
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0
        && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = fdopen(fd, "rb");
    if (!file) {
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
    GRef<GsfInput> node(m_impl->Find(storage));
    if (!node.get() || !IsStorage(node.get()))
        return names;
    GsfInfile* folder = GSF_INFILE(node.get());
    const int count = gsf_infile_num_children(folder);
    for (int i = 0; i < count; ++i) {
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
    if (!HasStream(name))
        return FALSE;
    GRef<GsfInput> stream(m_impl->Find(name));
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0 || size > m_impl->containerSize)
        return FALSE;
    constexpr gsf_off_t kPiece = 1 << 16;
    gsf_off_t done = 0;
    while (done < size) {
        const gsf_off_t piece = std::min(kPiece, size - done);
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

// A stream or storage waiting to be written.
struct Node {
    std::string name;
    bool storage = true;
    std::vector<BYTE> data;
    std::vector<std::unique_ptr<Node>> children;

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

    std::string path;
    Node root;

    // The storage holding the last part, made as needed; null when a part
    // on the way is a stream.
    Node* Parent(const std::vector<std::string>& parts)
    {
        Node* node = &root;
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

    BOOL Add(const char* name, bool storage, const void* data, std::size_t size)
    {
        const std::vector<std::string> parts = SplitName(name);
        if (!ValidParts(parts))
            return FALSE;
        Node* parent = Parent(parts);
        if (!parent || parent->Child(parts.back()))
            return FALSE;
        auto node = std::make_unique<Node>();
        node->name = parts.back();
        node->storage = storage;
        if (size > 0)
            node->data.assign(
                static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
        parent->children.push_back(std::move(node));
        return TRUE;
    }
};

namespace {

bool WriteNode(GsfOutfile* folder, const Node& node);

bool WriteChildren(GsfOutfile* folder, const Node& node)
{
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
    ok = gsf_output_close(child.get()) && ok;
    return ok;
}

bool WriteAll(int fd, const BYTE* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

CCompoundFileWriter::CCompoundFileWriter() = default;
CCompoundFileWriter::~CCompoundFileWriter() = default;

BOOL CCompoundFileWriter::Create(const char* path)
{
    m_impl.reset();
    if (!path || !*path)
        return FALSE;
    m_impl = std::make_unique<Impl>();
    m_impl->path = path;
    return TRUE;
}

BOOL CCompoundFileWriter::AddStream(const char* name, const void* data, std::size_t size)
{
    return m_impl && (data || size == 0) && m_impl->Add(name, false, data, size);
}

BOOL CCompoundFileWriter::AddStorage(const char* name)
{
    return m_impl && m_impl->Add(name, true, nullptr, 0);
}

BOOL CCompoundFileWriter::HasEntry(const char* name) const
{
    if (!m_impl)
        return FALSE;
    const std::vector<std::string> parts = SplitName(name);
    if (!ValidParts(parts))
        return FALSE;
    const Node* node = &m_impl->root;
    for (const std::string& part : parts) {
        node = node->Child(part);
        if (!node)
            return FALSE;
    }
    return TRUE;
}

BOOL CCompoundFileWriter::Commit()
{
    if (!m_impl)
        return FALSE;
    InitGsf();
    GRef<GsfOutput> memory(gsf_output_memory_new());
    bool ok = false;
    {
        GRef<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
        if (!root.get())
            return FALSE;
        ok = WriteChildren(root.get(), m_impl->root);
        ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
    }
    if (!ok)
        return FALSE;
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    const int fd = open(m_impl->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return FALSE;
    ok = bytes && size > 0 && WriteAll(fd, bytes, std::size_t(size));
    ok = close(fd) == 0 && ok;
    return ok;
}

void CCompoundFileWriter::Abort()
{
    m_impl.reset();
}

BOOL CanOpenStorageFile(const char* path)
{
    CCompoundFileReader reader;
    return reader.Open(path);
}
