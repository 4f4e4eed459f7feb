// The DXF writer: an ASCII file of release 12 whose header rest and tables
// come from DXFHEAD.SYS beside the program.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/explode_primitives.h"
#include "entities/grid_entity.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/progress_dlg.h"
#include "geometry/arc_points.h"
#include "geometry/spline_points.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

constexpr UINT kExportCaptionString = 64071;
constexpr UINT kNoTemplateString = 64074;
// The most characters kept of a template line, its line end not counted.
constexpr int kTemplateLineRoom = 259;
// Degrees per radian as single precision gives it; the files always held it.
constexpr double kDegreesPerRadian = 57.295780181884766;

// "%6d".
void AppendInt6(std::string& out, int value)
{
    // The width of six is a minimum: a longer number is written whole, and the longest int, 11
    // characters, fits the buffer.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%6d", value);
    out += buffer;
}

// One group: the code as given (with its blanks), then the value.
void Group(std::string& out, const char* code, const char* value)
{
    out += code;
    out += '\n';
    out += value;
    out += '\n';
}
void GroupNumber(std::string& out, const char* code, double value)
{
    out += code;
    out += '\n';
    AppendFixed4(out, value);
    out += '\n';
}
void GroupInt(std::string& out, const char* code, int value)
{
    out += code;
    out += '\n';
    AppendInt6(out, value);
    out += '\n';
}

} // namespace

// The writers in this file build their records with plain '\n' and send them through here, which
// adds the carriage return. Text that already held CR LF would end up with two carriage returns. A
// missing file or a short write answers false, and the callers pass that up to stop the export.
bool CKdExport::Write(const std::string& text)
{
    if (!m_out)
        return false;
    // Every line ends in CR LF, as DXF readers of every system expect.
    std::string lines;
    lines.reserve(text.size() + text.size() / 6);
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return std::fwrite(lines.data(), 1, lines.size(), m_out) == lines.size();
}

// True means carry on. Without a pump the export cannot be cancelled from here; with one, a Step
// that answers true stops it.
bool CKdExport::Pump()
{
    return !(m_pump && m_pump->Step());
}

// Leaves the HEADER section open: no ENDSEC is written, since the template's lines follow
// directly. The drawing limits are given the same corners as the extents. Coordinates are divided
// by m_drawingUnit, here as in the entity records, so both must keep the same scale.
bool CKdExport::WriteHeader()
{
    CPoint3D low;
    CPoint3D high;
    m_document->GetDrawingExtents(&low, &high, FALSE, FALSE, FALSE);
    std::string out;
    out += "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n";
    out += "  9\n$EXTMIN\n";
    GroupNumber(out, " 10", low.x / m_drawingUnit);
    GroupNumber(out, " 20", low.y / m_drawingUnit);
    GroupNumber(out, " 30", 0.0);
    out += "  9\n$EXTMAX\n";
    GroupNumber(out, " 10", high.x / m_drawingUnit);
    GroupNumber(out, " 20", high.y / m_drawingUnit);
    GroupNumber(out, " 30", 0.0);
    out += "  9\n$LIMMIN\n";
    GroupNumber(out, " 10", low.x / m_drawingUnit);
    GroupNumber(out, " 20", low.y / m_drawingUnit);
    out += "  9\n$LIMMAX\n";
    GroupNumber(out, " 10", high.x / m_drawingUnit);
    GroupNumber(out, " 20", high.y / m_drawingUnit);
    return Write(out);
}

// 1 copied, 0 failed or cancelled, -1 no template.
int CKdExport::CopyTemplate()
{
    CString folder = GetAppContext().GetProgramDirectory();
    std::ifstream in(std::string(folder.str()) + "/DXFHEAD.SYS", std::ios::binary);
    if (!in)
        return -1;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read as binary, so a CR LF line still carries its CR; it must go because
        // Write adds one.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > std::size_t(kTemplateLineRoom))
            line.resize(std::size_t(kTemplateLineRoom));
        // Each line is a chance to cancel. A cancel and a failed write both give 0, and
        // WriteDxfFile goes on to the layers only for 1.
        if (!Pump() || !Write(line + '\n'))
            return 0;
    }
    return 1;
}

