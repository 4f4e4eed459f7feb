// The window-free part of document templates.
#include "platform/doc_template.h"

#include "platform/resources.h"

#include <algorithm>

// Keeps the link between a template and its documents two-way: a document is in the list exactly
// while its template pointer names this template. CreateNewDocument builds one from the run-time
// class and lists it through AddDocument; a document's destructor leaves through RemoveDocument.
// Callers walk the list by POSITION, and GetDocString cuts single parts out of a string resource.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
    CRuntimeClass* viewClass)
    : m_nIDResource(resourceId)
    , m_pDocClass(documentClass)
    , m_pFrameClass(frameClass)
    , m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate()
{
    // The documents the template made go with it (closing their frames);
    // others only forget it.
    const std::vector<CDocument*> docs = std::move(m_docList);
    m_docList.clear();
    for (CDocument* doc : docs) {
        // Clearing the pointer first keeps the document's destructor from calling RemoveDocument
        // on a template that is being destroyed.
        doc->m_pDocTemplate = nullptr;
        if (doc->m_bAutoDelete)
            delete doc;
    }
}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const
{
    out.Empty();
    CString whole;
    if (!LoadString(m_nIDResource, whole))
        return FALSE;
    int start = 0;
    // Each turn skips one part: for "A\nB\nC" and index 1, start becomes 2, the next break is at 3
    // and the result is "B".
    for (int i = 0; i < int(index); ++i) {
        const int next = whole.Find('\n', start);
        if (next < 0)
            return FALSE;
        start = next + 1;
    }
    const int end = whole.Find('\n', start);
    out = end < 0 ? whole.Mid(start) : whole.Mid(start, end - start);
    return !out.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* document)
{
    if (!document || document->m_pDocTemplate)
        return;
    document->m_pDocTemplate = this;
    m_docList.push_back(document);
}

void CDocTemplate::RemoveDocument(CDocument* document)
{
    auto it = std::find(m_docList.begin(), m_docList.end(), document);
    if (it == m_docList.end())
        return;
    m_docList.erase(it);
    document->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const
{
    return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t(1));
}

CDocument* CDocTemplate::GetNextDoc(POSITION& pos) const
{
    // A position is the index plus one, so that null can mean the end: of two documents, 1 gives
    // the first and becomes 2, which gives the second and becomes null.
    const std::size_t i = reinterpret_cast<std::uintptr_t>(pos) - 1;
    if (!pos || i >= m_docList.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_docList.size() ? reinterpret_cast<POSITION>(std::uintptr_t(i + 2)) : nullptr;
    return m_docList[i];
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    doc->m_bAutoDelete = TRUE;
    AddDocument(doc);
    return doc;
}
