// Scoped entity walks: the constructor begins a walk of a group's members on
// the document and the destructor ends it; CKrdDoc::NextWalkEntity gives the
// entities in between.
#pragma once

#include "platform/object.h"
#include "platform/types.h"

#include <optional>
#include <vector>

class CGroup;
class CKrdDoc;
class CViewPort;

class CEntityWalker : public CObject {
    DECLARE_DYNAMIC(CEntityWalker)

public:
    // A forward walk; a null document walks nothing. With `topLevel` only
    // those members of the root are walked (see CKrdDoc::BeginEntityWalk).
    CEntityWalker(CKrdDoc* document, CGroup* group, BOOL includeErased, int flags, CViewPort* view,
        const std::vector<int>* topLevel = nullptr);
    // With the candidates CKrdDoc::CollectRootCandidates gives: the whole
    // walk when there are none.
    CEntityWalker(CKrdDoc* document, CGroup* group, BOOL includeErased, int flags, CViewPort* view,
        const std::optional<std::vector<int>>& topLevel)
        : CEntityWalker(
            document, group, includeErased, flags, view, topLevel ? &*topLevel : nullptr)
    {
    }
    ~CEntityWalker() override;
    CEntityWalker(const CEntityWalker&) = delete;
    CEntityWalker& operator=(const CEntityWalker&) = delete;

private:
    CKrdDoc* m_pDocument;
    CViewPort* m_pView;
};

// A walk that enters every nested group, not only plain ones.
class CGroupWalker : public CEntityWalker {
    DECLARE_DYNAMIC(CGroupWalker)

public:
    CGroupWalker(CKrdDoc* document, CGroup* group, BOOL includeErased, int flags, CViewPort* view);
};
