// Run-time classes: derivation, lookup and creation by name, and the
// exception root.
#include "platform/object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three classes, each declared with a different macro pair, give the tests a small hierarchy to
// ask about: CShapeCircle derives from CShapeBase, which derives from CObject, while CShapeTool
// hangs straight off CObject. The tests go through the class records, checking derivation, lookup
// by name and creation, and then ask the created objects for their class. How much each class
// allows follows from its macros: only the serial and dyncreate ones can be created. The last test
// is separate and covers throwing and catching an exception.
class CShapeBase : public CObject {
    DECLARE_DYNAMIC(CShapeBase)
};

class CShapeCircle : public CShapeBase {
    DECLARE_SERIAL(CShapeCircle)
};

class CShapeTool : public CObject {
    DECLARE_DYNCREATE(CShapeTool)
protected:
    CShapeTool() = default; // created by name only
};

} // namespace

IMPLEMENT_DYNAMIC(CShapeBase, CObject)
IMPLEMENT_SERIAL(CShapeCircle, CShapeBase, 1)
IMPLEMENT_DYNCREATE(CShapeTool, CObject)

TEST(RuntimeClass, DerivationFollowsTheDeclaredBases)
{
    // A class counts as derived from itself, the relation does not run upwards, and a null base
    // gives FALSE instead of a crash.
    struct Case {
        const CRuntimeClass* derived;
        const CRuntimeClass* base;
        BOOL expected;
    } cases[] = {
        { RUNTIME_CLASS(CShapeCircle), RUNTIME_CLASS(CShapeCircle), TRUE },
        { RUNTIME_CLASS(CShapeCircle), RUNTIME_CLASS(CShapeBase), TRUE },
        { RUNTIME_CLASS(CShapeCircle), RUNTIME_CLASS(CObject), TRUE },
        { RUNTIME_CLASS(CShapeBase), RUNTIME_CLASS(CShapeCircle), FALSE },
        { RUNTIME_CLASS(CShapeTool), RUNTIME_CLASS(CShapeBase), FALSE },
        { RUNTIME_CLASS(CObject), RUNTIME_CLASS(CShapeBase), FALSE },
        { RUNTIME_CLASS(CShapeCircle), nullptr, FALSE },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.derived->IsDerivedFrom(c.base), c.expected)
            << c.derived->m_lpszClassName << " from "
            << (c.base ? c.base->m_lpszClassName : "null");
    EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
    EXPECT_STREQ(RUNTIME_CLASS(CShapeCircle)->m_lpszClassName, "CShapeCircle");
}

TEST(RuntimeClass, ObjectsReportTheirMostDerivedClass)
{
    // The caller owns what CreateObject returns, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<CObject> circle(RUNTIME_CLASS(CShapeCircle)->CreateObject());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRuntimeClass(), RUNTIME_CLASS(CShapeCircle));
    EXPECT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CShapeBase)));
    EXPECT_FALSE(circle->IsKindOf(RUNTIME_CLASS(CShapeTool)));
    // CShapeCircle has a schema number from IMPLEMENT_SERIAL; CShapeTool below can be created but
    // has none, so it is not serializable.
    EXPECT_TRUE(circle->IsSerializable());

    std::unique_ptr<CObject> tool(RUNTIME_CLASS(CShapeTool)->CreateObject());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsSerializable());
}

TEST(RuntimeClass, LookupByNameIsExact)
{
    EXPECT_EQ(CRuntimeClass::FromName("CShapeCircle"), RUNTIME_CLASS(CShapeCircle));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    // Case matters and a mere prefix is no match; empty and null names give null too.
    EXPECT_EQ(CRuntimeClass::FromName("cshapecircle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CShape"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(""), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

TEST(RuntimeClass, CreationByNameOnlyForCreatableClasses)
{
    std::unique_ptr<CObject> circle(CRuntimeClass::CreateObject("CShapeCircle"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRuntimeClass(), RUNTIME_CLASS(CShapeCircle));

    // A protected constructor does not stop creation through the class.
    std::unique_ptr<CObject> tool(CRuntimeClass::CreateObject("CShapeTool"));
    EXPECT_NE(tool, nullptr);

    // The first two names are registered but their classes cannot be created, the third is
    // unknown: all give null.
    EXPECT_EQ(CRuntimeClass::CreateObject("CShapeBase"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CObject"), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
}

TEST(Exceptions, CaughtByConstReferenceThroughTheRoot)
{
    try {
        AfxThrowMemoryException();
    } catch (const CException& e) {
        // Catching by reference keeps the thrown object whole, so its real type can still be found
        // from the root.
        EXPECT_NE(dynamic_cast<const CMemoryException*>(&e), nullptr);
        // Seven bytes hold six characters and the terminator, so the message is cut to "out of"; a
        // size of zero leaves no room even for the terminator and gives FALSE.
        char buffer[7];
        EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "out of");
        EXPECT_FALSE(e.GetErrorMessage(buffer, 0));
        return;
    }
    FAIL() << "nothing thrown";
}
