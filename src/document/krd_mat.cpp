// Material List: counting the attribute texts and writing the ".lst" file.
#include "document/krd_mat.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "document/material_list_dlg.h"
#include "entities/entity.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <algorithm>
#include <cstdio>
#include <span>

// Counts the attribute texts of a drawing by name and writes the counts to a text file. Run has
// BuildList walk the document, complete the field codes and hand each text to AddName, which keeps
// one sorted list without duplicates. The dialog then works on that same list through its pointer
// to this object, and WriteListFile puts it on disk in list order.
IMPLEMENT_DYNCREATE(CKrdMat, CObject)

namespace {

constexpr char kFontTag = 0x14;
constexpr int kGrowth = 50;
constexpr UINT kNotWrittenMessage = 598;

} // namespace

CKrdMat::CKrdMat() = default;

CKrdMat::CKrdMat(CKrdDoc* document)
    : m_document(document)
{
}

CKrdMat::~CKrdMat() = default;

int CKrdMat::AddName(const std::string& text)
{
    // Without a font tag find gives npos, and substr then keeps the whole text.
    std::string name = text.substr(0, text.find(kFontTag));
    const std::size_t first = name.find_first_not_of(" \t");
    // A text of nothing but blanks is still counted, under the empty name.
    if (first == std::string::npos)
        name.clear();
    else
        name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    // The binary search relies on the list being sorted, so a new name goes in exactly where the
    // search stopped.
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), name,
        [](const MaterialCount& entry, const std::string& key) { return entry.name < key; });
    if (at != m_list.end() && at->name == name) {
        ++at->count;
        return 1;
    }
    // The 201st name raises the capacity from 200 to 250.
    if (int(m_list.size()) >= m_capacity)
        m_capacity += kGrowth;
    m_list.insert(at, MaterialCount { 1, name });
    return 1;
}

int CKrdMat::Run()
{
    if (!BuildList())
        return 0;
    CMaterialListDlg dialog(AfxGetMainWnd());
    dialog.m_material = this;
    CFrameContext& frame = GetFrameContext();
    // The earlier state is put back after the dialog, so a call made while modal leaves the flag
    // set.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    dialog.DoModal();
    frame.SetModalActive(wasModal);
    return 1;
}

int CKrdMat::BuildList()
{
    if (!m_document)
        return 0;
    CKrdDoc& doc = *m_document;
    std::vector<std::string> texts;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity()) {
        if (entity->GetTypeCode() != kAttributeType)
            continue;
        CString stored;
        doc.GetEntityText(stored, entity->GetID());
        // The whole text: a name that its field codes lengthen is kept whole.
        std::string text = stored.GetString();
        const int n = entity->GetPointCount();
        if (n > 2) {
            std::vector<CPoint3D> points(static_cast<std::size_t>(n));
            int read = 0;
            entity->GetAllPoints(points.data(), &read);
            // Point 0 is left out: of four points read, the field codes get the last three.
            if (read > 1)
                ExpandTextFieldCodes(
                    text, std::span<const CPoint3D>(points.data() + 1, std::size_t(read - 1)));
        }
        texts.push_back(std::move(text));
    }
    doc.EndEntityWalk(nullptr);
    for (const std::string& text : texts)
        AddName(text);
    return 1;
}

int CKrdMat::WriteListFile(const std::string& path)
{
    // Binary mode keeps the written CR LF as it is. A count of 3 for Bolt gives five blanks, then
    // "3,Bolt".
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    bool written = file != nullptr;
    for (const MaterialCount& entry : m_list) {
        if (!written)
            break;
        written = std::fprintf(file, "%6d,", entry.count) > 0
            && std::fwrite(entry.name.data(), 1, entry.name.size(), file) == entry.name.size()
            && std::fputs("\r\n", file) >= 0;
    }
    // Buffered output may fail as late as the close, so its result counts too.
    if (file && std::fclose(file) != 0)
        written = false;
    if (written)
        return 1;
    // The path goes into the message as an argument, never as a format.
    CString message;
    message.Format(LoadStringOr(kNotWrittenMessage, "%s"), path.c_str());
    AfxMessageBox(message, MB_OK);
    return 0;
}