// Adds records to a layer table that must still be open at this point; WriteDxfFile closes it with
// ENDTAB straight afterwards.
bool CKdExport::WriteLayers()
{
    for (int layer = 0; layer < 256; ++layer) {
        // Only layers with the lowest flag bit set get a record.
        if (!(m_document->GetLayerFlags(layer) & 1))
            continue;
        if (!Pump())
            return false;
        std::string out = "  0\nLAYER\n  2\n";
        out += GetDxfLayerName(layer).str();
        out += "\n  70\n      0\n";
        // Every layer gets the same colour number. It matters for records without a group 62 of
        // their own, such as those of WriteDxfPoint; polylines, texts, arcs, faces and meshes
        // carry their entity's colour.
        GroupInt(out, "  62", 250);
        Group(out, "  6", "CONTINUOUS");
        if (!Write(out))
            return false;
    }
    return true;
}

// Changes the document itself: entities with no DXF record of their own here are broken into
// simpler ones that WriteDxfEntity can write. The next entity ID, the modified state and the layer
// flags are stored first, because after the first explosion the earlier values could no longer be
// read from the document.
void CKdExport::ExplodeForExport(bool pointMarks)
{
    m_firstPieceId = m_document->GetNextEntityID();
    m_wasModified = m_document->IsModified() != FALSE;
    for (int layer = 0; layer < int(m_layerFlagsBefore.size()); ++layer)
        m_layerFlagsBefore[std::size_t(layer)] = m_document->GetLayerFlags(layer);
    // These lists of type codes end in 0, which ExplodeToPrimitives needs as it is given no
    // length.
    static const char symbols[] = { char(kSymbolType), 0 };
    static const char dimensions[] = { 75, 74, 77, 80, 76, 81, 79, 78, 0 };
    static const char pieces[] = { char(kTextArcType), char(kArrowType), char(kHatchType), 0 };
    static const char piecesAndMarks[]
        = { char(kPointMarkType), char(kTextArcType), char(kArrowType), char(kHatchType), 0 };
    ExplodeToPrimitives(symbols, 0, m_document);
    ExplodeToPrimitives(dimensions, 0, m_document);
    // Runs last so that text arcs, arrows and hatches left by the two calls above are broken down
    // as well.
    ExplodeToPrimitives(pointMarks ? piecesAndMarks : pieces, 0, m_document);
}

// Writes the file in the strict order of its sections: header, template, layers, an empty BLOCKS
// section, entities, end mark. The steps run inside the callback given to WriteWholeFile, where
// the first false ends the writing. An empty path or a missing document gives 0 before anything is
// touched.
int CKdExport::WriteDxfFile(const char* path)
{
    if (!m_document || !path || !*path)
        return 0;
    m_document->SetCommandFilePath(path);
    ShowExportProgress(kExportCaptionString, "Tessaly DXF Export", path);
    bool noTemplate = false;
    const int written = WriteWholeFile(path, [this, &noTemplate] {
        if (!WriteHeader())
            return false;
        const int copied = CopyTemplate();
        if (copied < 0) {
            // The callback only notes the missing template; the message box comes after
            // WriteWholeFile has returned.
            noTemplate = true;
            m_failureSaid = true;
            return false;
        }
        bool ok = copied == 1 && WriteLayers()
            && Write("  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
                     "  0\nSECTION\n  2\nENTITIES\n");
        if (ok) {
            // Exploding comes after the header and layers, so the extents and layer flags written
            // there are those of the drawing before it was broken up.
            ExplodeForExport();
            ok = WriteEntities();
        }
        return ok && Write("  0\nENDSEC\n  0\nEOF\n");
    });
    if (noTemplate) {
        CString folder = GetAppContext().GetProgramDirectory();
        // Takes trailing separators off the folder for the message, but leaves one character so
        // that a root folder still shows as "/".
        while (
            folder.GetLength() > 1 && (folder.str().back() == '/' || folder.str().back() == '\\'))
            folder = folder.Left(folder.GetLength() - 1);
        CString message;
        message.Format(
            LoadStringOr(kNoTemplateString, "File Error: \nCannot find DXFHEAD.SYS in %s"),
            folder.GetString());
        CFrameContext& frame = GetFrameContext();
        // The earlier modal state is kept and put back, not simply cleared, so an export started
        // while something modal is active leaves that state intact.
        const BOOL wasModal = frame.SetModalActive(TRUE);
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        frame.SetModalActive(wasModal);
        // Said already: no second message.
        m_document->SetCommandSucceeded(1);
    }
    return written;
}

