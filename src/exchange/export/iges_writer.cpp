// The IGES writer: the fixed 80-column ASCII form with Start, Global,
// Directory, Parameter and Terminate sections. Lines (110), arcs (100),
// closed outlines and grid cells as copious data (106 form 63) and texts as
// general notes (212).
//
// Every directory entry points to its parameter lines and every parameter
// line back to its entry, so the entities are gathered first (pass 1, which
// writes the directory with the parameter line counts known) and their
// parameter lines written from what was gathered (pass 2): the two passes
// can never disagree, whatever the pump lets happen in between.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/grid_entity.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/progress_dlg.h"
#include "geometry/arc_points.h"
#include "geometry/spline_points.h"
#include "geometry/standard_colors.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/resources.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr UINT kIgesExtensionString = 518;
constexpr UINT kIgesDefaultExtString = 548;
constexpr UINT kIgesFilterString = 64080;
constexpr UINT kIgesSaveTitleString = 64081;
constexpr UINT kIgesCaptionString = 64082;
constexpr UINT kIgesExportingString = 64083;
constexpr UINT kIgesPass1String = 64084;
constexpr UINT kIgesPass2String = 64085;
// Of the 80 columns of a line, these 72 hold data; the section letter and a seven-digit sequence
// number fill the other eight.
constexpr std::size_t kDataColumns = 72;
// A parameter line gives up eight more data columns to the number of the directory entry it
// belongs to: 64 + 8 + 8 = 80.
constexpr std::size_t kParameterColumns = 64;

// Text already wider than the width comes back uncut, so callers must cut it first or the section
// letter moves out of column 73.
std::string Padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// The arguments are long so that int values convert on the way in and match %ld; a format must use
// %ld throughout. Arguments it has no place for are ignored.
std::string Printf(const char* format, long a, long b = 0, long c = 0, long d = 0, long e = 0)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

// Parameter data cut into lines of 64 columns. A group (the values of one
// point, say) goes whole onto a line when it fits, so a record reads the
// way the entity is built; only a group too long for a line is split, at
// its values. A Hollerith string runs on over as many lines as it needs.
class ParameterLines {
public:
    void Group(std::initializer_list<std::string> tokens)
    {
        // The whole group is measured before anything is added, so the break falls ahead of its
        // first value. For a line from 0,0 to 10,5 the groups are 16 and 13 characters long; 29
        // fit in 64 columns and share one line.
        std::size_t total = 0;
        for (const auto& token : tokens)
            total += token.size();
        if (m_line.size() + total > kParameterColumns)
            Break();
        for (const auto& token : tokens) {
            if (m_line.size() + token.size() > kParameterColumns)
                Break();
            m_line += token;
        }
    }
    void Hollerith(const std::string& text, char delimiter)
    {
        // The byte count comes first, as in 3HABC; for ABC. A reader takes that many bytes as they
        // are, so commas and semicolons inside the text do not end the parameter.
        std::string all = std::to_string(text.size()) + "H" + text + delimiter;
        for (const char c : all) {
            if (m_line.size() >= kParameterColumns)
                Break();
            m_line += c;
        }
    }
    void Break()
    {
        // An empty line is not stored, so breaking twice in a row leaves no blank line to upset
        // the line count. The clear after the move is needed because a moved-from string has no
        // specified content.
        if (!m_line.empty())
            m_lines.push_back(std::move(m_line));
        m_line.clear();
    }
    // Flushes the unfinished line and moves the stored ones out, so a builder serves one record
    // only.
    std::vector<std::string> Take()
    {
        Break();
        return std::move(m_lines);
    }

private:
    std::vector<std::string> m_lines;
    std::string m_line;
};

std::string Real(double value, char delimiter)
{
    return CKdExport::FormatIgesReal(value) + delimiter;
}

} // namespace

// One entity as gathered in pass 1 and held until pass 2. The size of lines is what the directory
// states as the parameter line count, so lines must not change once its directory entry is
// written.
struct CKdExport::IgesRecord {
    int type = 0;
    int form = 0;
    int level = 0;
    int color = 1;
    std::vector<std::string> lines;
};

