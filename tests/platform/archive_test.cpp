// The archive's byte layout (values, strings, counts, object and class tags),
// round trips of object graphs, and refusal of short and corrupt data.
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Records the largest single allocation, to show that lengths read from a
// file are checked before memory is taken for them.
namespace {
// Set to 0 by a test just before the load it measures. Constant initialization makes it ready
// before the static byte tables below allocate their memory.
std::size_t g_largestAllocation = 0;
}

// Replaces the operator for the whole test program, so memory taken inside the archive, by vectors
// and by strings that use the standard allocator is seen too.
void* operator new(std::size_t size)
{
    g_largestAllocation = std::max(g_largestAllocation, size);
    // malloc may return null for 0 bytes, while operator new must give a valid pointer, hence the
    // 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete have to hand it to
// free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using Bytes = std::vector<BYTE>;

// Counts its live instances, so that tests see that failed loads free
// everything they built.
template <class T> struct Counted {
    Counted() { ++live; }
    // Copies are counted too; otherwise their destructors would push the count below the true
    // number.
    Counted(const Counted&) { ++live; }
    ~Counted() { --live; }
    // The template is instantiated with the derived class, so leaves and nodes are counted
    // separately.
    static inline int live = 0;
};

// The smallest object of the tests: its contents are the four bytes of one int.
class CTestLeaf : public CObject, public Counted<CTestLeaf> {
    DECLARE_SERIAL(CTestLeaf)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    int m_value = 0;
};

// An object with a string and a nested object, written in that order. The leaf goes through the
// archive as an object, so it gets a tag and number of its own and can be referred to again.
class CTestNode : public CObject, public Counted<CTestNode> {
    DECLARE_SERIAL(CTestNode)
public:
    // The node frees its leaf, so a leaf pointer read again later must not be deleted as well.
    ~CTestNode() override { delete m_leaf; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_name << m_leaf;
            return;
        }
        // Asked twice on purpose: the archive gives the stored schema on the first call and
        // UINT(-1) on the second, and the round trip test checks both values.
        m_loadedSchema = ar.GetObjectSchema();
        m_schemaAgain = ar.GetObjectSchema();
        ar >> m_name >> m_leaf;
    }
    CString m_name;
    CTestLeaf* m_leaf = nullptr; // owned
    UINT m_loadedSchema = 0;
    UINT m_schemaAgain = 0;
};

// A singly linked chain, for nesting depth.
class CTestChain : public CObject {
    DECLARE_SERIAL(CTestChain)
public:
    // Deletes the rest of the chain recursively, so a chain that forms a ring has to be cut before
    // it is destroyed.
    ~CTestChain() override { delete m_next; }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_next;
        else
            ar >> m_next;
    }
    CTestChain* m_next = nullptr; // owned
};

} // namespace

// The schema numbers become part of the stored bytes: 5 for the node is the 0x05, 0x00 in
// smallGraph. The VERSIONABLE_SCHEMA flag is not written; it affects how a differing stored schema
// is judged when loading.
IMPLEMENT_SERIAL(CTestLeaf, CObject, 1)
IMPLEMENT_SERIAL(CTestNode, CObject, VERSIONABLE_SCHEMA | 5)
IMPLEMENT_SERIAL(CTestChain, CObject, 1)

