// The DXF reader: groups, sections, tables, blocks and the entity readers,
// gathering the file into the import's model.
#include "exchange/import/dxf_reader.h"

#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "geometry/arc_definitions.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Numbers are held within plus and minus this value, which is 1e30 as a float stores it. Their
// squares and products stay far inside the range of a double, so lengths do not overflow.
constexpr double kValueLimit = 1.0000000150474662e30;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr std::size_t kLayerNameLength = 9;
// ReadVertices breaks a long straight stretch into lines of this many points.
constexpr int kRunLength = 200;
// A row or column of a mesh, and a polyface's vertices, are made as one line:
// its points must fit the line's point count.
constexpr long kMostLinePoints = 4998;

// The codes whose value has to be a number. Other codes may hold words that begin like "inf" or
// "nan", and these must not have the file refused.
bool IsNumericCode(int code)
{
    return (code >= 10 && code <= 99) || (code >= 140 && code <= 179)
        || (code >= 210 && code <= 239);
}

// Looks past blanks and one sign at the first three letters in any case, so "-INF" and "nan(1)"
// are caught as well. Next needs this because from_chars itself accepts such words.
bool IsNotANumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    std::string lower(text.substr(0, 3));
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "nan" || lower == "inf";
}

// Saturates instead of overflowing: 1e30 gives 2147483647. The lower end is -2147483647, so that
// taking the absolute value, as ReadVertex does, fits a 32-bit long too.
long Rounded(double value)
{
    const double r = std::floor(value + 0.5);
    if (r > 2147483647.0)
        return 2147483647L;
    if (r < -2147483647.0)
        return -2147483647L;
    return long(r);
}

// A vector too short to have a direction becomes (0, 0, 1), the plain extrusion, so callers always
// get a unit vector.
CPoint3D Normalized(CPoint3D v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 1e-10) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    } else {
        v = CPoint3D(0.0, 0.0, 1.0);
    }
    return v;
}

// An exact comparison is enough for the default: (0, 0, 1) has length 1 and passes through
// Normalized unchanged.
bool IsPlainExtrusion(const CPoint3D& n)
{
    return n.x == 0.0 && n.y == 0.0 && n.z == 1.0;
}

// Takes every point through the matrix.
void TransformAll(const CKdImport::Matrix& m, std::vector<CPoint3D>& points)
{
    for (CPoint3D& p : points) {
        CPoint3D q;
        CKdImport::TransformPoint(m, p, &q);
        p = q;
    }
}

} // namespace

DxfReader::DxfReader(std::string_view bytes, DxfModel& model, CKdImport& import)
    : m_data(bytes)
    , m_model(model)
    , m_import(import)
{
}

// Answers the next line without its line end. A last line with no line end still counts, and an
// empty line is a line like any other, since code and value lines must stay in pairs.
bool DxfReader::ReadLine(std::string_view& line)
{
    if (m_pos >= m_data.size())
        return false;
    const std::size_t end = m_data.find_first_of("\r\n", m_pos);
    if (end == std::string_view::npos) {
        line = m_data.substr(m_pos);
        m_pos = m_data.size();
        return true;
    }
    line = m_data.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    // CR LF is one line end; a lone CR ends a line too.
    if (m_data[end] == '\r' && m_pos < m_data.size() && m_data[m_pos] == '\n')
        ++m_pos;
    return true;
}

// Moves on to the next group, a code line and a value line, leaving them in m_code, m_value and,
// for codes from 10 on, m_number. A negative code means the end, and the readers' loops stop on
// it. A number that cannot be read leaves m_number as it was.
void DxfReader::Next()
{
    for (;;) {
        std::string_view codeLine;
        if (!ReadLine(codeLine)) {
            m_code = -1;
            return;
        }
        long code = 0;
        if (ParseDxfInteger(codeLine, &code))
            m_code = int(code);
        std::string_view valueLine;
        if (!ReadLine(valueLine)) {
            // Cut short: as if the file ended with EOF.
            m_code = -1;
            return;
        }
        m_value = valueLine;
        // EOF ends the reading under whatever code it stands.
        if (m_value == "EOF") {
            m_code = -1;
            return;
        }
        // Comments and other high codes are passed over here, so no reader sees them.
        if (m_code >= 999)
            continue;
        // These codes hold names and texts. They return before any parsing, so a layer called
        // "nan" is no error.
        if (m_code < 10)
            return;
        // The number must fill the text to its end, and from_chars takes neither leading blanks
        // nor a plus sign, so these are stripped first.
        std::string_view text = m_value;
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        double x = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), x);
        if (IsNumericCode(m_code) && IsNotANumber(text)) {
            Refuse();
            return;
        }
        // On this result from_chars leaves x alone, so the sign is taken from the text: "-1e400"
        // becomes the negative limit.
        if (result.ec == std::errc::result_out_of_range
            && result.ptr == text.data() + text.size()) {
            m_number = text.front() == '-' ? -kValueLimit : kValueLimit;
            return;
        }
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()
            || !std::isfinite(x))
            return;
        m_number = std::clamp(x, -kValueLimit, kValueLimit);
        return;
    }
}

// Gives the file up. The negative code makes the loops of the callers run out, and m_refused makes
// Read answer false.
void DxfReader::Refuse()
{
    m_refused = true;
    m_code = -1;
}

// Goes from section to section. The section readers stop on ENDSEC without passing it, and the
// Next at the foot of the loop steps over it. The answer is false for a refused file and for a
// stopped import.
bool DxfReader::Read()
{
    Next();
    while (m_code >= 0) {
        if (m_code == 0 && m_value == "SECTION") {
            while (m_code >= 0 && m_code != 2)
                Next();
            if (m_code < 0)
                break;
            // Copied, because the readers move on and m_value changes with them.
            const std::string name(m_value);
            m_model.hasSection = true;
            if (name == "HEADER") {
                ReadHeader();
            } else if (name == "CLASSES" || name == "OBJECTS") {
                SkipSection();
            } else if (name == "TABLES") {
                ReadTables();
            } else if (name == "BLOCKS") {
                ReadBlocks();
            } else if (name == "ENTITIES") {
                m_inBlock = false;
                m_model.hasEntities = true;
                ReadEntities(m_model.entities);
            } else {
                // The groups of an unknown section are stepped over one by one until the next
                // SECTION.
                Next();
            }
            // The readers answer nothing, so a stop noticed inside one reaches the caller only
            // through this test.
            if (!m_import.Pump())
                return false;
            continue;
        }
        Next();
    }
    return !m_refused;
}

// Code and value are both tested, so a text that happens to read ENDSEC does not end the section.
void DxfReader::SkipSection()
{
    Next();
    while (m_code >= 0 && !(m_code == 0 && m_value == "ENDSEC"))
        Next();
}