std::string CKdExport::FormatIgesReal(double value)
{
    // The largest double takes 309 digits before the point; with a sign, the point and eight
    // decimals that is 319 characters, so 400 are enough. to_chars writes a point as decimal mark
    // in every locale, which matters where the comma separates parameters.
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0.0");
    // No number is written that no reader can read back.
    if (!std::isfinite(value))
        text = "0.0";
    // Trailing zeros go, but one digit stays after the point, so the value still reads as a real:
    // 2.50000000 becomes 2.5 and 3.00000000 becomes 3.0.
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    // Tiny negative values round to this as well: -0.000000001 is first -0.00000000, then trimmed
    // to -0.0.
    if (text == "-0.0")
        text = "0.0";
    return text;
}

// Gives YYMMDD.HHMMSS, 13 characters for an ordinary calendar time. The Global section writes a
// fixed 13H before it, so a change of this form must change that count too.
std::string CKdExport::FormatIgesDate(const std::tm& local)
{
    char buffer[32];
    // tm_year counts from 1900, so 124 gives 24. Adding 100 before the second remainder keeps
    // years before 1900 from going negative: -1 gives 99. tm_mon counts from 0, hence the 1 added.
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d.%02d%02d%02d",
        (local.tm_year % 100 + 100) % 100, local.tm_mon + 1, local.tm_mday, local.tm_hour,
        local.tm_min, local.tm_sec);
    return buffer;
}

// Returns 0 both for a failed export and for one the user cancelled. The two differ only in that a
// cancel, in the file dialog or during writing, marks the command as succeeded.
int CKdExport::ExportIgesFile()
{
    static const FileFormat iges { kIgesExtensionString, ".IGS", kIgesDefaultExtString, "IGS",
        kIgesFilterString, "IGES Files (*.igs)|*.igs|All Files (*.*)|*.*||", kIgesSaveTitleString,
        "Export IGES File", kIgesDir };
    std::string path;
    if (!ChooseOutputFile(path, iges)) {
        // Cancelling the dialog is no failure.
        if (m_document)
            m_document->SetCommandSucceeded(1);
        return 0;
    }
    const int written = WriteIgesFile(path.c_str());
    if (!written && m_document && m_progress->m_cancelled)
        m_document->SetCommandSucceeded(1);
    return written;
}

// Takes a complete 80-column line and adds the line end. The counter goes up here, after the
// caller has built its text, which is why callers print m_igesSequence + 1. It goes up even when
// the write fails, so it is a true line count only while every call has returned true.
bool CKdExport::WriteIgesLine(std::string line)
{
    ++m_igesSequence;
    // CR LF whatever the system: the files go to readers of every kind.
    line += "\r\n";
    return m_out && std::fwrite(line.data(), 1, line.size(), m_out) == line.size();
}

bool CKdExport::WriteIgesStartAndGlobal(int* startLines, int* globalLines)
{
    // A path too long for one line runs on over further lines, in the Start
    // section as plain text, in the Global section inside its string.
    std::vector<std::string> start = { "KORDALYNE DRAWING" };
    // The test for at == 0 makes sure of one path line even for an empty path. A path of 100 bytes
    // gives pieces of 72 and 28, so the section has three lines with the title.
    for (std::size_t at = 0; at == 0 || at < m_path.size(); at += kDataColumns)
        start.push_back(m_path.substr(at, kDataColumns));
    m_igesSequence = 0;
    for (const auto& text : start)
        if (!WriteIgesLine(Padded(text, kDataColumns) + Printf("S%7ld", m_igesSequence + 1)))
            return false;
    *startLines = int(start.size());

    // A time set beforehand takes the place of the clock, which makes the date in the file
    // repeatable.
    std::tm local = m_igesTime;
    if (!m_igesTimeSet) {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
    }
    // The two empty parameters at the front keep the standard's default delimiters, the comma and
    // the semicolon that the parameter lines use too.
    const std::string first = ",,9HKORDALYNE," + std::to_string(m_path.size()) + "H" + m_path + ",";
    std::vector<std::string> global;
    // Every piece but the last is exactly 72 columns, so no padding blanks get inside the counted
    // path; the last ends with the comma, where blanks do no harm. A path of 100 bytes makes 14 +
    // 4 + 100 + 1 = 119 characters, two lines.
    for (std::size_t at = 0; at < first.size(); at += kDataColumns)
        global.push_back(first.substr(at, kDataColumns));
    // The date ends in its own comma: the resolution that follows on the
    // next line is a parameter of its own.
    global.push_back(
        "4HTSLY,1H3,16,8,24,8,56,1H ,1.0,1,4HINCH,1,1.0,13H" + FormatIgesDate(local) + ",");
    global.push_back("0.00001,1.0E5,1H ,1H ;");
    m_igesSequence = 0;
    for (const auto& text : global)
        if (!WriteIgesLine(Padded(text, kDataColumns) + Printf("G%7ld", m_igesSequence + 1)))
            return false;
    *globalLines = int(global.size());
    // The directory pass starts numbering from this reset, as it does not clear the counter
    // itself.
    m_igesSequence = 0;
    return true;
}