bool CKdExport::WriteEntities()
{
    // The upper bound is read anew each round and includes the pieces ExplodeForExport has just
    // added, which have the highest IDs.
    for (int id = 0; id < m_document->GetNextEntityID(); ++id) {
        if (!Pump())
            return false;
        CEntity* entity = m_document->GetEntity(id);
        // Erased entities and the copies the undo journal keeps are not
        // part of the drawing the user sees.
        if (entity && entity->GetID() == id && !entity->IsErased() && !WriteDxfEntity(id, entity))
            return false;
        if (m_progress && m_progress->GetSafeHwnd())
            m_progress->SetPercent(id + 1, m_document->GetNextEntityID(), 100, 0);
    }
    return true;
}

// Turns one entity into its DXF record by type. True also means "nothing to write": an entity that
// is skipped, or whose curve yields no points, must not stop the export, so false is left for a
// failed write.
bool CKdExport::WriteDxfEntity(int, CEntity* entity)
{
    const int type = entity->GetTypeCode();
    if (type > kGroupedTypeOffset)
        return true;
    // A grid's rows and faces are written with the grid, as its mesh.
    if (dynamic_cast<C3DGridEntity*>(m_document->GetEntity(entity->GetOwnerID())))
        return true;
    int count = entity->GetPointCount();
    // There are at least five points even for an entity with fewer, since Text Art below hands on
    // three whatever the count is. The point generators take the vector and the count by reference
    // and replace the defining points with those of the drawn curve.
    std::vector<CPoint3D> points(std::size_t(std::max(count, 4)) + 1);
    if (count > 0)
        entity->GetPoints(points.data(), count, 0);
    switch (type) {
    case kLineType:
        return WriteDxfPolyline(entity, points.data(), count);
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        if (!GenerateEllipsePoints(type, points, &count, 18))
            return true;
        return WriteDxfPolyline(entity, points.data(), count);
    case kCurveType:
        GenerateCurvePoints(points, &count, nullptr, 200);
        return WriteDxfPolyline(entity, points.data(), count);
    case kBezierType:
        if (!GenerateBezierPoints(kNoView, points, &count))
            return true;
        return WriteDxfPolyline(entity, points.data(), count);
    case kBezierCurveType:
    case kNewBezierType:
        if (!GenerateBezierCurvePoints(kNoView, points, &count,
                type == kBezierCurveType ? kSmoothBezierChain : kPiecewiseBezier))
            return true;
        return WriteDxfPolyline(entity, points.data(), count);
    case kTextType:
    case kAttributeType: {
        CString text;
        m_document->GetEntityText(text, entity->GetID());
        return WriteDxfText(entity, points.data(), count, text);
    }
    case kTextArtType: {
        // Text Art goes as the text along its base line.
        CString text;
        m_document->GetEntityText(text, entity->GetID());
        // Sets the frame points that WriteDxfText expects: start of the base line, its end, and a
        // point whose distance from the start is the height.
        if (!TextArtFrame(*entity, points))
            return true;
        return WriteDxfText(entity, points.data(), 3, text);
    }
    case kCircleArcType:
        return WriteDxfArc(entity, points, count);
    case kPlaneType:
        return WriteDxfPlane(entity, points, count);
    case kGridType:
        return WriteDxfMesh(entity);
    case kPointMarkType:
        return WriteDxfPoint(entity, points.data(), count);
    // Other types are left out silently; those named in ExplodeForExport are expected to have been
    // exploded by now.
    default:
        return true;
    }
}