// The header's release and code page: they say how the texts are encoded.
void DxfReader::ReadHeader()
{
    // Code 9 names a variable and the groups after it hold its value, so the name is kept until
    // the next code 9.
    std::string version;
    std::string codePage;
    std::string variable;
    Next();
    while (m_code >= 0 && !(m_code == 0 && m_value == "ENDSEC")) {
        if (m_code == 9)
            variable = std::string(m_value);
        else if (variable == "$ACADVER" && m_code == 1)
            version = std::string(m_value);
        else if (variable == "$DWGCODEPAGE" && m_code == 3)
            codePage = std::string(m_value);
        Next();
    }
    // Set once the section is read; texts met earlier would be decoded without it.
    m_encoding = DxfTextEncoding(version, codePage);
}

// Turns a raw value into UTF-8 and, if asked, replaces its "%%" codes. ASCII without such codes is
// returned at once, before the encoding matters.
std::string DxfReader::TextValue(std::string_view raw, bool controlCodes) const
{
    // Plain ASCII reads the same in every encoding.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) == 0; })
        && !(controlCodes && raw.find("%%") != std::string_view::npos))
        return std::string(raw);
    // In this code page the "%%" codes are replaced before decoding, in the other branch after it.
    // The extra argument there is passed just where the input is already UTF-8.
    if (m_encoding == "ANSI_1252")
        return Cp1252ToUtf8(controlCodes ? CKdImport::ConvertDxfControlCodes(raw) : raw);
    // The codes are plain ASCII in every code page: they are read after the
    // text is decoded.
    const std::string utf8 = DxfTextToUtf8(raw, m_encoding);
    return controlCodes ? CKdImport::ConvertDxfControlCodes(utf8, true) : utf8;
}

// Looks for LAYER records and steps over the other tables. The heading of the layer table has the
// word under code 2, not 0, so it is not mistaken for a layer.
void DxfReader::ReadTables()
{
    Next();
    while (m_code >= 0) {
        if (m_code == 0 && m_value == "ENDSEC")
            return;
        if (m_code == 0 && m_value == "LAYER")
            ReadLayer();
        else
            Next();
    }
}

// Reads one layer into the next free slot. It stops on the following record's code 0, which
// ReadTables then looks at. Negative line type indices and those above 8 end up as 0.
void DxfReader::ReadLayer()
{
    std::string name;
    COLORREF color = 0x02000000;
    int lineType = 0;
    Next();
    while (m_code > 0) {
        if (m_code == 2)
            name = std::string(m_value);
        else if (m_code == 6) {
            const int index = DxfLineTypeIndex(m_value);
            if (index >= 0)
                lineType = index;
        } else if (m_code == 62)
            color = CKdImport::DxfColor(m_number);
        Next();
    }
    // Slot 0 is never given out, which leaves 255 layers; further ones are dropped, after their
    // groups have been read.
    if (m_model.layerSlots >= 256)
        return;
    if (lineType > 8)
        lineType = 0;
    // Stored in its cut form, because SetLayer looks for the cut form. Names that agree in their
    // first nine characters therefore meet in one slot.
    name = LayerName(name);
    const auto slot = std::size_t(m_model.layerSlots++);
    m_model.layerNames[slot] = name;
    m_model.layerColors[slot] = color;
    m_model.layerTypes[slot] = static_cast<signed char>(lineType);
}

// "WALLS-OUTSIDE" becomes "WALLS-OUT".
std::string DxfReader::LayerName(std::string_view raw) const
{
    // In the drawing's UTF-8, cut after nine characters (never inside one).
    std::string name = TextValue(raw, false);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so they are not counted. The cut falls
        // on the first byte of the tenth character.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == kLayerNameLength) {
            name.resize(i);
            break;
        }
    }
    return name;
}

// Makes the named layer current, adding it if the tables did not have it, and takes over its
// colour and line type. Groups 62 and 6 therefore override the layer when they come after group 8.
void DxfReader::SetLayer()
{
    const std::string name = LayerName(m_value);
    // This layer goes to slot 255 and leaves the current colour and line type as they are.
    if (name == "AME_FRZ") {
        m_layer = 255;
        return;
    }
    int slot = 0;
    for (int i = 1; i < m_model.layerSlots; ++i)
        if (m_model.layerNames[std::size_t(i)] == name) {
            slot = i;
            break;
        }
    // Zero means not found, as no layer has that slot. With the table full, an unknown layer
    // shares slot 255 and the settings there.
    if (slot == 0) {
        if (m_model.layerSlots < 256) {
            slot = m_model.layerSlots++;
            m_model.layerNames[std::size_t(slot)] = name;
            m_model.layerColors[std::size_t(slot)] = 0x02000000;
            m_model.layerTypes[std::size_t(slot)] = 0;
        } else {
            slot = 255;
        }
    }
    m_layer = BYTE(slot);
    // Inside a block the colour stays 256, by layer, instead of being fixed now; outside, the
    // layer's own colour is taken at once.
    m_color = m_inBlock ? 256 : m_model.layerColors[std::size_t(slot)];
    m_lineType = m_model.layerTypes[std::size_t(slot)];
}

// Groups every entity reader shares: layer, colour, line type.
bool DxfReader::CommonGroup()
{
    // Answers true when the group was one of these. The readers test the shared groups first and
    // look at their own codes only after a false.
    switch (m_code) {
    case 6: {
        const int index = DxfLineTypeIndex(m_value);
        m_lineType = static_cast<signed char>(index < 0 ? 0 : index);
        return true;
    }
    case 8:
        SetLayer();
        return true;
    case 62:
        m_color = CKdImport::DxfColor(m_number);
        return true;
    default:
        return false;
    }
}

// The extrusion direction, which the readers of planar entities share.
bool DxfReader::ExtrusionGroup()
{
    // ReadEntities resets the direction to (0, 0, 1) before each record, so a component the record
    // leaves out keeps that default.
    switch (m_code) {
    case 210:
        m_extrusion.x = m_number;
        return true;
    case 220:
        m_extrusion.y = m_number;
        return true;
    case 230:
        m_extrusion.z = m_number;
        return true;
    default:
        return false;
    }
}

// The elevation and the thickness, which the readers of planar entities
// share.
bool DxfReader::ElevationGroup()
{
    // Code 38 serves the readers as the z of points for which the record gave none.
    switch (m_code) {
    case 38:
        m_elevation = m_number;
        return true;
    case 39:
        m_thickness = m_number;
        return true;
    default:
        return false;
    }
}

