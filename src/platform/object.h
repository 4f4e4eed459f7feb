// Run-time class information, creation of classes by name for reading files,
// the CObject root class, and the exception classes of the platform layer.
#pragma once

#include "platform/types.h"

#include <exception>
#include <string>
#include <utility>

class CArchive;
class CObject;

// A stored class whose layout may change between program versions: objects
// written under any schema number are accepted and the number is handed to
// Serialize through CArchive::GetObjectSchema.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000;
// The schema of classes that can be created by name but never stored.
constexpr UINT NOT_SERIALIZABLE_SCHEMA = 0xFFFF;

// One per class. An aggregate, so that every instance is filled in before
// any static initialiser runs and may be referred to from any of them.
struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)(); // null when the class cannot be created
    CRuntimeClass* m_pBaseClass; // null only for CObject

    // A new object of this class, or null when the class is not creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;

    // Looks a class up among all registered classes (exact, case-sensitive).
    static CRuntimeClass* FromName(const char* className);
    static CObject* CreateObject(const char* className);
};

// Enters a class in the registry FromName searches; IMPLEMENT_* makes one.
struct CRuntimeClassRegistration {
    explicit CRuntimeClassRegistration(CRuntimeClass* runtimeClass);
};

class CObject {
public:
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    // Stores or loads the object's data; CObject has none.
    virtual void Serialize(CArchive& ar);

    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    BOOL IsSerializable() const;

protected:
    // Copies only as a part of a derived object, never a bare CObject.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(C) (&C::class##C)

// DECLARE_* leave the class body in public access, as their users expect.
#define DECLARE_DYNAMIC(C)                                                                         \
public:                                                                                            \
    static CRuntimeClass class##C;                                                                 \
    static CRuntimeClass* GetThisClass()                                                           \
    {                                                                                              \
        return &class##C;                                                                          \
    }                                                                                              \
    CRuntimeClass* GetRuntimeClass() const override                                                \
    {                                                                                              \
        return &class##C;                                                                          \
    }

#define DECLARE_DYNCREATE(C)                                                                       \
    DECLARE_DYNAMIC(C)                                                                             \
    static CObject* CreateObject();

#define DECLARE_SERIAL(C) DECLARE_DYNCREATE(C)

#define TESSALY_DEFINE_RUNTIME_CLASS(C, Base, schema, create)                                      \
    constinit CRuntimeClass C::class##C {                                                          \
#C, schema, create, RUNTIME_CLASS(Base)                                                    \
    };                                                                                             \
    static const CRuntimeClassRegistration tessalyRegister##C(RUNTIME_CLASS(C));

#define IMPLEMENT_DYNAMIC(C, Base)                                                                 \
    TESSALY_DEFINE_RUNTIME_CLASS(C, Base, NOT_SERIALIZABLE_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(C, Base)                                                               \
    CObject* C::CreateObject()                                                                     \
    {                                                                                              \
        return new C;                                                                              \
    }                                                                                              \
    TESSALY_DEFINE_RUNTIME_CLASS(C, Base, NOT_SERIALIZABLE_SCHEMA, &C::CreateObject)

#define IMPLEMENT_SERIAL(C, Base, schema)                                                          \
    CObject* C::CreateObject()                                                                     \
    {                                                                                              \
        return new C;                                                                              \
    }                                                                                              \
    TESSALY_DEFINE_RUNTIME_CLASS(C, Base, schema, &C::CreateObject)

// Root of the platform layer's exceptions. They are thrown by value and caught
// by const reference: `catch (const CFileException& e)`.
class CException : public std::exception {
public:
    const char* what() const noexcept override { return m_message.c_str(); }
    // Copies the message into `buffer`, cut to fit; FALSE when there is no room.
    BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const;

protected:
    explicit CException(std::string message)
        : m_message(std::move(message))
    {
    }

private:
    std::string m_message;
};

class CMemoryException : public CException {
public:
    CMemoryException()
        : CException("out of memory")
    {
    }
};

[[noreturn]] void AfxThrowMemoryException();
