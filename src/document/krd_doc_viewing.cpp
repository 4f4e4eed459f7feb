// The view-parameter text of the VIEWING stream: how the drawing's windows
// were arranged, written at save and applied again at open.
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/number_lists.h"
#include "geometry/view_tiling.h"
#include "platform/archive.h"
#include "platform/resources.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLineSize = 260;
constexpr int kMaxRowNumbers = 10;
constexpr int kTileSlots = 6;
constexpr int kMostViewSections = 16;
constexpr int kTiledLayout = 7;
constexpr int kFrameMargin = 100;
constexpr char kTiledMarker[] = "KordalyneTile";
// The page sides the page set-up accepts. A file's page outside them is
// brought to the nearest; one that is no number keeps the page as it was.
constexpr double kLeastPageSide = 0.1;
constexpr double kMostPageSide = 1e10;

CString ProductName()
{
    CString name;
    if (!LoadString(100, name) || name.IsEmpty())
        name = "Tessaly";
    return name;
}

// One number of a row: whole numbers as they are, others in the "%g" form
// with as many digits as it takes to read the same double back (a view
// reopened a ten-thousandth of a pixel off rounds some points the other way),
// in the C locale. A decimal comma would split the number in two for the
// reader, which takes commas between numbers.
void AppendNumber(std::string& line, int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

void AppendNumber(std::string& line, double value)
{
    char buffer[32];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    line.append(buffer, result.ptr);
}

// The lines of the text: a line of words (snprintf cuts one that would not
// fit), or a row of numbers separated by blanks.
class LineWriter {
public:
    explicit LineWriter(CArchive& ar)
        : m_ar(ar)
    {
    }
    template <class... Args> void Text(const char* format, Args... args)
    {
        char line[kLineSize];
        std::snprintf(line, sizeof line, format, args...);
        Write(line);
    }
    template <class... Numbers> void operator()(int tag, Numbers... numbers)
    {
        std::string line;
        AppendNumber(line, tag);
        ((line += ' ', AppendNumber(line, numbers)), ...);
        Write(line.c_str());
    }

private:
    void Write(const char* line)
    {
        m_ar.WriteString(line);
        m_ar.WriteString("\n");
    }

    CArchive& m_ar;
};

// A row: the tag (the first number truncated) and the numbers.
struct Row {
    int tag = 0;
    int count = 0;
    std::array<double, kMaxRowNumbers> values {};
    double operator[](int i) const { return values[std::size_t(i)]; }
};

Row ParseRow(const CString& line)
{
    Row row;
    row.count = ParseNumberList(line, row.values);
    if (row.count > 0 && std::fabs(row.values[0]) < 1e9)
        row.tag = int(row.values[0]);
    return row;
}

// A row of a damaged file may hold infinity or NaN where a place or zoom
// belongs; such a row is refused and the view keeps what it had.
bool AllFinite(const Row& row, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (!std::isfinite(row[i]))
            return false;
    return true;
}

int ToInt(double value)
{
    return std::fabs(value) < 1e9 ? int(value) : 0;
}

bool IsSectionLine(CString line)
{
    line.MakeUpper();
    return line.Find("VIEW") >= 0;
}

// The rows of one section, read the ordinary way. The target is written
// less the document's origin and gets it back here, so that it comes back
// where it was.
void ApplyViewRow(CKrdDoc& doc, const Row& row, CViewState& state)
{
    const CPoint3D& origin = *doc.GetOriginPoint();
    switch (row.tag) {
    case 10001:
        if (row.count >= 7) {
            const CRect client = GetFrameContext().GetMdiClientRect();
            state.hasFrame = true;
            state.frame.left = std::min(ToInt(row[3]), client.right - kFrameMargin);
            state.frame.top = std::min(ToInt(row[4]), client.bottom - kFrameMargin);
            state.frame.right = ToInt(row[5]);
            state.frame.bottom = ToInt(row[6]);
            state.showState = ToInt(row[2]);
            state.tileIndex = ToInt(row[1]); // the active flag until the section ends
        }
        break;
    case 10002:
        if (row.count >= 5) {
            state.hasScroll = true;
            state.totalSize = CSize(ToInt(row[1]), ToInt(row[2]));
            state.scrollPosition = CPoint(ToInt(row[3]), ToInt(row[4]));
        }
        break;
    case 10004:
        if (row.count >= 4 && AllFinite(row, 1, 1) && row[1] > 0.0) {
            state.hasZoom = true;
            state.zoom = row[1];
        }
        break;
    case 10006:
        if (row.count >= 4 && AllFinite(row, 1, 3)) {
            state.hasTarget = true;
            state.target = CPoint3D(row[1] + origin.x, row[2] + origin.y, row[3]);
        }
        break;
    case 10007:
        if (row.count >= 4 && AllFinite(row, 1, 3)) {
            state.hasEye = true;
            state.eye = CPoint3D(row[1], row[2], row[3]);
        }
        break;
    case 10009:
        if (row.count >= 2 && row[1] == 0.0) {
            state.hasScrollBars = true;
            state.scrollBars = 0;
        }
        break;
    case 10018:
        if (row.count >= 3 && AllFinite(row, 1, 2)) {
            state.hasDeviceCenter = true;
            state.deviceCenterX = row[1];
            state.deviceCenterY = row[2];
        }
        break;
    case 10019:
        if (row.count >= 3 && std::isfinite(row[1]) && std::isfinite(row[2]))
            doc.SetPageSize(std::clamp(row[1], kLeastPageSide, kMostPageSide),
                std::clamp(row[2], kLeastPageSide, kMostPageSide));
        break;
    default:
        break;
    }
}

// The tile-indexed rows; the tile index is the row's second number.
void ApplyTiledViewRow(const CPoint3D& origin, const Row& row, CViewState* tiles)
{
    if (row.count < 3 || !(row[1] >= 0.0 && row[1] < kTileSlots))
        return;
    CViewState& state = tiles[int(row[1])];
    if (row.tag == 10011 && row.count >= 5 && AllFinite(row, 2, 2) && row[2] > 0.0) {
        state.hasZoom = true;
        state.zoom = row[2];
    } else if (row.tag == 10013 && row.count >= 5 && AllFinite(row, 2, 3)) {
        state.hasTarget = true;
        state.target = CPoint3D(row[2] + origin.x, row[3] + origin.y, 0.0);
    } else if (row.tag == 10014 && row.count >= 5 && AllFinite(row, 2, 4)) {
        state.hasEye = true;
        state.eye = CPoint3D(row[2], row[3], row[4]);
    } else if (row.tag == 10016) {
        state.hasScrollBars = true;
        state.scrollBars = row[2] != 0.0 ? 1 : 0;
    }
}

} // namespace