// The groups of one point: x at `xCode`, y and z ten and twenty above it.
// Answers which of them the group was (1 x, 2 y, 3 z), 0 for any other.
int DxfReader::PointGroup(int xCode, CPoint3D& point)
{
    // For a code of 10 this takes 10, 20 and 30; for 11 it takes 11, 21 and 31. Callers use the
    // answer 3 to learn that a z was given, and so that the elevation must not replace it.
    if (m_code == xCode) {
        point.x = m_number;
        return 1;
    }
    if (m_code == xCode + 10) {
        point.y = m_number;
        return 2;
    }
    if (m_code == xCode + 20) {
        point.z = m_number;
        return 3;
    }
    return 0;
}

// Collects the blocks by name. For each, the groups up to the next code 0 are its heading;
// ReadEntities then reads the contents and stops on ENDBLK, which the loop steps over as a record
// that is no BLOCK.
void DxfReader::ReadBlocks()
{
    Next();
    // While this is set, SetLayer leaves colours by layer and Skip passes over attribute
    // definitions in silence.
    m_inBlock = true;
    while (m_code >= 0) {
        if (!m_import.Pump())
            return;
        if (m_code > 0) {
            Next();
            continue;
        }
        if (m_value == "ENDSEC")
            break;
        if (m_value != "BLOCK") {
            Next();
            continue;
        }
        DxfBlock block;
        std::string name;
        bool hasZ = false;
        double elevation = 0.0;
        Next();
        while (m_code > 0) {
            if (const int axis = PointGroup(10, block.base))
                hasZ = hasZ || axis == 3;
            else if (m_code == 2)
                name = std::string(m_value);
            else if (m_code == 38)
                elevation = m_number;
            Next();
        }
        if (!hasZ)
            block.base.z = elevation;
        ReadEntities(block.shapes);
        if (m_refused)
            return;
        // A block without shapes is not kept. Names are stored as raw bytes, as ReadInsert stores
        // them, so the two match without decoding. With emplace, a name already present keeps its
        // first block.
        if (!block.shapes.empty())
            m_model.blocks.emplace(name, std::move(block));
    }
    m_inBlock = false;
}

// Stamps the shape with the layer, colour and line type current at this moment, so a reader calls
// it after the groups of its record have been read.
void DxfReader::Add(
    std::vector<DxfShape>& into, int type, std::vector<CPoint3D> points, std::string text)
{
    DxfShape shape;
    shape.type = type;
    shape.points = std::move(points);
    shape.text = std::move(text);
    shape.layer = m_layer;
    shape.color = m_color;
    shape.lineType = m_lineType;
    into.push_back(std::move(shape));
}

// Reads records until ENDSEC or ENDBLK, which it leaves for the caller. Each reader starts on its
// record's name and stops on the next code 0, so on return m_value is already the following name.
void DxfReader::ReadEntities(std::vector<DxfShape>& into)
{
    while (m_code >= 0 && !m_refused) {
        if (!m_import.Pump())
            return;
        // Steps over what is left before the next record: the section's own name, the groups of a
        // skipped record, or those after a SEQEND. Layer and colour are noted on the way.
        while (m_code > 0) {
            if (m_code == 8)
                SetLayer();
            else if (m_code == 62)
                m_color = CKdImport::DxfColor(m_number);
            Next();
        }
        if (m_code < 0 || m_value == "ENDSEC" || m_value == "ENDBLK")
            return;
        // These belong to one record and would otherwise leak from one entity into the next.
        // Layer, colour and line type are not reset; they hold until another group sets them.
        m_extrusion = CPoint3D(0.0, 0.0, 1.0);
        m_elevation = 0.0;
        m_thickness = 0.0;
        const std::string name(m_value);
        if (name == "LINE" || name == "3DLINE")
            ReadLineOrSolid(into, 1);
        else if (name == "POINT")
            ReadLineOrSolid(into, 2);
        else if (name == "TRACE")
            ReadLineOrSolid(into, 3);
        else if (name == "SOLID")
            ReadLineOrSolid(into, 4);
        else if (name == "3DFACE")
            Read3DFace(into);
        else if (name == "CIRCLE" || name == "ARC" || name == "ELLIPSE")
            ReadArc(into);
        else if (name == "POLYLINE")
            ReadPolyline(into);
        else if (name == "TEXT")
            ReadText(into, false);
        else if (name == "ATTRIB")
            ReadText(into, true);
        else if (name == "INSERT")
            ReadInsert(into);
        else if (name == "DIMENSION")
            ReadDimension(into);
        else
            Skip(name);
    }
}

// A record of a kind the reader does not take: counted, so that the user
// learns of it. A polyline's vertices and end mark outside their polyline
// are no entities, and an attribute definition draws nothing in a block.
void DxfReader::Skip(const std::string& name)
{
    if (name != "VERTEX" && name != "SEQEND" && !(m_inBlock && name == "ATTDEF"))
        ++m_model.skipped[name];
    // Passes just the record's name. Its other groups are stepped over by the loop at the head of
    // ReadEntities.
    Next();
}

// The kind is 1 for a line, 2 for a point, 3 for a trace and 4 for a solid. They share one reader
// because all give up to four corners under codes 10 to 13, 20 to 23 and 30 to 33.
void DxfReader::ReadLineOrSolid(std::vector<DxfShape>& into, int kind)
{
    CPoint3D p[4];
    int count = 1;
    bool hasZ = false;
    Next();
    while (m_code > 0) {
        if (!CommonGroup() && !ExtrusionGroup() && !ElevationGroup()) {
            if (m_code >= 10 && m_code <= 13) {
                p[m_code - 10].x = m_number;
                // The last x group read sets the number of corners: code 12 means three, code 13
                // means four.
                count = m_code - 9;
            } else if (m_code >= 20 && m_code <= 23) {
                p[m_code - 20].y = m_number;
            } else if (m_code >= 30 && m_code <= 33) {
                p[m_code - 30].z = m_number;
                hasZ = true;
            }
        }
        Next();
    }
    // One z anywhere in the record is enough to keep the elevation out.
    if (!hasZ)
        for (int i = 0; i < count; ++i)
            p[i].z = m_elevation;
    // The file lists these corners in a zigzag. (0,0), (1,0), (0,1), (1,1) becomes (0,0), (1,0),
    // (1,1), (0,1), which runs round the edge; unswapped, the outline would cross itself.
    if ((kind == 3 || kind == 4) && count == 4)
        std::swap(p[2], p[3]);
    // A line needs two points, so a lone one is doubled.
    if (count == 1) {
        p[1] = p[0];
        count = 2;
    }
    if (kind == 2) {
        const double mark = GetMarkSize();
        // The mark is its place, given twice, and a point one mark size above it, which carries
        // the size.
        Add(into, kPointMarkType, { p[0], p[0], CPoint3D(p[0].x, p[0].y + mark, p[0].z) }, {});
        return;
    }
    // A line stays open; a trace or solid is closed.
    std::vector<CPoint3D> outline(p, p + count);
    if (count > 2)
        outline.push_back(p[0]);
    AddExtruded(into, outline, Normalized(m_extrusion));
}

