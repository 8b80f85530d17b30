// CObject and CRuntimeClass: just enough run-time type to create an object from its class record
// (threads started by class, the document template's frame, document and view).
#pragma once

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
};

#define RUNTIME_CLASS(name) (&name::classRecord)

#define DECLARE_DYNCREATE(name)                 \
public:                                         \
    static const CRuntimeClass classRecord;     \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(name)                                     \
    const CRuntimeClass name::classRecord = {#name, &name::CreateObject}; \
    CObject* name::CreateObject() { return new name; }