// Writes no colour group, so a reader takes the colour of the layer.
bool CKdExport::WriteDxfPoint(const CEntity* entity, const CPoint3D* points, int count)
{
    if (count < 1)
        return true;
    std::string out = "  0\nPOINT\n";
    Group(out, "  8", GetDxfLayerName(entity->GetLayer()));
    GroupNumber(out, " 10", points[0].x / m_drawingUnit);
    GroupNumber(out, " 20", points[0].y / m_drawingUnit);
    return Write(out);
}

// Writes the points as a 3D polyline at height zero. The closed flag is not set, so an outline
// looks closed only when its last point repeats its first.
bool CKdExport::WriteDxfPolyline(const CEntity* entity, const CPoint3D* points, int count)
{
    if (count < 1)
        return true;
    const CString layer = GetDxfLayerName(entity->GetLayer());
    const int color = GetDxfColorNumber(entity->GetColor());
    const char* lineType = DxfLineTypeName(entity->GetLineType());
    std::string out = "  0\nPOLYLINE\n";
    Group(out, "  8", layer);
    GroupInt(out, " 62", color);
    out += " 66\n     1\n";
    Group(out, "  6", lineType);
    out += " 70\n     8\n";
    // A polyline needs two vertices, so a single point is written twice.
    const int vertices = count == 1 ? 2 : count;
    for (int i = 0; i < vertices; ++i) {
        const CPoint3D& p = points[count == 1 ? 0 : i];
        out += "  0\nVERTEX\n";
        Group(out, "  8", layer);
        GroupInt(out, " 62", color);
        Group(out, "  6", lineType);
        GroupNumber(out, " 10", p.x / m_drawingUnit);
        GroupNumber(out, " 20", p.y / m_drawingUnit);
        GroupNumber(out, " 30", 0.0);
        // Flag 32 marks the vertex of a 3D polyline and must go with the 8 in the header above; a
        // mesh uses 64 with 16.
        out += " 70\n    32\n";
    }
    out += "  0\nSEQEND\n";
    Group(out, "  8", layer);
    return Write(out);
}

// Writes a TEXT, or an ATTDEF for an attribute. Both are fitted between two points, the insertion
// point in groups 10 and 20 and the alignment point in 11 and 21, so the second point sets the
// width and direction of the text.
bool CKdExport::WriteDxfText(
    const CEntity* entity, const CPoint3D* points, int count, const char* text)
{
    if (count < 1)
        return true;
    std::string value = text ? text : "";
    // The text ends before the first byte 0x14; the rest is not exported.
    if (const auto stop = value.find('\x14'); stop != std::string::npos)
        value.resize(stop);
    const bool attribute = entity->GetTypeCode() == kAttributeType;
    const CPoint3D p0 = points[0];
    double height = 0.0;
    CPoint3D alignment = p0;
    if (attribute) {
        // An attribute takes its height from the line scale, and its end point lies level with the
        // start at the estimated width.
        height = entity->GetLineScale();
        alignment.x = p0.x + EstimateTextWidth(height, value.c_str());
    } else {
        if (count > 1)
            alignment = points[1];
        if (count > 2)
            height = std::hypot(points[2].x - p0.x, points[2].y - p0.y);
    }
    std::string out = attribute ? "  0\nATTDEF\n" : "  0\nTEXT\n";
    Group(out, "  8", GetDxfLayerName(entity->GetLayer()));
    GroupInt(out, " 62", GetDxfColorNumber(entity->GetColor()));
    GroupNumber(out, " 10", p0.x / m_drawingUnit);
    GroupNumber(out, " 20", p0.y / m_drawingUnit);
    GroupNumber(out, " 30", 0.0);
    GroupNumber(out, " 40", height / m_drawingUnit);
    // The drawing's texts are UTF-8, the file's Windows-1252.
    const std::string converted = ConvertDxfSpecialChars(Utf8ToCp1252(value));
    Group(out, "  1", converted.c_str());
    if (attribute) {
        // A tag may hold no blanks, so "50% max" becomes "50__max", while the value in group 1
        // keeps its spelling.
        std::string tag = converted;
        for (char& c : tag)
            if (c == ' ' || c == '%')
                c = '_';
        out += "  3\n\n";
        Group(out, "  2", tag.c_str());
        out += " 70\n     2\n";
    }
    // Value 5 is the fit alignment, which makes readers use the second point below.
    out += " 72\n     5\n";
    GroupNumber(out, " 11", alignment.x / m_drawingUnit);
    GroupNumber(out, " 21", alignment.y / m_drawingUnit);
    GroupNumber(out, " 31", 0.0);
    return Write(out);
}

