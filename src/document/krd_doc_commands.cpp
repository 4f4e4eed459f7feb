// CKrdDoc: the command stack, whose top record collects the running
// command's points, texts and file path.
#include "document/krd_doc.h"

#include "document/doc_services.h"
#include "geometry/app_context.h"

#include <algorithm>
#include <cstring>

namespace {

// Commands that draw no markers for their points: Pan, Sketch, Text Art.
bool EchoesPoints(WORD command)
{
    return command != 10041 && command != 10298 && command != 10110;
}

} // namespace

CCommandRecord* CKrdDoc::TopCommand()
{
    return m_commands.empty() ? nullptr : &m_commands.back();
}

const CCommandRecord* CKrdDoc::TopCommand() const
{
    return m_commands.empty() ? nullptr : &m_commands.back();
}

void CKrdDoc::PushCommandRecord(WORD commandId, WORD flags)
{
    CCommandRecord record;
    record.commandId = commandId;
    record.flags = flags;
    m_commands.push_back(std::move(record));
}

void CKrdDoc::PopCommandRecord()
{
    if (!m_commands.empty())
        m_commands.pop_back();
}

BOOL CKrdDoc::GetCommandFilePath(char* buffer) const
{
    const CCommandRecord* top = TopCommand();
    if (!top)
        return FALSE;
    std::memcpy(buffer, top->path.data(), std::strlen(top->path.data()) + 1);
    return buffer[0] != '\0';
}

void CKrdDoc::SetCommandFilePath(const char* path)
{
    CCommandRecord* top = TopCommand();
    if (!top) {
        SetWorkPath(path, 0);
        return;
    }
    // A path that does not fit is refused rather than cut to another file.
    const std::size_t length = std::strlen(path);
    if (length < top->path.size())
        std::memcpy(top->path.data(), path, length + 1);
}

void CKrdDoc::SetCommandFilePathExpanded(char* path, int size)
{
    if (!path || size <= 0)
        return;
    if (path[0] == '*') {
        // The root directory keeps no separator of its own.
        CString directory = GetAppContext().GetProgramDirectory();
        directory.TrimRight("/\\");
        const char* rest = path + 1;
        if (*rest == '/' || *rest == '\\')
            ++rest;
        const CString expanded = directory + "/" + rest;
        if (expanded.GetLength() >= size)
            return;
        std::memcpy(path, expanded.GetString(), std::size_t(expanded.GetLength()) + 1);
    }
    SetCommandFilePath(path);
}

int CKrdDoc::IsTopCommandFlagged() const
{
    const CCommandRecord* top = TopCommand();
    return top ? top->flags & 0x800 : 0;
}

int CKrdDoc::GetTopCommandFlag4000() const
{
    const CCommandRecord* top = TopCommand();
    return top ? top->flags & 0x4000 : 0;
}

WORD CKrdDoc::GetTopCommandId(int index) const
{
    return index >= 0 && index < GetCommandDepth() ? m_commands.back().commandId : 0;
}

int CKrdDoc::SetTopCommandId(int index, WORD id)
{
    if (index < 0 || index >= GetCommandDepth())
        return 0;
    m_commands.back().commandId = id;
    return 1;
}

int CKrdDoc::SetTopCommandFlags(int index, WORD flags)
{
    if (index < 0 || index >= GetCommandDepth())
        return 0;
    m_commands.back().flags = flags;
    return 1;
}

int CKrdDoc::GetCommandPointCount(int index) const
{
    return index >= 0 && index < GetCommandDepth() ? int(m_commands.back().points.size()) : -1;
}

void CKrdDoc::SetCommandPoints(const CPoint3D* points, int count)
{
    CCommandRecord* top = TopCommand();
    if (!top)
        return;
    top->points.assign(points, points + std::max(count, 0));
    m_inputPointCount = 0;
}

int CKrdDoc::AddCommandPoint(CPoint3D point)
{
    point.flag = 0.0;
    if (CCommandRecord* top = TopCommand()) {
        top->points.push_back(point);
        ++m_inputPointCount;
    }
    if (EchoesPoints(m_currentCommand))
        GetDocumentServices().DrawPointMarker(GetActiveView(), point);
    return 1;
}

int CKrdDoc::AddCommandPointWithCode(CPoint3D point, int echo)
{
    point.flag = 1.0;
    if (CCommandRecord* top = TopCommand()) {
        // A position clicked before is stored without its code.
        const bool repeated = std::any_of(top->points.begin(), top->points.end(),
            [&point](const CPoint3D& p) { return p.x == point.x && p.y == point.y; });
        if (repeated)
            point.flag = 0.0;
        top->points.push_back(point);
        ++m_inputPointCount;
    }
    if (echo && EchoesPoints(m_currentCommand))
        GetDocumentServices().DrawPointMarker(GetActiveView(), point);
    return 1;
}

int CKrdDoc::GetCommandLastPoint(CPoint3D* point) const
{
    const CCommandRecord* top = TopCommand();
    if (!top || top->points.empty())
        return 0;
    *point = top->points.back();
    return 1;
}

int CKrdDoc::GetCommandPoints(std::vector<CPoint3D>& points) const
{
    const CCommandRecord* top = TopCommand();
    if (!top) {
        points.clear();
        return 0;
    }
    points = top->points;
    return int(points.size());
}

int CKrdDoc::GetCommandTexts(char* buffer, int max) const
{
    const CCommandRecord* top = TopCommand();
    if (!top)
        return 0;
    const int n = std::max(0, std::min({ top->textCount, max, CCommandRecord::kTextCount }));
    for (int i = 0; i < n; ++i) {
        std::memcpy(buffer + i * CCommandRecord::kTextSize, top->texts[std::size_t(i)].data(),
            CCommandRecord::kTextSize);
    }
    return n;
}

void CKrdDoc::SetCommandText(const char* text, int index)
{
    CCommandRecord* top = TopCommand();
    if (!top)
        return;
    if (index == -1) {
        // A fifth or later text is only counted.
        const int slot = top->textCount++;
        if (slot < CCommandRecord::kTextCount)
            std::memcpy(top->texts[std::size_t(slot)].data(), text, CCommandRecord::kTextSize);
        return;
    }
    if (index < 0 || index >= CCommandRecord::kTextCount)
        return;
    std::memcpy(top->texts[std::size_t(index)].data(), text, CCommandRecord::kTextSize);
    top->textCount = std::max(top->textCount, index + 1);
}