// Builds a closed outline from x and y, dropping z and writing 0.0 as the common one. Corners must
// come in order around the outline.
CKdExport::IgesRecord CKdExport::MakeIgesCopious(
    const CEntity* entity, const CPoint3D* points, int count) const
{
    IgesRecord record;
    record.type = 106;
    record.form = 63;
    record.level = entity->GetLayer();
    record.color = NearestStandardColorIndex(entity->GetColor());
    // A closed planar curve is x, y pairs at one z, and ends where it
    // starts: readers refuse form 63 with x, y, z triples.
    std::vector<CPoint3D> outline(points, points + count);
    // The closing point is added before the size is taken, since the record states its point count
    // ahead of the points. Four corners of a square give a count of 5; an outline that already
    // returns to its exact start is left alone.
    if (count > 1
        && (outline.back().x != outline.front().x || outline.back().y != outline.front().y))
        outline.push_back(outline.front());
    const int n = int(outline.size());
    ParameterLines lines;
    lines.Group({ "106,", "1,", std::to_string(n) + ",", "0.0," });
    for (int i = 0; i < n; ++i) {
        lines.Group({ Real(outline[std::size_t(i)].x / m_drawingUnit, ','),
            Real(outline[std::size_t(i)].y / m_drawingUnit, i + 1 < n ? ',' : ';') });
        // Each point ends its line, the first sharing its line with the header values.
        lines.Break();
    }
    record.lines = lines.Take();
    return record;
}

// Turns a chain of points into separate line records, one per neighbouring pair: 19 points give 18
// records, and fewer than two give none. Each record takes the entity's own layer and colour.
void CKdExport::GatherIgesPolyline(
    const CEntity* entity, const CPoint3D* points, int count, std::vector<IgesRecord>& records)
{
    for (int i = 0; i + 1 < count; ++i) {
        IgesRecord record;
        record.type = 110;
        record.level = entity->GetLayer();
        record.color = NearestStandardColorIndex(entity->GetColor());
        ParameterLines lines;
        lines.Group({ "110,", Real(points[i].x / m_drawingUnit, ','),
            Real(points[i].y / m_drawingUnit, ','), "0.0," });
        lines.Group({ Real(points[i + 1].x / m_drawingUnit, ','),
            Real(points[i + 1].y / m_drawingUnit, ','), "0.0;" });
        record.lines = lines.Take();
        records.push_back(std::move(record));
    }
}