// The line through the points and, with a thickness, its copy moved along the
// extrusion direction `n` with an edge from each point to its copy; two
// points with a thickness make one closed band instead.
void DxfReader::AddExtruded(
    std::vector<DxfShape>& into, const std::vector<CPoint3D>& points, const CPoint3D& n)
{
    // The base line, or the band, is the first shape added; AddRun relies on that to find it.
    if (m_thickness == 0.0) {
        Add(into, kLineType, points, {});
        return;
    }
    const CPoint3D t(n.x * m_thickness, n.y * m_thickness, n.z * m_thickness);
    const auto moved
        = [&t](const CPoint3D& q) { return CPoint3D(q.x + t.x, q.y + t.y, q.z + t.z); };
    // With a thickness of 5 along z, the line from (0,0,0) to (10,0,0) becomes (0,0,0), (10,0,0),
    // (10,0,5), (0,0,5) and back to (0,0,0).
    if (points.size() == 2) {
        Add(into, kLineType,
            { points[0], points[1], moved(points[1]), moved(points[0]), points[0] }, {});
        return;
    }
    Add(into, kLineType, points, {});
    // Three points thus give five shapes: the line, three edges and the raised copy.
    for (const CPoint3D& q : points)
        Add(into, kLineType, { q, moved(q) }, {});
    std::vector<CPoint3D> top = points;
    for (CPoint3D& q : top)
        q = moved(q);
    Add(into, kLineType, top, {});
}

double DxfReader::GetMarkSize() const
{
    return m_import.PointMarkSizeInFileUnits();
}

// Unlike a solid, a face lists its corners in order round the edge, so none are swapped. Its
// corners are points in space, so extrusion and elevation are not looked at, and the outline is
// closed in every case.
void DxfReader::Read3DFace(std::vector<DxfShape>& into)
{
    CPoint3D p[4];
    int count = 1;
    Next();
    while (m_code > 0) {
        if (!CommonGroup()) {
            if (m_code >= 10 && m_code <= 13) {
                p[m_code - 10].x = m_number;
                count = m_code - 9;
            } else if (m_code >= 20 && m_code <= 23) {
                p[m_code - 20].y = m_number;
            } else if (m_code >= 30 && m_code <= 33) {
                p[m_code - 30].z = m_number;
            }
        }
        Next();
    }
    std::vector<CPoint3D> outline(p, p + count);
    outline.push_back(p[0]);
    Add(into, kLineType, outline, {});
}

// Gives points along an ellipse at z 0; callers set the height they need. Start and end are values
// of the ellipse's parameter, in radians. Equal ones mean the whole ellipse: 24 steps and 25
// points, the last on the first.
std::vector<CPoint3D> DxfReader::EllipsePoints(
    double cx, double cy, double start, double end, double rx, double ry, double rotation)
{
    int n = 24;
    double step = kTwoPi / 24.0;
    if (start != end) {
        double sweep = 0.0;
        AngleDifference(start, end, &sweep);
        // Twelve steps to a half turn, and never fewer than two. A quarter turn takes 6 steps and
        // so 7 points.
        n = std::max(2, int(std::floor(sweep / kPi * 12.0 + 0.5)));
        step = sweep / n;
    }
    std::vector<CPoint3D> points;
    points.reserve(std::size_t(n) + 1);
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    for (int i = 0; i <= n; ++i) {
        const double t = start + i * step;
        const double u = rx * std::cos(t);
        const double v = ry * std::sin(t);
        // The point is turned by the rotation about the origin and then moved to the centre.
        points.emplace_back(u * c + cx - v * s, u * s + cy + v * c, 0.0);
    }
    return points;
}