int CKrdDoc::WriteViewParameters(
    CArchive& ar, const char* drawingName, ViewTextPlace place, const char* sectionName)
{
    const char* name = drawingName ? drawingName : "";
    const char* section = sectionName ? sectionName : name;
    LineWriter write(ar);
    write.Text("[%s 2-D] View Parameters. Drawing: [%s]", ProductName().GetString(), name);
    if (IsAutoTiled())
        write.Text("AutoTile = %d", GetAutoTile());
    const double unit = GetDrawingUnit();
    const CPoint3D origin = m_origin;
    CViewPort* active = GetActiveView();
    int k = 0;
    for (CViewPort* view : GetViews()) {
        ++k;
        const CViewState s = ViewPortOf(view).GetViewState();
        const int t = s.tileIndex;
        const double tx = s.target.x - origin.x;
        const double ty = s.target.y - origin.y;
        write.Text("View%1d=[%s:%d]", k, section, k);
        write(10001, view == active ? 1 : 0, s.showState, int(s.frame.left), int(s.frame.top),
            int(s.frame.right), int(s.frame.bottom));
        write(10002, int(s.totalSize.cx), int(s.totalSize.cy), int(s.scrollPosition.x),
            int(s.scrollPosition.y));
        write(10003, 1);
        write(10010, t, 1);
        write(10004, s.zoom, 1.25, 0.8);
        write(10011, t, s.zoom, 1.25, 0.8);
        write(10005, unit * 1000, 0.0, 0.0, 0.0);
        write(10012, t, unit * 1000, 0.0, 0.0, 0.0);
        write(10006, tx, ty, s.target.z);
        write(10013, t, tx, ty, 0);
        write(10007, s.eye.x, s.eye.y, s.eye.z);
        write(10014, t, s.eye.x, s.eye.y, s.eye.z);
        write(10018, s.deviceCenterX, s.deviceCenterY);
        // The page belongs to the drawing, not to the arrangement of its
        // windows: a view file opened on another drawing leaves its page.
        if (place == ViewTextPlace::Stream)
            write(10019, GetPageWidth(), GetPageHeight());
        write(10008, unit * 1e10, unit);
        write(10015, t, unit * 1e10, unit);
        write(10009, s.scrollBars);
        write(10016, t, s.scrollBars);
    }
    return 1;
}