void CKdExport::GatherIgesText(const CEntity* entity, const CPoint3D* points, int count,
    const char* text, std::vector<IgesRecord>& records)
{
    if (count < 1)
        return;
    std::string value = text ? text : "";
    // The text counts only up to the first 0x14 character. The cut comes before the UTF-8 copy is
    // taken, so the width estimate and the written string cover the same text.
    if (const auto stop = value.find('\x14'); stop != std::string::npos)
        value.resize(stop);
    // The drawing's texts are UTF-8; a note counts bytes of one code page.
    const std::string utf8 = value;
    // The count in the record must be the bytes written, not those of the drawing's text: an e
    // with an acute accent is two bytes in UTF-8 and one here.
    value = Utf8ToCp1252(value);
    // An empty note says nothing, and an empty string is no Hollerith string.
    if (value.empty())
        return;
    const CPoint3D p0 = points[0];
    double width = 0.0;
    double height = 0.0;
    double slant = 1.5707963267948966;
    double angle = 0.0;
    // An attribute's size comes from its line scale and an estimate, not from points, and it keeps
    // the defaults of a level baseline and upright letters. The estimate takes the UTF-8 text, not
    // the converted one.
    if (entity->GetTypeCode() == kAttributeType) {
        height = entity->GetLineScale();
        width = EstimateTextWidth(height, utf8.c_str());
    } else {
        // Points 0 to 1 give the baseline, points 0 to 2 the side of the letters. A missing point
        // falls back to the first, which makes that measure zero.
        const CPoint3D p1 = count > 1 ? points[1] : p0;
        const CPoint3D p2 = count > 2 ? points[2] : p0;
        width = std::hypot(p1.x - p0.x, p1.y - p0.y);
        VectorAngle(p1.x - p0.x, p1.y - p0.y, &angle);
        double up = 0.0;
        VectorAngle(p2.x - p0.x, p2.y - p0.y, &up);
        AngleDifference(angle, up, &slant);
        // The sine turns the length of a leaning side into the height square to the baseline. With
        // points 0,0 and 10,0 and 2,2 the side is 2.83 long at 45 degrees, and the height comes
        // out as 2.
        height = std::hypot(p2.x - p0.x, p2.y - p0.y) * std::sin(slant);
    }
    IgesRecord record;
    record.type = 212;
    record.level = entity->GetLayer();
    record.color = NearestStandardColorIndex(entity->GetColor());
    ParameterLines lines;
    lines.Group(
        { "212,", "1,", std::to_string(value.size()) + ",", Real(width / m_drawingUnit, ','),
            Real(height / m_drawingUnit, ','), "0,", Real(slant, ','), Real(angle, ',') });
    lines.Break();
    lines.Group(
        { "0,", "0,", Real(p0.x / m_drawingUnit, ','), Real(p0.y / m_drawingUnit, ','), "0.0," });
    lines.Break();
    // The string begins on a line of its own and its semicolon ends the record, so nothing may be
    // added after it.
    lines.Hollerith(value, ';');
    record.lines = lines.Take();
    records.push_back(std::move(record));
}

// Writes one closed four-sided outline per cell between neighbouring rows: three rows of four
// points give 2 x 3 = 6 records.
void CKdExport::GatherIgesMesh(CEntity* entity, std::vector<IgesRecord>& records)
{
    auto* grid = dynamic_cast<C3DGridEntity*>(entity);
    if (!grid)
        return;
    std::vector<std::vector<CPoint3D>> rows;
    for (int id : grid->GetProfileIDs()) {
        // A row that is gone is passed over, and the rows on either side of it then become
        // neighbours. A row without points stays in as an empty one, so no cells are made towards
        // it.
        CEntity* row = m_document->GetEntity(id);
        if (!row)
            continue;
        std::vector<CPoint3D> points(std::size_t(std::max<int>(row->GetPointCount(), 0)));
        if (!points.empty())
            row->GetPoints(points.data(), int(points.size()), 0);
        rows.push_back(std::move(points));
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& a = rows[r - 1];
        const auto& b = rows[r];
        // Cells only where both rows have points.
        const std::size_t columns = std::min(a.size(), b.size());
        // Starting at 1 and looking back avoids subtracting from an unsigned count, which would
        // wrap round when a row is empty.
        for (std::size_t k = 1; k < columns; ++k) {
            // The corners run along one row and back along the other; taking both rows in the same
            // direction would give a crossed figure. The first corner is repeated, so no closing
            // point is added later.
            const CPoint3D cell[5] = { a[k - 1], a[k], b[k], b[k - 1], a[k - 1] };
            IgesRecord record = MakeIgesCopious(entity, cell, 5);
            // The cells take layer and colour from the first profile row, and keep the grid's own
            // only when that row is gone. The list cannot be empty here, as a cell needs two rows.
            if (CEntity* first = m_document->GetEntity(grid->GetProfileIDs().front())) {
                record.level = first->GetLayer();
                record.color = NearestStandardColorIndex(first->GetColor());
            }
            records.push_back(std::move(record));
        }
    }
}