// Reads CIRCLE, ARC and ELLIPSE alike and makes a true arc or ellipse where the extrusion is
// plain, or a chain of segments in space where it is not. The record counts as an ellipse once it
// has an x under code 11, its major axis.
void DxfReader::ReadArc(std::vector<DxfShape>& into)
{
    CPoint3D centre;
    CPoint3D axis;
    bool ellipse = false;
    bool hasZ = false;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
    const auto wrap = [](double t) {
        // Brought into (-2 pi, 2 pi); the loop is bounded by the value limit.
        if (std::fabs(t) >= kTwoPi)
            t = std::fmod(t, kTwoPi);
        return t;
    };
    Next();
    while (m_code > 0) {
        if (const int at = PointGroup(10, centre)) {
            hasZ = hasZ || at == 3;
        } else if (const int along = PointGroup(11, axis)) {
            ellipse = ellipse || along == 1;
        } else if (!CommonGroup() && !ExtrusionGroup() && !ElevationGroup()) {
            switch (m_code) {
            case 40:
                // For an ellipse this is the ratio of the minor to the major axis, not a length.
                radius = m_number;
                break;
            case 41:
                // Codes 41 and 42 are radians already, while 50 and 51 are degrees. Wrapping turns
                // an end of two pi into 0, so an ellipse from 0 to two pi has equal ends and is
                // recognized as whole below.
                start = wrap(m_number);
                break;
            case 42:
                end = wrap(m_number);
                break;
            case 50:
                start = m_number * kPi / 180.0;
                break;
            case 51:
                end = m_number * kPi / 180.0;
                break;
            default:
                break;
            }
        }
        Next();
    }
    if (!hasZ)
        centre.z = m_elevation;
    // Nothing is made of a circle this small, nor of an ellipse with so small a ratio, which would
    // have no minor axis to divide by later.
    if (std::fabs(radius) < 0.0001)
        return;
    double major = radius;
    double minor = radius;
    double rotation = 0.0;
    bool whole = false;
    if (ellipse) {
        VectorAngle(axis.x, axis.y, &rotation);
        major = std::hypot(axis.x, axis.y);
        minor = major * radius;
        whole = std::fabs(start - end) < 0.00001;
        // Both angles are set to exactly 0, because EllipsePoints tells a whole ellipse by exact
        // equality.
        if (whole) {
            start = 0.0;
            end = 0.0;
        }
    }
    if (ellipse && !IsPlainExtrusion(m_extrusion)) {
        // An ELLIPSE's centre and major axis are world values: only the
        // minor axis comes from the extrusion (n x major, times the ratio).
        // A chain of segments in space, whole when the ellipse is.
        const CPoint3D n = Normalized(m_extrusion);
        const CPoint3D m(
            n.y * axis.z - n.z * axis.y, n.z * axis.x - n.x * axis.z, n.x * axis.y - n.y * axis.x);
        const auto at = [&](const CPoint3D& unit, double lift) {
            return CPoint3D(centre.x + axis.x * unit.x + m.x * radius * unit.y + n.x * lift,
                centre.y + axis.y * unit.x + m.y * radius * unit.y + n.y * lift,
                centre.z + axis.z * unit.x + m.z * radius * unit.y + n.z * lift);
        };
        // On a unit circle x and y are the cosine and sine of the parameter, which serve directly
        // as the shares of the major and minor axis.
        const std::vector<CPoint3D> unit = EllipsePoints(0.0, 0.0, start, end, 1.0, 1.0, 0.0);
        std::vector<CPoint3D> chain;
        for (const CPoint3D& u : unit)
            chain.push_back(at(u, 0.0));
        Add(into, kLineType, chain, {});
        if (m_thickness == 0.0)
            return;
        for (const CPoint3D& u : unit)
            Add(into, kLineType, { at(u, 0.0), at(u, m_thickness) }, {});
        chain.clear();
        for (const CPoint3D& u : unit)
            chain.push_back(at(u, m_thickness));
        Add(into, kLineType, chain, {});
        return;
    }
    if (!IsPlainExtrusion(m_extrusion)) {
        // Tilted: a chain of segments in space, in the object coordinates
        // of the extrusion.
        CKdImport::Matrix e;
        CKdImport::MakeExtrusionMatrix(Normalized(m_extrusion), e);
        CKdImport::Matrix t;
        CKdImport::MakeTranslation(centre, t);
        CKdImport::PostMultiply(e, t);
        // The points are computed about the origin; the centre, an object coordinate, is already
        // part of the matrix.
        std::vector<CPoint3D> flat = EllipsePoints(0.0, 0.0, start, end, major, minor, rotation);
        const auto mapped = [&e](std::vector<CPoint3D> points, double z) {
            for (CPoint3D& p : points)
                p.z = z;
            TransformAll(e, points);
            return points;
        };
        Add(into, kLineType, mapped(flat, 0.0), {});
        if (m_thickness == 0.0)
            return;
        // One edge for each point. A thick whole circle thus becomes 27 lines: two rings and 25
        // edges.
        for (const CPoint3D& p : flat) {
            std::vector<CPoint3D> edge { CPoint3D(p.x, p.y, 0.0) };
            edge = mapped(edge, 0.0);
            std::vector<CPoint3D> top = mapped({ p }, m_thickness);
            edge.push_back(top[0]);
            Add(into, kLineType, edge, {});
        }
        Add(into, kLineType, mapped(flat, m_thickness), {});
        return;
    }
    // Longer than any of the definitions below, as the helpers work in this vector and may change
    // the count. The spare points are cut off at the end.
    std::vector<CPoint3D> points(8);
    int count = 3;
    points[0] = centre;
    int type = kCircleArcType;
    int ok = 1;
    if (!ellipse || major == minor) {
        // An ellipse's angles are measured from its major axis, a circle's from the x axis, so the
        // rotation is added. A whole one gets two equal angles, which leads to the circle below.
        if (ellipse && whole) {
            start = rotation;
            end = rotation;
        } else if (ellipse) {
            start += rotation;
            end += rotation;
        }
        points[1] = CPoint3D(
            centre.x + major * std::cos(start), centre.y + major * std::sin(start), centre.z);
        points[2] = CPoint3D(
            centre.x + major * std::cos(end), centre.y + major * std::sin(end), centre.z);
        // A CIRCLE record has no angles; both are still 0 and it comes this way.
        if (start == end) {
            count = 2;
            ok = DefineCircleByCenter(points, &count);
        } else {
            ok = DefineArcByCenterAndEnds(points, &count);
        }
    } else if (whole) {
        type = kEllipseType;
        // A whole ellipse is defined by its centre, the end of the major axis and the end of the
        // minor one.
        points[1] = CPoint3D(
            centre.x + major * std::cos(rotation), centre.y + major * std::sin(rotation), centre.z);
        points[2] = CPoint3D(
            centre.x - minor * std::sin(rotation), centre.y + minor * std::cos(rotation), centre.z);
        ok = NormalizeEllipseDefinition(kCircleEllipseCommand, points, &count);
    } else {
        type = kEllipseArcType;
        // Points 1 and 2 need only lie in the right direction from the centre. The true end is
        // (major cos t, minor sin t); scaled by 100 / minor it is (100 q cos t, 100 sin t), on the
        // same ray. With axes 10 and 5, q is 2 and 45 degrees gives about (141, 71).
        const double q = major / minor;
        points[1] = CPoint3D(
            centre.x + 100.0 * q * std::cos(start), centre.y + 100.0 * std::sin(start), centre.z);
        points[2] = CPoint3D(
            centre.x + 100.0 * q * std::cos(end), centre.y + 100.0 * std::sin(end), centre.z);
        points[3] = CPoint3D(centre.x + major, centre.y, centre.z);
        points[4] = CPoint3D(centre.x, centre.y + minor, centre.z);
        // The five points were laid out with the major axis along x and are now turned together
        // about the centre.
        RotatePointsXY(points.data(), 5, rotation, centre);
        count = 5;
        ok = NormalizeEllipseDefinition(kEllipticalArcCommand, points, &count);
    }
    // When the helper refuses the definition the shape is still made, as an arc of four points
    // whose last is computed here.
    if (!ok) {
        points.resize(std::max<std::size_t>(points.size(), 4));
        points[3] = CPoint3D(centre.x + major, centre.y + minor, centre.z);
        count = 4;
        type = kCircleArcType;
    }
    if (count == 2)
        type = kLineType;
    points.resize(std::size_t(count));
    Add(into, type, points, {});
}

// Makes one straight stretch of a polyline. A single point makes nothing, so callers may pass the
// start of a run that never grew.
void DxfReader::AddRun(std::vector<DxfShape>& into, std::vector<CPoint3D> run)
{
    if (run.size() < 2)
        return;
    const CPoint3D n = Normalized(m_extrusion);
    if (!IsPlainExtrusion(n)) {
        CKdImport::Matrix e;
        CKdImport::MakeExtrusionMatrix(n, e);
        // Taken into world coordinates before the thickness is added, because the direction n is a
        // world direction.
        TransformAll(e, run);
    }
    // Remembers where the base line will be, so that a wide polyline can replace it.
    const std::size_t first = into.size();
    AddExtruded(into, run, n);
    if ((m_startWidth != 0.0 || m_endWidth != 0.0) && first < into.size())
        AddWideOutline(into, first);
}