namespace {

// Runs the callback on a storing archive over memory and returns the bytes. Close comes before
// Detach because the archive buffers, and bytes still in its buffer would be missing from the
// result.
template <class F> Bytes store(F&& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.Detach();
}

// A memory file that counts calls and can hide its length, as a pipe does.
class TestFile : public CMemFile {
public:
    TestFile(const Bytes& bytes, bool lengthKnown)
        : CMemFile(bytes.data(), UINT(bytes.size()))
        , m_lengthKnown(lengthKnown)
    {
    }
    UINT Read(void* buffer, UINT count) override
    {
        // BuffersItsFileCalls reads this count to see how often the archive goes to the file.
        ++m_reads;
        return CMemFile::Read(buffer, count);
    }
    ULONGLONG GetLength() const override
    {
        // Makes the archive work without knowing how much data remains, so that lengths in the
        // data cannot be compared with the file size beforehand.
        if (!m_lengthKnown)
            AfxThrowFileException(CFileException::badSeek);
        return CMemFile::GetLength();
    }
    int m_reads = 0;

private:
    bool m_lengthKnown;
};

// The cause of the CArchiveException `f` throws, or none.
template <class F> int archiveFailure(F&& f)
{
    // Only archive exceptions are turned into a cause. Others pass through and fail the test, so
    // they cannot be mistaken for a refusal by the archive.
    try {
        f();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// The counterpart of store(): reads the bytes with the callback and returns the cause of failure,
// or none. The file is declared before the archive and so outlives it. Expectations inside the
// callback are reported as usual and do not change the result.
template <class F> int load(const Bytes& bytes, F&& read, bool lengthKnown = true)
{
    TestFile file(bytes, lengthKnown);
    CArchive ar(&file, CArchive::load);
    return archiveFailure([&] { read(ar); });
}

// Takes the left side by value, so a chain of + appends to one temporary and leaves the named
// tables unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives the bare characters with neither length nor terminator; the tables write their length
// prefixes out by hand.
Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Keeps a class's declared schema changed for one test, as a later program
// version would declare it.
class SchemaOverride {
public:
    // Puts the new schema in and keeps the old one in a single step.
    SchemaOverride(CRuntimeClass* c, UINT schema)
        : m_class(c)
        , m_saved(std::exchange(c->m_wSchema, schema))
    {
    }
    // The runtime class is shared by all tests of the program, so the declared schema must be put
    // back however the scope is left.
    ~SchemaOverride() { m_class->m_wSchema = m_saved; }

private:
    CRuntimeClass* m_class;
    UINT m_saved;
};

// The small graph: node A with leaf L (7), L again, node B without a leaf,
// A again, null.
struct Graph {
    // The two nodes are owned here. leafAgain and aAgain point into what a already owns and must
    // not be freed separately.
    std::unique_ptr<CTestNode> a, b;
    CTestLeaf* leafAgain = nullptr;
    CTestNode* aAgain = nullptr;
    CObject* null = nullptr;
};

void writeGraph(CArchive& ar)
{
    CTestNode a, b;
    a.m_name = "A";
    a.m_leaf = new CTestLeaf;
    a.m_leaf->m_value = 7;
    b.m_name = "B";
    // The leaf is first written inside A, so writing it here gives just a reference, as does the
    // second &a. The null needs the cast to select the overload for object pointers.
    ar << &a << a.m_leaf << &b << &a << static_cast<CObject*>(nullptr);
}

void readGraph(CArchive& ar, Graph& g)
{
    CTestNode* node = nullptr;
    ar >> node;
    // Each new node goes to its owner before the next read, so that a failure further on still
    // frees it. The truncation test relies on this.
    g.a.reset(node);
    ar >> g.leafAgain;
    ar >> node;
    g.b.reset(node);
    ar >> g.aAgain >> g.null;
}

// A class seen for the first time is 0xFFFF, its schema, the length of its name and the name.
// Later it is 0x8000 plus its number, as in 0x01, 0x80 for class 1. An object met again is its
// bare number, and 0 is null. Classes and objects share one count that starts at 1.
const Bytes smallGraph = Bytes { 0xFF, 0xFF, 0x05, 0x00, 0x09, 0x00 }
    + bytesOf("CTestNode") // class 1
    + Bytes { 0x01, 'A' } // A is object 2
    + Bytes { 0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00 } + bytesOf("CTestLeaf") // 3
    + Bytes { 0x07, 0x00, 0x00, 0x00 } // L is object 4
    + Bytes { 0x04, 0x00 } // L again
    + Bytes { 0x01, 0x80 } // class 1: B is 5
    + Bytes { 0x01, 'B', 0x00, 0x00 } // no leaf
    + Bytes { 0x02, 0x00 } // A again
    + Bytes { 0x00, 0x00 }; // null

// Class CTestLeaf becomes number 1 and the leaf, with value 1, number 2. The corrupt-tag cases
// append tags that misuse these two numbers.
const Bytes leafObject
    = Bytes { 0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00 } + bytesOf("CTestLeaf") + Bytes { 1, 0, 0, 0 };

// Loads objects until the data ends; the cause of the failure, if any.
int loadAll(const Bytes& bytes, bool lengthKnown = true)
{
    // A set, because a back reference returns an object already read and it must be deleted once.
    // Callers must not pass data in which one top-level object owns another.
    std::set<CObject*> loaded;
    int cause = load(
        bytes,
        [&](CArchive& ar) {
            // With the length unknown, the loop has no end of its own and runs until the archive
            // throws.
            while (ar.GetRemainingLength() > 0 || !lengthKnown) {
                // A null class accepts an object of whatever class. An object whose load fails
                // does not get into the set, so freeing it is left to the archive, and the live
                // counts check that.
                CObject* object = ar.ReadObject(nullptr);
                loaded.insert(object);
            }
        },
        lengthKnown);
    loaded.erase(nullptr);
    for (CObject* object : loaded)
        delete object;
    return cause;
}

std::string pattern(std::size_t length)
{
    std::string s(length, '\0');
    // The letters repeat every 26, so bytes lost or moved at a buffer boundary of 128 or 4096
    // change the text.
    for (std::size_t i = 0; i < length; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

} // namespace

TEST(Archive, ValuesAreLittleEndian)
{
    Bytes bytes = store([](CArchive& ar) {
        // -2 is written at three widths: FE as a signed char, FE FF as a short and four bytes as
        // an int. 0xDEADBEEF becomes EF BE AD DE, and each bool takes one byte. There is no
        // padding between values.
        ar << BYTE(0x12) << 'A' << static_cast<signed char>(-2) << WORD(0x1234) << short(-2) << -2
           << 0xDEADBEEFu << 1.0f << -2.5 << true << false;
        ar << CPoint(1, -1) << CSize(2, 3) << CRect(4, 5, 6, 7);
    });
    const Bytes expected = Bytes { 0x12, 'A', 0xFE, 0x34, 0x12, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,
        0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
        0xC0, 0x01, 0x00 }
        + Bytes { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0 }
        + Bytes { 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0 };
    EXPECT_EQ(bytes, expected);

    EXPECT_EQ(load(bytes,
                  [](CArchive& ar) {
                      BYTE b;
                      char c;
                      signed char sc;
                      WORD w;
                      short s;
                      int i;
                      UINT u;
                      float f;
                      double d;
                      bool t, n;
                      CPoint p;
                      CSize z;
                      CRect r;
                      ar >> b >> c >> sc >> w >> s >> i >> u >> f >> d >> t >> n >> p >> z >> r;
                      EXPECT_EQ(b, 0x12);
                      EXPECT_EQ(c, 'A');
                      EXPECT_EQ(sc, -2);
                      EXPECT_EQ(w, 0x1234);
                      EXPECT_EQ(s, -2);
                      EXPECT_EQ(i, -2);
                      EXPECT_EQ(u, 0xDEADBEEFu);
                      EXPECT_EQ(f, 1.0f);
                      EXPECT_EQ(d, -2.5);
                      EXPECT_TRUE(t);
                      EXPECT_FALSE(n);
                      EXPECT_EQ(p, CPoint(1, -1));
                      EXPECT_EQ(z, CSize(2, 3));
                      EXPECT_EQ(r, CRect(4, 5, 6, 7));
                      // Nothing may be left over: the readers together take exactly the bytes that
                      // the writers produced.
                      EXPECT_EQ(ar.GetRemainingLength(), 0u);
                  }),
        CArchiveException::none);
}

TEST(Archive, StringLengthPrefixes)
{
    // Lengths up to 254 take one byte. 0xFF announces a 16-bit length, and 0xFFFF there a 32-bit
    // one. 65534 already needs the long form, since 0xFF, 0xFE, 0xFF is the mark of a wide string.
    // 70000 is 0x11170, stored as 70 11 01 00.
    struct Case {
        std::size_t length;
        Bytes prefix;
    } cases[] = {
        { 0, { 0x00 } },
        { 254, { 0xFE } },
        { 255, { 0xFF, 0xFF, 0x00 } },
        { 65534, { 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00 } },
        { 65535, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 } },
        { 70000, { 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00 } },
    };
    for (const auto& c : cases) {
        const CString text(pattern(c.length));
        Bytes bytes = store([&](CArchive& ar) { ar << text; });
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;
        CString back;
        EXPECT_EQ(load(bytes, [&](CArchive& ar) { ar >> back; }), CArchiveException::none);
        EXPECT_EQ(back, text) << c.length;
    }
}

TEST(Archive, WideStringsBecomeUtf8)
{
    // Five UTF-16 units that make four characters: h, U+00E9, U+20AC and the surrogate pair D83D
    // DE00 for U+1F600. The length in the prefix counts units, not bytes or characters.
    const Bytes units = { 'h', 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE };
    // After the wide mark FF FE FF the length follows in the usual forms, here 5 in one byte and
    // then 5 in the longer form behind 0xFF.
    const Bytes cases[] = {
        Bytes { 0xFF, 0xFE, 0xFF, 0x05 } + units,
        Bytes { 0xFF, 0xFE, 0xFF, 0xFF, 0x05, 0x00 } + units,
    };
    for (const Bytes& bytes : cases) {
        CString text;
        EXPECT_EQ(load(bytes, [&](CArchive& ar) { ar >> text; }), CArchiveException::none);
        EXPECT_EQ(text, "h\u00e9\u20ac\U0001F600");
    }
}

// Drawings made on other systems hold their text in Windows-1252; this
// program writes UTF-8, and reads either into UTF-8.
TEST(Archive, StringsThatAreNotUtf8AreReadAsWindows1252)
{
    // A lone E9 is not valid UTF-8 and is taken as Windows-1252, while C3 A9 is valid and stays as
    // it is. 80 99 are continuation bytes without a lead byte, so they become the euro and trade
    // mark signs.
    struct Case {
        Bytes stored;
        std::string text;
    } cases[] = {
        { { 0x04, 'c', 'a', 'f', 0xE9 }, "caf\xC3\xA9" },
        { { 0x05, 'c', 'a', 'f', 0xC3, 0xA9 }, "caf\xC3\xA9" },
        { { 0x02, 0x80, 0x99 }, "\xE2\x82\xAC\xE2\x84\xA2" },
    };
    for (const Case& c : cases) {
        CString text;
        EXPECT_EQ(load(c.stored, [&](CArchive& ar) { ar >> text; }), CArchiveException::none);
        EXPECT_EQ(text.str(), c.text);
    }
    // Text lines, as the view parameters are read.
    CString first;
    CString second;
    // The choice of encoding is made line by line: the first line is Windows-1252 and the second
    // UTF-8 in the same data. Both CR LF and a bare LF end a line and are dropped.
    EXPECT_EQ(load(bytesOf("Plan \xE9t\xE9\r\ncaf\xC3\xA9\n"),
                  [&](CArchive& ar) {
                      ar.ReadString(first);
                      ar.ReadString(second);
                  }),
        CArchiveException::none);
    EXPECT_EQ(first.str(), "Plan \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(second.str(), "caf\xC3\xA9");
}

TEST(Archive, CountPrefixes)
{
    // A count up to 0xFFFE fits in two bytes. 0xFFFF is the mark for a 32-bit count, so the count
    // 0xFFFF itself has to use the long form.
    struct Case {
        DWORD count;
        Bytes bytes;
    } cases[] = {
        { 0, { 0x00, 0x00 } },
        { 0xFFFE, { 0xFE, 0xFF } },
        { 0xFFFF, { 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00 } },
        { 0x10000, { 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
        DWORD back = 0;
        EXPECT_EQ(
            load(c.bytes, [&](CArchive& ar) { back = ar.ReadCount(); }), CArchiveException::none);
        EXPECT_EQ(back, c.count);
    }
}

TEST(Archive, SmallGraphBytes)
{
    // The writer is held to the fixed bytes, and the next test reads those same bytes. An error
    // made alike on both sides would otherwise go unseen.
    EXPECT_EQ(store(writeGraph), smallGraph);
}

TEST(Archive, SmallGraphRoundTripKeepsTheShape)
{
    Graph g;
    ASSERT_EQ(load(smallGraph, [&](CArchive& ar) { readGraph(ar, g); }), CArchiveException::none);
    ASSERT_TRUE(g.a && g.a->m_leaf && g.b);
    EXPECT_EQ(g.a->m_name, "A");
    EXPECT_EQ(g.a->m_leaf->m_value, 7);
    // Pointer equality shows that the second mention gives the object already loaded, not a copy
    // of it.
    EXPECT_EQ(g.leafAgain, g.a->m_leaf);
    EXPECT_EQ(g.b->m_name, "B");
    EXPECT_EQ(g.b->m_leaf, nullptr);
    EXPECT_EQ(g.aAgain, g.a.get());
    EXPECT_EQ(g.null, nullptr);
    // The schema is told once per object, for a new class and a known one.
    EXPECT_EQ(g.a->m_loadedSchema, 5u);
    EXPECT_EQ(g.b->m_loadedSchema, 5u);
    // A second request within the same Serialize gets no schema, even though the first one did.
    EXPECT_EQ(g.a->m_schemaAgain, UINT(-1));
}

TEST(Archive, ObjectsCanReferToThemselvesWhileLoading)
{
    CTestChain a, b;
    // a and b point at each other. Writing ends because a has its number before its contents are
    // written, so b's link becomes a reference to object 2. Loading needs the same order: an
    // object must be known before its own contents are read.
    a.m_next = &b;
    b.m_next = &a;
    Bytes bytes = store([&](CArchive& ar) { ar << &a; });
    // Both links are cut before the chain's destructor can see them, as it would try to delete
    // objects that live on the stack.
    a.m_next = b.m_next = nullptr;
    const Bytes expected = Bytes { 0xFF, 0xFF, 1, 0, 10, 0 } + bytesOf("CTestChain")
        + Bytes { 0x01, 0x80, 0x02, 0x00 }; // b is object 3, then a again
    EXPECT_EQ(bytes, expected);

    std::unique_ptr<CTestChain> back;
    ASSERT_EQ(load(bytes,
                  [&](CArchive& ar) {
                      CTestChain* head = nullptr;
                      ar >> head;
                      back.reset(head);
                  }),
        CArchiveException::none);
    ASSERT_NE(back->m_next, nullptr);
    EXPECT_EQ(back->m_next->m_next, back.get());
    back->m_next->m_next = nullptr; // break the cycle before freeing
}

TEST(Archive, StoredSchemaAgainstTheDeclaredOne)
{
    // smallGraph stores schema 5 for the node and 1 for the leaf. A class declared without the
    // versionable flag loads only when the numbers are equal. With the flag a different number
    // passes, and the object learns the stored one.
    struct Case {
        CRuntimeClass* runtimeClass;
        UINT declared;
        int cause;
    } cases[] = {
        { RUNTIME_CLASS(CTestNode), VERSIONABLE_SCHEMA | 6, CArchiveException::none },
        { RUNTIME_CLASS(CTestNode), 5, CArchiveException::none },
        { RUNTIME_CLASS(CTestNode), 6, CArchiveException::badSchema },
        { RUNTIME_CLASS(CTestLeaf), 2, CArchiveException::badSchema },
        { RUNTIME_CLASS(CTestLeaf), VERSIONABLE_SCHEMA | 2, CArchiveException::none },
    };
    for (const auto& c : cases) {
        SchemaOverride declared(c.runtimeClass, c.declared);
        Graph g;
        EXPECT_EQ(load(smallGraph, [&](CArchive& ar) { readGraph(ar, g); }), c.cause)
            << c.runtimeClass->m_lpszClassName << " " << std::hex << c.declared;
        // Where the schema is refused, the exception comes before A reaches the graph and there is
        // nothing to check. Where A loaded, it must have seen the stored 5, not the declared
        // number.
        if (g.a) {
            EXPECT_EQ(g.a->m_loadedSchema, 5u);
        }
    }
}

TEST(Archive, RequestedClassMustMatch)
{
    // A node where a leaf is wanted, then the leaf of A where a node is.
    EXPECT_EQ(load(smallGraph,
                  [](CArchive& ar) {
                      CTestLeaf* leaf = nullptr;
                      ar >> leaf;
                  }),
        CArchiveException::badClass);
    // The second tag is a reference to a leaf already loaded, so the class has to be checked for
    // back references as well as for new objects.
    std::unique_ptr<CTestNode> a;
    EXPECT_EQ(load(smallGraph,
                  [&](CArchive& ar) {
                      CTestNode* node = nullptr;
                      ar >> node;
                      a.reset(node);
                      ar >> node;
                  }),
        CArchiveException::badClass);
    // The first read must have succeeded, so that the failure above belongs to the second one.
    EXPECT_NE(a, nullptr);
}

TEST(Archive, IndexesPastTheShortTag)
{
    constexpr int count = 100000;
    std::vector<std::unique_ptr<CTestLeaf>> leaves;
    for (int i = 0; i < count; ++i) {
        leaves.push_back(std::make_unique<CTestLeaf>());
        leaves.back()->m_value = i;
    }
    CTestNode first, second;
    Bytes bytes = store([&](CArchive& ar) {
        for (const auto& leaf : leaves)
            ar << leaf.get();
        // Leaf i is object i + 2.
        ar << leaves[0].get() << leaves[0x7FFC].get() << leaves[0x7FFD].get() << leaves.back().get()
           << &first << &second;
    });
    // The last leaf, number 99999, is object 100001, or 0x186A1. The new class after it is 100002,
    // and the second node refers to it in the long form with the top bit set: A2 86 01 80. Each
    // node's contents are an empty name and a null leaf, three zero bytes.
    const Bytes tail = Bytes { 0x02, 0x00 } // leaf 0
        + Bytes { 0xFE, 0x7F } // the last short index
        + Bytes { 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00 } // the first long one
        + Bytes { 0xFF, 0x7F, 0xA1, 0x86, 0x01, 0x00 } // the last leaf
        + Bytes { 0xFF, 0xFF, 0x05, 0x00, 0x09, 0x00 } + bytesOf("CTestNode")
        + Bytes { 0x00, 0x00, 0x00 } // a new class
        + Bytes { 0xFF, 0x7F, 0xA2, 0x86, 0x01, 0x80 } + Bytes { 0x00, 0x00, 0x00 };
    // The first leaf takes 19 bytes: 6 for the class header, 9 for the name and 4 for the value.
    // The others take 6, a two-byte class tag and the value.
    ASSERT_EQ(bytes.size(), 19 + (count - 1) * 6 + tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));

    std::vector<std::unique_ptr<CTestLeaf>> loaded;
    std::unique_ptr<CTestNode> nodes[2];
    ASSERT_EQ(load(bytes,
                  [&](CArchive& ar) {
                      for (int i = 0; i < count; ++i) {
                          CTestLeaf* leaf = nullptr;
                          ar >> leaf;
                          loaded.emplace_back(leaf);
                      }
                      for (int i : { 0, 0x7FFC, 0x7FFD, count - 1 }) {
                          CTestLeaf* leaf = nullptr;
                          ar >> leaf;
                          EXPECT_EQ(leaf, loaded[i].get());
                          EXPECT_EQ(leaf->m_value, i);
                      }
                      // The second node can be built only if the long class reference is read back
                      // correctly.
                      for (auto& node : nodes) {
                          CTestNode* p = nullptr;
                          ar >> p;
                          node.reset(p);
                      }
                  }),
        CArchiveException::none);
    EXPECT_NE(nodes[1], nullptr);
}

TEST(Archive, EveryTruncationFailsAndFreesWhatItBuilt)
{
    for (bool lengthKnown : { true, false }) {
        // Size 0 is the empty file and the last size the complete graph, the one length that must
        // load. Each cut between them falls somewhere inside a tag, a name or a value, or between
        // two of them.
        for (std::size_t size = 0; size <= smallGraph.size(); ++size) {
            Bytes prefix(smallGraph.begin(), smallGraph.begin() + std::ptrdiff_t(size));
            {
                // The graph has to go out of scope before the counts are checked: it frees the
                // finished nodes, and whatever is then still alive was left behind by the failed
                // load.
                Graph g;
                int cause = load(
                    prefix, [&](CArchive& ar) { readGraph(ar, g); }, lengthKnown);
                EXPECT_EQ(cause,
                    size == smallGraph.size() ? CArchiveException::none
                                              : CArchiveException::endOfFile)
                    << size << (lengthKnown ? "" : " of unknown length");
            }
            EXPECT_EQ(Counted<CTestNode>::live, 0) << size;
            EXPECT_EQ(Counted<CTestLeaf>::live, 0) << size;
        }
    }
}

TEST(Archive, CorruptTagsAndClasses)
{
    // The name with a NUL has length 10, so it must not match CTestLeaf by its first nine
    // characters. After leafObject, number 1 is a class and number 2 an object, and each is used
    // as the other. The long tag for index 2 is refused although object 2 exists, because that
    // index fits a short tag.
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    } cases[] = {
        { "unknown class", Bytes { 0xFF, 0xFF, 1, 0, 5, 0 } + bytesOf("CNope"),
            CArchiveException::badClass },
        { "name with a NUL inside",
            Bytes { 0xFF, 0xFF, 1, 0, 10, 0 } + bytesOf("CTestLeaf") + Bytes { 0 },
            CArchiveException::badClass },
        { "class that cannot be stored",
            Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 7, 0 } + bytesOf("CObject"),
            CArchiveException::badClass },
        { "class index out of range", { 0x05, 0x80 }, CArchiveException::badIndex },
        { "class index 0", { 0x00, 0x80 }, CArchiveException::badIndex },
        { "object index out of range", { 0x07, 0x00 }, CArchiveException::badIndex },
        { "object index naming a class", leafObject + Bytes { 0x01, 0x00 },
            CArchiveException::badIndex },
        { "class index naming an object", leafObject + Bytes { 0x02, 0x80 },
            CArchiveException::badIndex },
        { "long tag for a short index", leafObject + Bytes { 0xFF, 0x7F, 0x02, 0, 0, 0 },
            CArchiveException::badIndex },
        { "long object index out of range", { 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00 },
            CArchiveException::badIndex },
        { "long class index out of range", { 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80 },
            CArchiveException::badIndex },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadAll(c.bytes), c.cause) << c.what;
        // Some cases load a good leaf before the bad tag; it must be gone too once loadAll
        // returns.
        EXPECT_EQ(Counted<CTestLeaf>::live, 0) << c.what;
    }
}

TEST(Archive, LengthsBeyondTheDataAreRefusedBeforeAllocating)
{
    // The lengths claim far more than the few bytes that follow. With a known length the archive
    // can compare them with what remains. With an unknown length it finds out by reading, so it
    // must not take the full size at the start.
    struct Case {
        const char* what;
        Bytes bytes;
        bool lengthKnown;
        bool object; // read as an object rather than a string
    } cases[] = {
        { "string", { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c' }, true, false },
        { "string of unknown length", { 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c' },
            false, false },
        { "wide string", { 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0 },
            true, false },
        { "class name", Bytes { 0xFF, 0xFF, 1, 0, 0xFF, 0xFF } + bytesOf("CTest"), true, true },
        { "class name of unknown length", Bytes { 0xFF, 0xFF, 1, 0, 0xFF, 0xFF } + bytesOf("CTest"),
            false, true },
    };
    for (const auto& c : cases) {
        // Reset right before the load, since building the case tables has already allocated
        // memory.
        g_largestAllocation = 0;
        const int cause = c.object ? loadAll(c.bytes, c.lengthKnown)
                                   : load(
                                       c.bytes,
                                       [](CArchive& ar) {
                                           CString s;
                                           ar >> s;
                                       },
                                       c.lengthKnown);
        EXPECT_EQ(cause, CArchiveException::endOfFile) << c.what;
        // One mebibyte leaves room for the archive's own buffers but is far below the string
        // lengths claimed above.
        EXPECT_LT(g_largestAllocation, 1u << 20) << c.what;
    }
}

TEST(Archive, NestingIsLimitedOnBothSides)
{
    auto chain = [](int length) {
        auto head = std::make_unique<CTestChain>();
        // Makes length links in all: the head and length - 1 more. A chain of maxObjectDepth links
        // must pass in both directions, and one link more must fail in both.
        for (CTestChain* link = head.get(); --length > 0; link = link->m_next)
            link->m_next = new CTestChain;
        return head;
    };
    auto deep = chain(CArchive::maxObjectDepth);
    Bytes bytes = store([&](CArchive& ar) { ar << deep.get(); });
    std::unique_ptr<CTestChain> back;
    EXPECT_EQ(load(bytes,
                  [&](CArchive& ar) {
                      CTestChain* head = nullptr;
                      ar >> head;
                      back.reset(head);
                  }),
        CArchiveException::none);

    auto deeper = chain(CArchive::maxObjectDepth + 1);
    EXPECT_EQ(archiveFailure([&] { store([&](CArchive& ar) { ar << deeper.get(); }); }),
        CArchiveException::genericException);
    // The same chain made by hand: one more known-class tag before the end.
    Bytes hostile = bytes;
    // The last two bytes are the null that ends the chain. Putting 0x01, 0x80 before them adds one
    // more object of class 1, a depth that the storing side would have refused to write.
    hostile.insert(hostile.end() - 2, { 0x01, 0x80 });
    EXPECT_EQ(loadAll(hostile), CArchiveException::genericException);
}

TEST(Archive, WrongDirectionAndUseAfterFailure)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(archiveFailure([&] {
            int i;
            ar >> i;
        }),
            CArchiveException::writeOnly);
        // Writing is the right direction here, but the failed read before it has already spent the
        // archive, so the cause is the generic one.
        EXPECT_EQ(archiveFailure([&] { ar << 1; }), CArchiveException::genericException);
    }
    // The write fails inside the callback and is caught there, so the load as a whole reports
    // none.
    EXPECT_EQ(load({ 1, 2, 3 },
                  [](CArchive& ar) {
                      EXPECT_EQ(archiveFailure([&] { ar << 1; }), CArchiveException::readOnly);
                  }),
        CArchiveException::none);
    EXPECT_EQ(load({ 1, 2, 3 },
                  [](CArchive& ar) {
                      int i;
                      // An int needs four bytes and there are three, so the read fails for want of
                      // data. The one-byte read after it is not caught inside, and its cause
                      // becomes the result of load().
                      EXPECT_EQ(archiveFailure([&] { ar >> i; }), CArchiveException::endOfFile);
                      BYTE b; // three bytes remain, but the archive is spent
                      ar >> b;
                  }),
        CArchiveException::genericException);
}

TEST(Archive, BuffersItsFileCalls)
{
    Bytes bytes = store([](CArchive& ar) {
        for (int i = 0; i < 10000; ++i)
            ar << i;
    });
    TestFile file(bytes, true);
    {
        CArchive ar(&file, CArchive::load);
        for (int i = 0; i < 10000; ++i) {
            int value;
            ar >> value;
            ASSERT_EQ(value, i);
        }
    }
    // 10000 ints are 40000 bytes, so 12 calls mean more than 3300 bytes a call on average. One
    // call for each value would be 10000.
    EXPECT_LE(file.m_reads, 12);
}

TEST(Archive, RawBlocksAndTextLinesThroughADiskFile)
{
    // The process number in the name keeps test programs running at the same time from sharing the
    // file.
    const std::string path = (std::filesystem::temp_directory_path()
        / ("tessaly-archive-" + std::to_string(::getpid()) + ".bin"))
                                 .string();
    const std::string block = pattern(1000);
    // The block of 1000 bytes is larger than the first buffer and smaller than the second, so it
    // is moved both in several buffers' worth and within one.
    for (int bufferSize : { 128, 4096 }) {
        {
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store, bufferSize);
            ar << WORD(7);
            ar.Write(block.data(), UINT(block.size()));
            // Written as plain text with no length prefix. The three lines end in three ways: with
            // CR LF, with LF and with the end of the data.
            ar.WriteString("one\r\ntwo\nthree");
            ar.Close();
        }
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load, bufferSize);
        int x = 0;
        // The archive merely carries this pointer for its users. The address of a local int serves
        // as a recognizable value and is not dereferenced as a document.
        ar.m_pDocument = reinterpret_cast<CDocument*>(&x);
        EXPECT_EQ(ar.m_pDocument, reinterpret_cast<CDocument*>(&x));
        WORD w;
        ar >> w;
        std::string back(block.size(), '\0');
        EXPECT_EQ(ar.Read(back.data(), UINT(back.size())), block.size());
        EXPECT_EQ(back, block);
        std::vector<std::string> lines;
        CString line;
        while (ar.ReadString(line))
            lines.push_back(line.str());
        EXPECT_EQ(lines, (std::vector<std::string> { "one", "two", "three" }));
        char rest;
        // At the end of the data a raw Read returns 0 bytes, whereas the >> operators throw.
        EXPECT_EQ(ar.Read(&rest, 1), 0u);
    }
    std::filesystem::remove(path);
}

TEST(Archive, FlushWhileLoadingPutsTheFileBack)
{
    TestFile file({ 1, 0, 0, 0, 2, 0, 0, 0 }, true);
    CArchive ar(&file, CArchive::load);
    int i;
    ar >> i;
    // The archive may have read all eight bytes into its buffer. Flush gives the unread ones back
    // by moving the file to where the caller stands, after the first int, and reading then goes on
    // from there.
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(ar.GetRemainingLength(), 4u);
    ar >> i;
    EXPECT_EQ(i, 2);
}

TEST(Archive, ClassTagsOnTheirOwn)
{
    Bytes bytes = store([](CArchive& ar) {
        // A class written without an object still gets a number, so the second time it is just the
        // reference 0x01, 0x80.
        ar.WriteClass(RUNTIME_CLASS(CTestNode));
        ar.WriteClass(RUNTIME_CLASS(CTestNode));
        ar << static_cast<CObject*>(nullptr);
    });
    const Bytes expected = Bytes { 0xFF, 0xFF, 5, 0, 9, 0 } + bytesOf("CTestNode")
        + Bytes { 0x01, 0x80, 0x00, 0x00 };
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(load(bytes,
                  [](CArchive& ar) {
                      UINT schema = 0;
                      // A class derived from the requested one is accepted, as CTestNode is for
                      // CObject. The schema comes from the stored tag.
                      EXPECT_EQ(
                          ar.ReadClass(RUNTIME_CLASS(CObject), &schema), RUNTIME_CLASS(CTestNode));
                      EXPECT_EQ(schema, 5u);
                      EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CTestNode));
                      // The tag left is the null object, which names no class, so reading it as a
                      // class gives badIndex.
                      ar.ReadClass();
                  }),
        CArchiveException::badIndex);
    EXPECT_EQ(
        archiveFailure([] { store([](CArchive& ar) { ar.WriteClass(RUNTIME_CLASS(CObject)); }); }),
        CArchiveException::badClass);
}