void CKrdDoc::PlaceViewsInTiles(int layout)
{
    CPoint at[kMostTiles];
    int heights[kMostTiles] {}, widths[kMostTiles] {};
    double zooms[kMostTiles] {};
    const int count = ComputeTileLayout(at, heights, widths, zooms, layout);
    CViewPort* const active = GetActiveView();
    std::vector<CViewPort*> order;
    if (active)
        order.push_back(active);
    for (CViewPort* view : GetViews())
        if (view != active)
            order.push_back(view);
    // The active view into the last, main tile; the others fill the tiles
    // from the first on.
    for (std::size_t i = 0; i < order.size() && int(i) < count; ++i) {
        const int tile = i == 0 ? count - 1 : int(i) - 1;
        CViewState state;
        state.hasFrame = true;
        state.frame = CRect(at[tile].x, at[tile].y, widths[tile], heights[tile]);
        state.hasZoom = true;
        state.zoom = zooms[tile];
        state.tileIndex = tile;
        GetFrameContext().PlaceViewInTile(*order[i], state);
    }
}

CViewPort* CKrdDoc::ReadViewParameters(CArchive& ar, ViewTextPlace place)
{
    CViewPort* const initial = GetActiveView();
    if ((place == ViewTextPlace::Stream && m_createdNew) || !initial)
        return nullptr;
    CViewPort* result = initial;
    CString line;
    if (ar.ReadString(line) && line.Find(ProductName()) >= 0 && ar.ReadString(line)) {
        if (line.Find(kTiledMarker) >= 0) {
            // The tiled arrangement first, so that the rows find their
            // views by tile index; a row naming a tile without a view is
            // passed over.
            SetAutoTile(0);
            PlaceViewsInTiles(kTiledLayout);
            SetAutoTile(kTiledLayout);
            std::array<CViewState, kTileSlots> tiles;
            while (ar.ReadString(line)) {
                if (!IsSectionLine(line))
                    ApplyTiledViewRow(m_origin, ParseRow(line), tiles.data());
            }
            for (int t = 0; t < kTileSlots; ++t) {
                tiles[std::size_t(t)].tileIndex = t;
                GetFrameContext().ApplyViewState(*this, -1, tiles[std::size_t(t)]);
            }
        } else {
            bool more = true;
            while (more && !IsSectionLine(line))
                more = ar.ReadString(line);
            bool maximized = false;
            // A drawing's windows are a handful: a text of thousands of
            // sections opens no more than this many.
            for (int section = 0; more && section < kMostViewSections; ++section) {
                CViewState state;
                bool frameSeen = false;
                while ((more = ar.ReadString(line)) && !IsSectionLine(line)) {
                    const Row row = ParseRow(line);
                    // A new frame's view exists only after its 10001 row.
                    if (section > 0 && !frameSeen && row.tag != 10001)
                        continue;
                    frameSeen = frameSeen || (row.tag == 10001 && row.count >= 7);
                    if (row.tag == 10019 && place != ViewTextPlace::Stream)
                        continue;
                    ApplyViewRow(*this, row, state);
                }
                const bool active = state.hasFrame && state.tileIndex != 0;
                state.tileIndex = -1;
                if (state.hasFrame) {
                    if (maximized)
                        state.showState = 1;
                    maximized = maximized || state.showState == 1;
                }
                CViewPort* view = GetFrameContext().ApplyViewState(*this, section, state);
                if (!view && section > 0)
                    return initial;
                if (active && view)
                    result = view;
            }
        }
    }
    m_rootGroup->UpdateTransform(nullptr);
    UpdateViewWindows();
    return result;
}

void CKrdDoc::GetBareFileName(const char* path, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const char* name = path ? path : "";
    if (const char* slash = std::strrchr(name, '\\'))
        name = slash + 1;
    std::snprintf(buffer, std::size_t(size), "%s", name);
    if (name != path) {
        if (char* dot = std::strrchr(buffer, '.'))
            *dot = 'D';
    }
}