// The band of a wide polyline around its centre line, which it replaces.
void DxfReader::AddWideOutline(std::vector<DxfShape>& into, std::size_t centreIndex)
{
    // A copy, as the erase below destroys the shape and Add may move the vector's contents.
    const std::vector<CPoint3D> centre = into[centreIndex].points;
    into.erase(into.begin() + std::ptrdiff_t(centreIndex));
    const std::size_t n = centre.size();
    double total = 0.0;
    for (std::size_t i = 1; i < n; ++i)
        total += std::hypot(centre[i].x - centre[i - 1].x, centre[i].y - centre[i - 1].y);
    std::vector<CPoint3D> left(n);
    std::vector<CPoint3D> right(n);
    double covered = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            covered += std::hypot(centre[i].x - centre[i - 1].x, centre[i].y - centre[i - 1].y);
        // The width changes evenly with the distance covered. From 2 to 4 over a length of 10, the
        // half width at 5 is 1.5. A line without length keeps the start width.
        const double half
            = (m_startWidth + (total > 0.0 ? covered / total : 0.0) * (m_endWidth - m_startWidth))
            / 2.0;
        // The normal is the mean of the neighbouring segments' normals.
        double nx = 0.0;
        double ny = 0.0;
        const auto addNormal = [&](const CPoint3D& a, const CPoint3D& b) {
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // Repeated points have no direction and would divide by zero.
            if (length > 0.0) {
                nx += -(b.y - a.y) / length;
                ny += (b.x - a.x) / length;
            }
        };
        if (i > 0)
            addNormal(centre[i - 1], centre[i]);
        if (i + 1 < n)
            addNormal(centre[i], centre[i + 1]);
        const double length = std::hypot(nx, ny);
        double scale = 0.0;
        if (length > 1e-12) {
            nx /= length;
            ny /= length;
            // A mitred corner: the offset lines meet at half / cos(half turn).
            const double cosine = length / ((i > 0 && i + 1 < n) ? 2.0 : 1.0);
            scale = half / std::max(cosine, 0.1);
        }
        left[i] = CPoint3D(centre[i].x + nx * scale, centre[i].y + ny * scale, centre[i].z);
        right[i] = CPoint3D(centre[i].x - nx * scale, centre[i].y - ny * scale, centre[i].z);
    }
    // Two points give one closed band. More give the two sides and a cross line at each point, so
    // n + 2 shapes.
    if (n == 2) {
        Add(into, kLineType, { left[0], left[1], right[1], right[0], left[0] }, {});
        return;
    }
    Add(into, kLineType, left, {});
    for (std::size_t i = 0; i < n; ++i)
        Add(into, kLineType, { left[i], right[i] }, {});
    Add(into, kLineType, right, {});
}

// The bulge is the tangent of a quarter of the arc's angle, positive when the arc runs
// counter-clockwise from s to e. It must not be 0, or the distance below would divide by zero;
// ReadVertices sends straight segments elsewhere.
void DxfReader::AddBulgeArc(
    std::vector<DxfShape>& into, const CPoint3D& s, const CPoint3D& e, double bulge)
{
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    const double chord = std::hypot(dx, dy);
    if (chord <= 0.0)
        return;
    // Here h is half the arc's angle. From (0,0) to (2,0) with bulge 0.41421, h is 45 degrees, the
    // distance 1 and the centre (1,1). Beyond a half circle the tangent turns negative and puts
    // the centre on the other side by itself.
    const double h = 2.0 * std::atan(bulge);
    const double distance = (chord / 2.0) / std::tan(h);
    const CPoint3D m((s.x + e.x) / 2.0, (s.y + e.y) / 2.0, s.z);
    // Left of the chord for a positive bulge.
    const CPoint3D centre(m.x - dy / chord * distance, m.y + dx / chord * distance, s.z);
    // The ends are ordered so that the arc always runs counter-clockwise from first to second.
    const CPoint3D first = bulge > 0.0 ? s : e;
    const CPoint3D second = bulge > 0.0 ? e : s;
    // A true arc can carry neither width, thickness nor tilt, so with any of these the arc becomes
    // a chain of segments and goes through AddRun.
    if (m_thickness == 0.0 && m_startWidth == 0.0 && m_endWidth == 0.0
        && IsPlainExtrusion(m_extrusion)) {
        std::vector<CPoint3D> points { centre, first, second, CPoint3D() };
        int count = 3;
        if (!DefineArcByCenterAndEnds(points, &count)) {
            const double r = std::hypot(first.x - centre.x, first.y - centre.y);
            points.resize(4);
            points[3] = CPoint3D(centre.x + r, centre.y + r, centre.z);
            count = 4;
        }
        points.resize(std::size_t(count));
        Add(into, kCircleArcType, points, {});
        return;
    }
    double a = 0.0;
    double b = 0.0;
    VectorAngle(first.x - centre.x, first.y - centre.y, &a);
    VectorAngle(second.x - centre.x, second.y - centre.y, &b);
    const double r = std::hypot(first.x - centre.x, first.y - centre.y);
    std::vector<CPoint3D> run = EllipsePoints(centre.x, centre.y, a, b, r, r, 0.0);
    for (CPoint3D& p : run)
        p.z = s.z;
    const double startWidth = m_startWidth;
    const double endWidth = m_endWidth;
    // Held to 1.8 radii, so the half width is at most 0.9 and the inner edge stays short of the
    // centre. The polyline's own widths are put back afterwards for its next segments.
    m_startWidth = std::min(m_startWidth, 1.8 * r);
    m_endWidth = std::min(m_endWidth, 1.8 * r);
    AddRun(into, std::move(run));
    m_startWidth = startWidth;
    m_endWidth = endWidth;
}

// Reads the heading, then lets bit 16 of the flags choose a polygon mesh, bit 64 a polyface mesh,
// and otherwise a plain polyline. The chosen reader starts on the first VERTEX record.
void DxfReader::ReadPolyline(std::vector<DxfShape>& into)
{
    long flags = 0;
    long m = 0;
    long n = 0;
    // The widths are not among the values ReadEntities resets, so they are cleared here.
    m_startWidth = 0.0;
    m_endWidth = 0.0;
    Next();
    while (m_code > 0) {
        if (!CommonGroup() && !ExtrusionGroup() && !ElevationGroup()) {
            switch (m_code) {
            case 40:
                m_startWidth = m_number;
                break;
            case 41:
                m_endWidth = m_number;
                break;
            case 70:
                flags = Rounded(m_number);
                break;
            case 71:
                m = Rounded(m_number);
                break;
            case 72:
                n = Rounded(m_number);
                break;
            default:
                break;
            }
        }
        Next();
    }
    if (flags & 16)
        ReadPolygonMesh(into, flags, m, n);
    else if (flags & 64)
        ReadPolyfaceMesh(into);
    else
        ReadVertices(into, flags);
}