// Appends whatever records the entity turns into, from none to many. A type not listed in the
// switch adds nothing and reports no error.
void CKdExport::GatherIgesEntity(CEntity* entity, std::vector<IgesRecord>& records)
{
    const int type = entity->GetTypeCode();
    if (type > kGroupedTypeOffset)
        return;
    // A grid's rows are written with the grid, as its cells.
    if (dynamic_cast<C3DGridEntity*>(m_document->GetEntity(entity->GetOwnerID())))
        return;
    int count = entity->GetPointCount();
    // The buffer has at least five places, so its size says nothing about the entity; count tells
    // how many points are real. The curve generators below take both and leave the generated
    // points and their number in them.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(count, 4)) + 1);
    if (count > 0)
        entity->GetPoints(points.data(), count, 0);
    switch (type) {
    case kLineType:
        GatherIgesPolyline(entity, points.data(), count, records);
        return;
    case kEllipseType:
    case kBackArcType:
    case kEllipseArcType:
        if (GenerateEllipsePoints(type, points, &count, 18))
            GatherIgesPolyline(entity, points.data(), count, records);
        return;
    case kCurveType:
        GenerateCurvePoints(points, &count, nullptr, 200);
        GatherIgesPolyline(entity, points.data(), count, records);
        return;
    case kBezierType:
        if (GenerateBezierPoints(kNoView, points, &count))
            GatherIgesPolyline(entity, points.data(), count, records);
        return;
    case kBezierCurveType:
    case kNewBezierType:
        if (GenerateBezierCurvePoints(kNoView, points, &count,
                type == kBezierCurveType ? kSmoothBezierChain : kPiecewiseBezier))
            GatherIgesPolyline(entity, points.data(), count, records);
        return;
    case kTextType:
    case kAttributeType: {
        CString text;
        m_document->GetEntityText(text, entity->GetID());
        GatherIgesText(entity, points.data(), count, text, records);
        return;
    }
    case kTextArtType: {
        // Text Art goes as a note along its base line.
        CString text;
        m_document->GetEntityText(text, entity->GetID());
        if (TextArtFrame(*entity, points))
            GatherIgesText(entity, points.data(), 3, text, records);
        return;
    }
    case kCircleArcType: {
        if (count < 2)
            return;
        const CPoint3D centre = points[0];
        const CPoint3D start = points[1];
        // A circle of two points ends where it starts; an end point off the
        // circle is put onto it, since a reader takes start and end at one
        // radius.
        CPoint3D end = count > 2 ? points[2] : start;
        const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
        const double reach = std::hypot(end.x - centre.x, end.y - centre.y);
        // The tolerance grows with the radius but never drops below 1e-9, and the test on reach
        // keeps the division from zero. With centre 0,0, start 5,0 and end 0,10 the radius is 5
        // and the reach 10, so the end moves to 0,5.
        if (count > 2 && reach > 0.0 && std::fabs(reach - radius) > 1e-9 * std::max(radius, 1.0)) {
            end.x = centre.x + (end.x - centre.x) * radius / reach;
            end.y = centre.y + (end.y - centre.y) * radius / reach;
        }
        IgesRecord record;
        record.type = 100;
        record.level = entity->GetLayer();
        record.color = NearestStandardColorIndex(entity->GetColor());
        ParameterLines lines;
        lines.Group({ "100,", "0.0,", Real(centre.x / m_drawingUnit, ','),
            Real(centre.y / m_drawingUnit, ','), Real(start.x / m_drawingUnit, ','),
            Real(start.y / m_drawingUnit, ',') });
        lines.Break();
        lines.Group({ Real(end.x / m_drawingUnit, ','), Real(end.y / m_drawingUnit, ','), "0;" });
        record.lines = lines.Take();
        records.push_back(std::move(record));
        return;
    }
    case kPlaneType:
        if (count > 0)
            records.push_back(MakeIgesCopious(entity, points.data(), count));
        return;
    case kGridType:
        GatherIgesMesh(entity, records);
        return;
    default:
        return;
    }
}