// Expects the centre, the start and, for an arc, the end. The radius is measured to the start
// point only.
bool CKdExport::WriteDxfArc(const CEntity* entity, std::vector<CPoint3D>& points, int count)
{
    if (count < 2)
        return true;
    // Scales the caller's points in place, so the values below are written without a further
    // division; dividing again would shrink the arc.
    for (int i = 0; i < count; ++i) {
        points[std::size_t(i)].x /= m_drawingUnit;
        points[std::size_t(i)].y /= m_drawingUnit;
    }
    const CPoint3D& centre = points[0];
    const CPoint3D& start = points[1];
    // Two points alone, or an end exactly equal to the start, mean a full circle. Both were
    // divided by the same unit, so equal points stay equal.
    const bool circle
        = count == 2 || (count > 2 && points[2].x == start.x && points[2].y == start.y);
    std::string out = circle ? "  0\nCIRCLE\n" : "  0\nARC\n";
    Group(out, "  8", GetDxfLayerName(entity->GetLayer()));
    GroupInt(out, " 62", GetDxfColorNumber(entity->GetColor()));
    Group(out, "  6", DxfLineTypeName(entity->GetLineType()));
    GroupNumber(out, " 10", centre.x);
    GroupNumber(out, " 20", centre.y);
    GroupNumber(out, " 30", 0.0);
    GroupNumber(out, " 40", std::hypot(start.x - centre.x, start.y - centre.y));
    if (!circle) {
        const CPoint3D& end = points[2];
        // Angles are in degrees from -180 to 180: a start straight above the centre gives 90.0000,
        // one straight below gives -90.0000.
        GroupNumber(
            out, " 50", std::atan2(start.y - centre.y, start.x - centre.x) * kDegreesPerRadian);
        GroupNumber(out, " 51", std::atan2(end.y - centre.y, end.x - centre.x) * kDegreesPerRadian);
    }
    return Write(out);
}

bool CKdExport::WriteDxf3DFace(const CEntity* entity, const CPoint3D* corners, int count)
{
    if (count < 3)
        return true;
    // A 3DFACE has four corners, so a triangle gives its first corner again as the fourth.
    const CPoint3D& fourth = count > 3 ? corners[3] : corners[0];
    std::string out = "  0\n3DFACE\n";
    Group(out, "  8", GetDxfLayerName(entity->GetLayer()));
    GroupInt(out, " 62", GetDxfColorNumber(entity->GetColor()));
    Group(out, "  6", "CONTINUOUS");
    const char* codes[4][3] = { { " 10", " 20", " 30" }, { " 11", " 21", " 31" },
        { " 12", " 22", " 32" }, { " 13", " 23", " 33" } };
    const CPoint3D* all[4] = { &corners[0], &corners[1], &corners[2], &fourth };
    for (int i = 0; i < 4; ++i) {
        GroupNumber(out, codes[i][0], all[i]->x / m_drawingUnit);
        GroupNumber(out, codes[i][1], all[i]->y / m_drawingUnit);
        GroupNumber(out, codes[i][2], 0.0);
    }
    return Write(out);
}

