// The completion rows whose creators are not part of this build yet: they
// refuse the way a failing creator does.
#include "commands/dispatch/completion_rows.h"

#include "geometry/app_context.h"

namespace {

int Refuse()
{
    GetAppContext().SetCommandErrorId(int(kNotAvailableString));
    return 0;
}

} // namespace

int CompleteWithCmdSave(CKrdDoc&, WORD, std::vector<CPoint3D>&, int&, const std::string&)
{
    // FIXME: hand the points to CKrdCmdSave once command completion exists.
    return Refuse();
}

int CompleteWithUnbuiltCreator(CKrdDoc&, WORD, std::vector<CPoint3D>&, int&)
{
    return Refuse();
}
