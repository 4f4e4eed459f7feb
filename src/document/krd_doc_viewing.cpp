// The view-parameter text of the VIEWING stream: how the drawing's windows
// were arranged, written at save and applied again at open.
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/frame_context.h"
#include "geometry/number_lists.h"
#include "geometry/view_port.h"
#include "platform/archive.h"
#include "platform/resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLineSize = 260;
constexpr int kMaxRowNumbers = 10;
constexpr int kTileSlots = 6;
constexpr int kTiledLayout = 7;
constexpr int kFrameMargin = 100;
constexpr char kTiledMarker[] = "KordalyneTile";

CString ProductName()
{
    CString name;
    if (!LoadString(100, name) || name.IsEmpty())
        name = "Tessaly";
    return name;
}

// One line of the text; snprintf cuts a line that would not fit.
class LineWriter {
public:
    explicit LineWriter(CArchive& ar)
        : m_ar(ar)
    {
    }
    template <class... Args> void operator()(const char* format, Args... args)
    {
        char line[kLineSize];
        std::snprintf(line, sizeof line, format, args...);
        m_ar.WriteString(line);
        m_ar.WriteString("\n");
    }

private:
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
        if (row.count >= 4) {
            state.hasZoom = true;
            state.zoom = row[1];
        }
        break;
    case 10006:
        if (row.count >= 4) {
            state.hasTarget = true;
            state.target = CPoint3D(row[1] + origin.x, row[2] + origin.y, row[3]);
        }
        break;
    case 10007:
        if (row.count >= 4) {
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
        if (row.count >= 3) {
            state.hasDeviceCenter = true;
            state.deviceCenterX = row[1];
            state.deviceCenterY = row[2];
        }
        break;
    case 10019:
        if (row.count >= 3)
            doc.SetPageSize(row[1], row[2]);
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
    if (row.tag == 10011 && row.count >= 5) {
        state.hasZoom = true;
        state.zoom = row[2];
    } else if (row.tag == 10013 && row.count >= 5) {
        state.hasTarget = true;
        state.target = CPoint3D(row[2] + origin.x, row[3] + origin.y, 0.0);
    } else if (row.tag == 10014 && row.count >= 5) {
        state.hasEye = true;
        state.eye = CPoint3D(row[2], row[3], row[4]);
    } else if (row.tag == 10016) {
        state.hasScrollBars = true;
        state.scrollBars = row[2] != 0.0 ? 1 : 0;
    }
}

} // namespace

int CKrdDoc::WriteViewParameters(CArchive& ar, const char* drawingName)
{
    const char* name = drawingName ? drawingName : "";
    LineWriter write(ar);
    write("[%s 2-D] View Parameters. Drawing: [%s]", ProductName().GetString(), name);
    if (IsAutoTiled())
        write("AutoTile = %d", GetAutoTile());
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
        char section[kLineSize];
        std::snprintf(section, sizeof section, "View%1d=[%s:%d]", k, name, k);
        write("%s", section);
        write("%d %d %d %d %d %d %d", 10001, view == active ? 1 : 0, s.showState, s.frame.left,
            s.frame.top, s.frame.right, s.frame.bottom);
        write("%d %d %d %d %d", 10002, s.totalSize.cx, s.totalSize.cy, s.scrollPosition.x,
            s.scrollPosition.y);
        write("%d %d", 10003, 1);
        write("%d %d %d", 10010, t, 1);
        write("%d %g 1.25 0.8", 10004, s.zoom);
        write("%d %d %g 1.25 0.8", 10011, t, s.zoom);
        write("%d %g %g %g %g", 10005, unit * 1000, 0.0, 0.0, 0.0);
        write("%d %d %g %g %g %g", 10012, t, unit * 1000, 0.0, 0.0, 0.0);
        write("%d %g %g %g", 10006, tx, ty, s.target.z);
        write("%d %d %g %g 0", 10013, t, tx, ty);
        write("%d %g %g %g", 10007, s.eye.x, s.eye.y, s.eye.z);
        write("%d %d %g %g %g", 10014, t, s.eye.x, s.eye.y, s.eye.z);
        write("%d %g %g", 10018, s.deviceCenterX, s.deviceCenterY);
        write("%d %g %g", 10019, GetPageWidth(), GetPageHeight());
        write("%d %g %g", 10008, unit * 1e10, unit);
        write("%d %d %g %g", 10015, t, unit * 1e10, unit);
        write("%d %d", 10009, s.scrollBars);
        write("%d %d %d", 10016, t, s.scrollBars);
    }
    return 1;
}

CViewPort* CKrdDoc::ReadViewParameters(CArchive& ar)
{
    CViewPort* const initial = GetActiveView();
    if (m_createdNew || !initial)
        return nullptr;
    CViewPort* result = initial;
    CString line;
    if (ar.ReadString(line) && line.Find(ProductName()) >= 0 && ar.ReadString(line)) {
        if (line.Find(kTiledMarker) >= 0) {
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
            for (int section = 0; more; ++section) {
                CViewState state;
                bool frameSeen = false;
                while ((more = ar.ReadString(line)) && !IsSectionLine(line)) {
                    const Row row = ParseRow(line);
                    // A new frame's view exists only after its 10001 row.
                    if (section > 0 && !frameSeen && row.tag != 10001)
                        continue;
                    frameSeen = frameSeen || (row.tag == 10001 && row.count >= 7);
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