// One VERTEX record: its point, bulge and flags.
DxfReader::Vertex DxfReader::ReadVertex()
{
    Vertex v;
    bool hasZ = false;
    Next();
    while (m_code > 0) {
        if (const int axis = PointGroup(10, v.point)) {
            hasZ = hasZ || axis == 3;
        } else if (!CommonGroup() && !ExtrusionGroup() && !ElevationGroup()) {
            switch (m_code) {
            case 42:
                // Nearly flat segments count as straight; their arcs would have enormous radii.
                v.bulge = std::fabs(m_number) > 0.00001 ? m_number : 0.0;
                break;
            case 70:
                v.flags = Rounded(m_number);
                break;
            case 71:
                // In a polyface a negative corner number marks an edge as invisible. The sign is
                // dropped here, so the number can be used as an index.
                v.corners[0] = std::labs(Rounded(m_number));
                break;
            case 72:
                v.corners[1] = std::labs(Rounded(m_number));
                break;
            case 73:
                v.corners[2] = std::labs(Rounded(m_number));
                break;
            case 74:
                v.corners[3] = std::labs(Rounded(m_number));
                break;
            default:
                break;
            }
        }
        Next();
    }
    if (!hasZ)
        v.point.z = m_elevation;
    return v;
}

void DxfReader::ReadVertices(std::vector<DxfShape>& into, long flags)
{
    // Straight stretches become lines of at most 200 points, each starting
    // where the one before ended; a bulged segment becomes an arc.
    std::vector<Vertex> vertices;
    while (m_code == 0 && m_value != "SEQEND") {
        Vertex v = ReadVertex();
        // Flag 16 marks a control point of a spline frame, which is not on the curve.
        if (!(v.flags & 16))
            vertices.push_back(v);
        if (m_refused)
            return;
    }
    if (m_code == 0 && m_value == "SEQEND")
        Next();
    if (vertices.empty())
        return;
    const bool closed = (flags & 1) != 0 && vertices.size() > 1;
    std::vector<CPoint3D> run { vertices[0].point };
    // A closed polyline has one segment more, from the last vertex back to the first: four
    // vertices give four segments, and three when open. The remainder below wraps the index.
    const std::size_t segments = closed ? vertices.size() : vertices.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vertex& from = vertices[i];
        const Vertex& to = vertices[(i + 1) % vertices.size()];
        // When the last vertex already repeats the first, the closing segment would have no
        // length.
        if (closed && i + 1 == vertices.size() && to.point.x == from.point.x
            && to.point.y == from.point.y && from.bulge == 0.0)
            break;
        // The stretch so far is finished, and the next begins at the arc's end. Between two arcs
        // it holds a single point, of which AddRun makes nothing.
        if (from.bulge != 0.0) {
            AddRun(into, run);
            AddBulgeArc(into, from.point, to.point, from.bulge);
            run = { to.point };
            continue;
        }
        run.push_back(to.point);
        // The last point is carried over so that the pieces join. 450 vertices give lines of 200,
        // 200 and 52 points.
        if (run.size() == std::size_t(kRunLength)) {
            AddRun(into, run);
            run = { run.back() };
        }
    }
    AddRun(into, run);
}

// Reads m rows of n vertices and draws them as lines along the rows and along the columns. Sizes
// outside the range refuse the whole file, before any vertex is read.
void DxfReader::ReadPolygonMesh(std::vector<DxfShape>& into, long flags, long m, long n)
{
    if (m < 0 || n < 0 || m > kMostLinePoints || n > kMostLinePoints) {
        Refuse();
        return;
    }
    std::vector<std::vector<CPoint3D>> rows;
    std::vector<CPoint3D> row;
    while (m_code == 0 && m_value == "VERTEX") {
        const Vertex v = ReadVertex();
        // Surplus vertices are still read, so that the reader arrives at the SEQEND, but are not
        // kept.
        if (long(rows.size()) >= m || n == 0)
            continue;
        row.push_back(v.point);
        // Only full rows are stored. An unfinished last row is dropped, and each stored row has
        // the same length, which the columns below depend on.
        if (long(row.size()) == n) {
            // Flag 32 closes each row and flag 1 closes the columns. A mesh of 3 by 4 closed both
            // ways becomes 4 rows of 5 points, drawn as 9 lines.
            if (flags & 32)
                row.push_back(row.front());
            rows.push_back(std::move(row));
            row.clear();
        }
    }
    if (m_code == 0 && m_value == "SEQEND")
        Next();
    if (rows.empty())
        return;
    if (flags & 1)
        rows.push_back(rows.front());
    for (const auto& r : rows)
        Add(into, kLineType, r, {});
    for (std::size_t i = 0; i < rows.front().size(); ++i) {
        std::vector<CPoint3D> column;
        for (const auto& r : rows)
            column.push_back(r[i]);
        Add(into, kLineType, column, {});
    }
}

// Two kinds of VERTEX record arrive here: positions, with flag 64, and faces, with flag 128 alone.
// Faces refer to positions by number, counted from 1, so the positions have to come first.
void DxfReader::ReadPolyfaceMesh(std::vector<DxfShape>& into)
{
    std::vector<CPoint3D> vertices;
    while (m_code == 0 && m_value == "VERTEX") {
        const Vertex v = ReadVertex();
        if (v.flags & 128 && !(v.flags & 64)) {
            std::vector<CPoint3D> corners;
            bool known = true;
            for (int k = 0; k < 4; ++k) {
                const long number = v.corners[k];
                // The fourth corner may be missing: corners 1, 2, 3 and 0 make a triangle. A
                // missing one among the first three drops the face.
                if (k == 3 && number < 1)
                    break;
                // A face naming a vertex that was never read is skipped.
                if (number < 1 || std::size_t(number) > vertices.size()) {
                    known = false;
                    break;
                }
                corners.push_back(vertices[std::size_t(number - 1)]);
            }
            if (known)
                Add(into, kLineType, corners, {});
        } else if (v.flags & 64) {
            vertices.push_back(v.point);
        }
    }
    if (m_code == 0 && m_value == "SEQEND")
        Next();
}

