// Feeds arbitrary bytes to the archive's object reader. The classes mirror
// those of the archive tests, so that the bytes the tests check are seeds,
// plus one that reads every kind of value.
#include "platform/archive.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace {

// Every object made while loading one input, freed after it. The classes
// below own nothing, so shared and cyclic references free cleanly.
std::set<CObject*>& liveObjects()
{
    static std::set<CObject*> objects;
    return objects;
}

class Tracked : public CObject {
public:
    Tracked() { liveObjects().insert(this); }
    ~Tracked() override { liveObjects().erase(this); }
};

class CTestLeaf : public Tracked {
    DECLARE_SERIAL(CTestLeaf)
public:
    void Serialize(CArchive& ar) override { ar >> m_value; }
    int m_value = 0;
};

class CTestNode : public Tracked {
    DECLARE_SERIAL(CTestNode)
public:
    void Serialize(CArchive& ar) override
    {
        ar.GetObjectSchema();
        ar >> m_name >> m_leaf;
    }
    CString m_name;
    CTestLeaf* m_leaf = nullptr;
};

class CTestChain : public Tracked {
    DECLARE_SERIAL(CTestChain)
public:
    void Serialize(CArchive& ar) override { ar >> m_next; }
    CTestChain* m_next = nullptr;
};

// A counted list of records of every value type, a text line and a class.
class CFuzzRecord : public Tracked {
    DECLARE_SERIAL(CFuzzRecord)
public:
    void Serialize(CArchive& ar) override
    {
        const DWORD count = ar.ReadCount();
        if (count > ar.GetRemainingLength())
            AfxThrowArchiveException(CArchiveException::endOfFile);
        for (DWORD i = 0; i < count; ++i) {
            BYTE b;
            char c;
            WORD w;
            short s;
            int n;
            UINT u;
            float f;
            double d;
            bool flag;
            CString text;
            CRect rect;
            ar >> b >> c >> w >> s >> n >> u >> f >> d >> flag >> text >> rect;
            ar.ReadObject(RUNTIME_CLASS(CObject));
        }
        CString line;
        ar.ReadString(line);
        ar.ReadClass(RUNTIME_CLASS(CObject));
    }
};

} // namespace

IMPLEMENT_SERIAL(CTestLeaf, CObject, 1)
IMPLEMENT_SERIAL(CTestNode, CObject, VERSIONABLE_SCHEMA | 5)
IMPLEMENT_SERIAL(CTestChain, CObject, 1)
IMPLEMENT_SERIAL(CFuzzRecord, CObject, VERSIONABLE_SCHEMA | 1)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    {
        CMemFile file(data, UINT(size));
        CArchive ar(&file, CArchive::load);
        try {
            while (ar.GetRemainingLength() > 0)
                ar.ReadObject(nullptr);
        } catch (const CArchiveException&) {
            // Refusing the data is the expected outcome for most inputs.
        }
    }
    while (!liveObjects().empty())
        delete *liveObjects().begin();
    return 0;
}