// Returns 0 at once without a document or a path. The path is kept in m_path because the Start and
// Global sections both quote it.
int CKdExport::WriteIgesFile(const char* path)
{
    if (!m_document || !path || !*path)
        return 0;
    m_path = path;
    m_document->SetCommandFilePath(path);

    const bool shown = CanShowProgress() && m_progress->Create();
    if (shown) {
        m_progress->SetWindowText(LoadStringOr(kIgesCaptionString, "Tessaly IGES Export"));
        m_progress->SetDlgItemText(
            6442, LoadStringOr(kIgesExportingString, "Exporting current drawing as:"));
        m_progress->SetDlgItemText(6443, path);
        m_progress->SetDlgItemText(6444, "");
        m_progress->SetDlgItemText(6445, "");
        m_progress->SetDlgItemText(6446, "");
        m_progress->SetPercent(0, 100, 0, 100);
        m_pump = std::make_unique<CJobPump>(m_progress.get());
    }

    // The callback returns false as soon as a line cannot be written or the pump asks to stop, and
    // the later sections are then skipped.
    return WriteWholeFile(path, [this, shown] {
        int startLines = 0;
        int globalLines = 0;
        m_igesSequence = 0;
        bool ok = WriteIgesStartAndGlobal(&startLines, &globalLines);
        std::vector<IgesRecord> records;
        long directoryLines = 0;
        if (ok) {
            if (shown)
                m_progress->SetDlgItemText(6444, LoadStringOr(kIgesPass1String, "Pass 1"));
            ExplodeForExport(true);
            // The parameter line at which the next record will start, counted from 1. Records of
            // 1, 5 and 3 lines get the pointers 1, 2 and 7.
            long pointer = 1;
            // The limit is read again on each turn, so entities added to the document while the
            // pump runs are still visited.
            for (int id = 0; ok && id < m_document->GetNextEntityID(); ++id) {
                if (!Pump()) {
                    ok = false;
                    break;
                }
                CEntity* entity = m_document->GetEntity(id);
                // Marks where this entity's records begin, so that the loop below writes directory
                // entries for the new ones only.
                const std::size_t first = records.size();
                // Erased entities and the copies the undo journal keeps are not
                // part of the drawing the user sees.
                if (entity && entity->GetID() == id && !entity->IsErased())
                    GatherIgesEntity(entity, records);
                for (std::size_t r = first; ok && r < records.size(); ++r) {
                    const IgesRecord& record = records[r];
                    const long count = long(record.lines.size());
                    std::string line1
                        = Printf("%8ld%8ld%8ld%8ld%8ld", record.type, pointer, 1, 1, record.level);
                    // Five fields of eight columns are padded to 64, leaving three blank fields;
                    // the eight status columns then bring the data to 72, ahead of the letter D.
                    ok = WriteIgesLine(
                        Padded(line1, 64) + "000000  D" + Printf("%7ld", m_igesSequence + 1));
                    std::string line2
                        = Printf("%8ld%8ld%8ld%8ld", record.type, 0, record.color, count);
                    if (record.form != 0)
                        line2 += Printf("%8ld", record.form);
                    // The second line is tried only after the first went out. Entries are always a
                    // pair of lines, which is what the entry numbers of pass 2 rest on.
                    ok = ok
                        && WriteIgesLine(
                            Padded(line2, kDataColumns) + Printf("D%7ld", m_igesSequence + 1));
                    pointer += count;
                }
                if (shown)
                    m_progress->SetPercent(id + 1, m_document->GetNextEntityID(), 100, 0);
            }
            directoryLines = m_igesSequence;
        }
        if (ok) {
            if (shown) {
                m_progress->SetDlgItemText(6444, LoadStringOr(kIgesPass2String, "Pass 2"));
                m_progress->SetPercent(0, 100, 0, 100);
            }
            m_igesSequence = 0;
            for (std::size_t r = 0; ok && r < records.size(); ++r) {
                if (!Pump()) {
                    ok = false;
                    break;
                }
                // Each entry takes two directory lines and is known by its first, so records 0, 1
                // and 2 are entries 1, 3 and 5. Records must therefore stay in the order in which
                // pass 1 wrote them.
                const long entry = long(2 * r + 1);
                for (const auto& line : records[r].lines) {
                    ok = WriteIgesLine(Padded(line, kParameterColumns)
                        + Printf("%8ldP%7ld", entry, m_igesSequence + 1));
                    if (!ok)
                        break;
                }
                if (shown)
                    m_progress->SetPercent(long(r + 1), long(records.size()), 100, 0);
            }
        }
        if (ok) {
            // Read before the last line is written, since that call raises the counter too.
            const long parameterLines = m_igesSequence;
            // Four counts of eight columns each, padded to 72. A drawing with nothing to export
            // still gets this line, with 0 for the directory and parameter sections.
            ok = WriteIgesLine(Padded(Printf("S%7ldG%7ldD%7ldP%7ld", startLines, globalLines,
                                          directoryLines, parameterLines),
                                   kDataColumns)
                + "T      1");
        }
        return ok;
    });
}