// Makes a TEXT as a box of four points, or an ATTRIB as a single point with its height.
void DxfReader::ReadText(std::vector<DxfShape>& into, bool attribute)
{
    std::string text;
    CPoint3D first;
    CPoint3D second;
    bool hasSecond = false;
    double height = 0.0;
    double widthFactor = 1.0;
    double rotation = 0.0;
    long flags = 0;
    long justification = 0;
    Next();
    while (m_code > 0) {
        // An attribute's layer, colour and line type groups are taken here without effect, so it
        // keeps those current from the entity before it.
        if ((attribute ? (m_code == 8 || m_code == 62 || m_code == 6) : CommonGroup())
            || ExtrusionGroup() || PointGroup(10, first)) {
            Next();
            continue;
        }
        if (const int axis = PointGroup(11, second)) {
            hasSecond = hasSecond || axis == 1;
            Next();
            continue;
        }
        switch (m_code) {
        case 1:
            text = std::string(m_value);
            break;
        case 40:
            height = m_number;
            break;
        case 41:
            widthFactor = m_number;
            break;
        case 50:
            rotation = m_number * kPi / 180.0;
            break;
        case 71:
            flags = Rounded(m_number);
            break;
        case 72:
            justification = Rounded(m_number);
            break;
        default:
            break;
        }
        Next();
    }
    if (text.empty())
        return;
    // The file's encoding with its "%%" codes; the drawing's UTF-8.
    const std::string utf8 = TextValue(text, !attribute);
    if (attribute) {
        // Made by the text command at its insertion point, at its height.
        Add(into, kDxfAttribType, { first }, utf8);
        into.back().height = height;
        return;
    }
    if (!hasSecond)
        second = first;
    double length = 0.0;
    // The length of the base line follows from what the second point is: the centre of the text
    // (1), its right end (2), or its far end for a text fitted between two points (3 and 5).
    // Centred from (0,0) with the second point at (5,0), the text is 10 long.
    switch (justification) {
    case 1:
        length = 2.0 * std::hypot(second.x - first.x, second.y - first.y);
        break;
    case 2:
        length = std::hypot(second.x - first.x, second.y - first.y);
        break;
    case 4:
        // The second point lies half a height above the base line here, so only its share along
        // the text's direction counts.
        length = 2.0
            * ((second.x - first.x) * std::cos(rotation)
                + (second.y - first.y) * std::sin(rotation));
        break;
    case 3:
    case 5:
        length = std::hypot(second.x - first.x, second.y - first.y);
        VectorAngle(second.x - first.x, second.y - first.y, &rotation);
        break;
    default:
        // Other texts give no second point to measure by, so the width is estimated from the
        // letters.
        length = CKdExport::EstimateTextWidth(height, utf8.c_str()) * widthFactor;
        break;
    }
    CPoint3D origin = first;
    if (justification == 1)
        origin = CPoint3D(second.x - length / 2.0, second.y, second.z);
    else if (justification == 2)
        origin = CPoint3D(second.x - length, second.y, second.z);
    else if (justification == 4)
        origin = CPoint3D(second.x - length / 2.0, second.y - height / 2.0, second.z);
    // The matrix is composed from the outside in: extrusion, move to the origin, turn, mirror. The
    // box is laid out from (0,0), so the turn and the mirror act about that corner.
    CKdImport::Matrix e;
    CKdImport::MakeExtrusionMatrix(Normalized(m_extrusion), e);
    CKdImport::Matrix step;
    CKdImport::MakeTranslation(origin, step);
    CKdImport::PostMultiply(e, step);
    CKdImport::MakeRotationZ(rotation, step);
    CKdImport::PostMultiply(e, step);
    // Flag 2 mirrors the text along its base line, flag 4 turns it upside down.
    CKdImport::MakeScale(CPoint3D((flags & 2) ? -1.0 : 1.0, (flags & 4) ? -1.0 : 1.0, 1.0), step);
    CKdImport::PostMultiply(e, step);
    // The order is origin, end of the base line, height, far corner. The WPG writer takes the
    // angle from the second point and the height from the third.
    std::vector<CPoint3D> box { CPoint3D(0, 0, 0), CPoint3D(length, 0, 0), CPoint3D(0, height, 0),
        CPoint3D(length, height, 0) };
    TransformAll(e, box);
    Add(into, kTextType, box, utf8);
}

// Reads where, how large and how often a block is placed; the block itself is not looked up, so it
// need not have been read.
void DxfReader::ReadInsert(std::vector<DxfShape>& into)
{
    DxfInsert insert;
    bool hasZ = false;
    Next();
    while (m_code > 0) {
        if (const int axis = PointGroup(10, insert.at)) {
            hasZ = hasZ || axis == 3;
        } else if (!CommonGroup() && !ExtrusionGroup()) {
            switch (m_code) {
            // Kept as raw bytes, like the names ReadBlocks stores, so that the two compare equal.
            case 2:
                insert.block = std::string(m_value);
                break;
            case 38:
                m_elevation = m_number;
                break;
            case 41:
                insert.scale.x = m_number;
                break;
            case 42:
                insert.scale.y = m_number;
                break;
            case 43:
                insert.scale.z = m_number;
                break;
            case 44:
                insert.columnSpacing = m_number;
                break;
            case 45:
                insert.rowSpacing = m_number;
                break;
            case 50:
                insert.rotation = m_number * kPi / 180.0;
                break;
            case 70:
                insert.columns = Rounded(m_number);
                break;
            case 71:
                insert.rows = Rounded(m_number);
                break;
            default:
                break;
            }
        }
        Next();
    }
    if (!hasZ)
        insert.at.z = m_elevation;
    insert.extrusion = Normalized(m_extrusion);
    AddInsert(into, std::move(insert));
}

// The insertion goes into the model's one list, and a shape of the insert type takes its place
// among the entities, which keeps the order of the file.
void DxfReader::AddInsert(std::vector<DxfShape>& into, DxfInsert insert)
{
    Add(into, kDxfInsertType, {}, insert.block);
    // The size before the insertion is added is the index it will get. The reader only appends to
    // the list, so the index stays good.
    into.back().insert = int(m_model.inserts.size());
    m_model.inserts.push_back(std::move(insert));
}

// A dimension is placed as an insertion of the block that holds its finished picture, named under
// code 2, at the point under code 12. Its measuring points are not read.
void DxfReader::ReadDimension(std::vector<DxfShape>& into)
{
    DxfInsert insert;
    Next();
    while (m_code > 0) {
        if (!CommonGroup() && !ExtrusionGroup() && !PointGroup(12, insert.at) && m_code == 2)
            insert.block = std::string(m_value);
        Next();
    }
    // Without a block there is no picture to place, so nothing is made.
    if (insert.block.empty())
        return;
    insert.columnSpacing = 1.0;
    insert.rowSpacing = 1.0;
    insert.extrusion = Normalized(m_extrusion);
    AddInsert(into, std::move(insert));
}
