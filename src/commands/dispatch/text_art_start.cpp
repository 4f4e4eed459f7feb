// The Text Art commands' placement of the dialog's drawing.
#include "commands/dispatch/text_art_start.h"

#include "commands/exec/exec_clipboard.h"
#include "document/krd_doc.h"

#include <algorithm>
#include <vector>

namespace {

constexpr WORD kTextArtCreate = 10838;

// The drawings with a Text Art drawing waiting; a document leaves the list
// when its drawing is placed or its next dialog ends.
std::vector<const CKrdDoc*>& Pending()
{
    static std::vector<const CKrdDoc*> pending;
    return pending;
}

void Forget(const CKrdDoc& document)
{
    auto& pending = Pending();
    pending.erase(std::remove(pending.begin(), pending.end(), &document), pending.end());
}

} // namespace

int SetTextArtPlacement(CKrdDoc& document, bool placed)
{
    Forget(document);
    // A drawing whose header does not read waits for nothing.
    if (!placed || !PreparePasteDrawing(document))
        return 0;
    Pending().push_back(&document);
    return 1;
}

bool IsTextArtPlacementPending(const CKrdDoc& document)
{
    const auto& pending = Pending();
    return std::find(pending.begin(), pending.end(), &document) != pending.end();
}

int CompleteTextArtPlacement(CKrdDoc& document, WORD command, const CPoint3D* points, int count)
{
    if (command != kTextArtCreate || !IsTextArtPlacementPending(document)) {
        Forget(document);
        return 1;
    }
    Forget(document);
    CompletePasteDrawing(document, points, std::min(count, 1));
    return 1;
}