// Fills a convex plane with faces of up to four corners; another plane is written as its outline.
// Convexity is needed because the faces all start from the first corner, and in a hollow shape
// they could cover ground outside it.
bool CKdExport::WriteDxfPlane(const CEntity* entity, std::vector<CPoint3D>& points, int count)
{
    if (!IsPlaneConvex(points.data(), count))
        return WriteDxfPolyline(entity, points.data(), count);
    // A last point that repeats the first is dropped, or it would count as an extra corner and add
    // a flat face.
    if (count > 1 && points[std::size_t(count - 1)].x == points[0].x
        && points[std::size_t(count - 1)].y == points[0].y)
        --count;
    std::vector<CPoint3D> rest(points.begin(), points.begin() + count);
    while (rest.size() > 4) {
        if (!WriteDxf3DFace(entity, rest.data(), 4))
            return false;
        // Removes the two inner corners of the face just written and keeps its first and last. Six
        // corners A to F give ABCD, then A, D, E, F remain for the final face; seven give ABCD,
        // ADEF and the triangle AFG.
        rest.erase(rest.begin() + 1, rest.begin() + 3);
    }
    return WriteDxf3DFace(entity, rest.data(), int(rest.size()));
}

// Writes a grid as one polygon mesh, each profile entity being a row. WriteDxfEntity skips the
// entities a grid owns, so this is where their geometry reaches the file.
bool CKdExport::WriteDxfMesh(CEntity* entity)
{
    auto* grid = dynamic_cast<C3DGridEntity*>(entity);
    if (!grid)
        return true;
    std::vector<CEntity*> rows;
    // Profile IDs without an entity are passed over, so the row count written below comes from the
    // rows found.
    for (int id : grid->GetProfileIDs())
        if (CEntity* row = m_document->GetEntity(id))
            rows.push_back(row);
    if (rows.empty())
        return true;
    // The first row fixes the number of columns; longer rows are cut to it.
    const int columns = rows.front()->GetPointCount();
    if (columns < 1)
        return true;
    // Layer and colour are those of the first row, not of the grid entity.
    const CString layer = GetDxfLayerName(rows.front()->GetLayer());
    const int color = GetDxfColorNumber(rows.front()->GetColor());
    std::string out = "  0\nPOLYLINE\n";
    Group(out, "  8", layer);
    GroupInt(out, " 62", color);
    Group(out, "  6", "CONTINUOUS");
    out += " 66\n     1\n";
    out += " 70\n    16\n";
    // Groups 71 and 72 promise rows times columns vertices, listed row by row. The loops below
    // must write exactly that many.
    GroupInt(out, " 71", int(rows.size()));
    GroupInt(out, " 72", columns);
    std::vector<CPoint3D> points(static_cast<std::size_t>(columns));
    for (CEntity* row : rows) {
        // A shorter row repeats its last point, so every row has N vertices.
        const int have = std::min<int>(row->GetPointCount(), columns);
        if (have > 0)
            row->GetPoints(points.data(), have, 0);
        for (int i = 0; i < columns; ++i) {
            // With two points in a row and four columns the indices run 0, 1, 1, 1.
            const CPoint3D& p = points[std::size_t(std::min(i, std::max(have - 1, 0)))];
            out += "  0\nVERTEX\n";
            Group(out, "  8", layer);
            GroupInt(out, " 62", color);
            Group(out, "  6", "CONTINUOUS");
            GroupNumber(out, " 10", p.x / m_drawingUnit);
            GroupNumber(out, " 20", p.y / m_drawingUnit);
            GroupNumber(out, " 30", 0.0);
            out += " 70\n    64\n";
        }
    }
    out += "  0\nSEQEND\n";
    Group(out, "  8", layer);
    return Write(out);
}
