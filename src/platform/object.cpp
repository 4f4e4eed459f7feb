// The class registry, run-time class queries and the exception root.
#include "platform/object.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A function-local static, so that registering from any static initialiser
// finds it constructed.
std::vector<CRuntimeClass*>& registeredClasses()
{
    static std::vector<CRuntimeClass*> classes;
    return classes;
}

} // namespace

// Constant-initialised, so registrations run by other files' static initialisers can already point
// at it. The null base is what ends the walk in IsDerivedFrom.
constinit CRuntimeClass CObject::classCObject { "CObject", NOT_SERIALIZABLE_SCHEMA, nullptr,
    nullptr };
static const CRuntimeClassRegistration registerCObject(&CObject::classCObject);

CRuntimeClassRegistration::CRuntimeClassRegistration(CRuntimeClass* runtimeClass)
{
    // Only the pointer is stored, so the CRuntimeClass must live as long as the registry is
    // searched. Duplicate names are not rejected.
    registeredClasses().push_back(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. A null `base`
    // gives FALSE, because the loop stops before comparing null.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    if (!className)
        return nullptr;
    const auto& classes = registeredClasses();
    auto it = std::find_if(classes.begin(), classes.end(),
        [&](const CRuntimeClass* c) { return std::strcmp(c->m_lpszClassName, className) == 0; });
    // With duplicate names the one registered first wins.
    return it == classes.end() ? nullptr : *it;
}

CObject* CRuntimeClass::CreateObject(const char* className)
{
    const CRuntimeClass* c = FromName(className);
    // Null means either an unknown name or a class without a create function.
    return c ? c->CreateObject() : nullptr;
}

void CObject::Serialize(CArchive&)
{
}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != NOT_SERIALIZABLE_SCHEMA;
}

BOOL CException::GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxLength == 0)
        return FALSE;
    // The zero check above keeps `maxLength - 1` from wrapping. With "out of memory" and a
    // maxLength of 4, n is 3 and the buffer holds "out" and the terminator.
    std::size_t n = std::min<std::size_t>(m_message.size(), maxLength - 1);
    std::memcpy(buffer, m_message.data(), n);
    buffer[n] = '\0';
    return TRUE;
}

void AfxThrowMemoryException()
{
    throw CMemoryException();
}
