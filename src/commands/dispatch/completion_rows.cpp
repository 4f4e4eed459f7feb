// The completion rows handed to the completion object, and the rows whose
// creators are not part of this build yet: those refuse the way a failing
// creator does.
#include "commands/dispatch/completion_rows.h"

#include "commands/completion/cmd_save_rows.h"

#include "context/app_context.h"

namespace {

int Refuse()
{
    GetAppContext().SetCommandErrorId(int(kNotAvailableString));
    return 0;
}

} // namespace

int CompleteWithCmdSave(CKrdDoc& document, WORD id, std::vector<CPoint3D>& points, int& count,
    const std::string&)
{
    // The rows have prepared the points already; the completion object's
    // texts (text, dimension and merge placement) are not built yet.
    if (!IsCmdSaveRow(id))
        return Refuse();
    return CallCmdSaveCreator(document, id, points, count);
}

int CompleteWithUnbuiltCreator(CKrdDoc&, WORD, std::vector<CPoint3D>&, int&)
{
    return Refuse();
}
