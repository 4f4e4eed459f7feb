// What a test puts into a drawing and counts in it: vertical lines, drawing
// files made of them, and the entities at the top of a drawing or a file.
#pragma once

#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"
#include "platform/cstring.h"

namespace test_support {

// A line 10 long standing at `x`, added as a command adds one (the drawing
// counts as changed).
inline void AddVerticalLine(CKrdDoc& doc, double x)
{
    CPoint3D points[2] = { CPoint3D(x, 0, 0), CPoint3D(x, 10, 0) };
    doc.AddEntity(kLineType, points, 2, "");
}

// The entities at the top of the drawing (a group counts once).
inline int TopLevelEntities(CKrdDoc& doc)
{
    return int(doc.GetRootGroup()->GetMemberIDs().size());
}

// Writes a new drawing of `lines` lines, at x = firstX, firstX + 1, ..., to
// `path`, with no window; false when it cannot be written.
inline bool WriteDrawingOfLines(const CString& path, int lines, double firstX = 0)
{
    CKrdDoc doc;
    if (!doc.OnNewDocument())
        return false;
    for (int i = 0; i < lines; ++i)
        AddVerticalLine(doc, firstX + i);
    return doc.SaveDrawingFile(path) != FALSE;
}

// The top-level entities of the drawing file at `path`; -1 when it cannot be
// read.
inline int EntitiesInFile(const CString& path)
{
    CKrdDoc doc;
    if (!doc.OnNewDocument() || !doc.LoadDrawingFile(path))
        return -1;
    return TopLevelEntities(doc);
}

} // namespace test_support
