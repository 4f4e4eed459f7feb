/*
 * Passes the drawing, previewing, outlining, exploding and rebuilding of dimensions on to
 * functions that another layer installs. Three file-wide pointers hold the installed tables and
 * start null; each forwarding call tests its table and the function in it first, so a call made
 * before installation does nothing or returns 0. Stored dimensions are matched by type code and
 * command previews by command id, and each row also gives the fewest points that kind accepts. The
 * tables are kept by pointer, not copied, so an installed one must outlive its use here.
 */
#include "render/dimension_previews.h"

#include "context/app_context.h"

#include <optional>
#include <utility>

namespace {

const DimensionDrawers* g_drawers = nullptr;
const DimensionOutliners* g_outliners = nullptr;
const DimensionRegenerator* g_regenerator = nullptr;

struct StoredKind {
    int typeCode;
    DimensionDrawKind kind;
    int fewest;
};

// The point minimums serve DrawDimension directly and DimensionOutline through
// DimensionMinimumPoints, so a changed number moves both thresholds.
constexpr StoredKind kStoredKinds[] = {
    { 74, DimensionDrawKind::Angular, 9 },
    { 75, DimensionDrawKind::Linear, 12 },
    { 76, DimensionDrawKind::DiameterRadius, 12 },
    { 77, DimensionDrawKind::ArcLength, 11 },
    { 78, DimensionDrawKind::RadiusProgressive, 7 },
    { 79, DimensionDrawKind::Progressive, 9 },
    { 80, DimensionDrawKind::Chamfer, 6 },
    { 81, DimensionDrawKind::Coordinate, 6 },
};

struct PreviewRow {
    int command;
    int fewest;
    DimensionPreviewKind kind;
};

constexpr int kLinear = 10120;
constexpr int kDistanceOnly = 10316;

// For kLinear and kDistanceOnly the kind given here is never drawn as it stands: PreviewDimension
// replaces it with the one for the current sub-mode.
constexpr PreviewRow kPreviewRows[] = {
    { 10014, 2, DimensionPreviewKind::Balloon },
    { 10015, 2, DimensionPreviewKind::Pullout },
    { 10069, 3, DimensionPreviewKind::Extended },
    { kLinear, 2, DimensionPreviewKind::LinearMode10317 },
    { 10121, 3, DimensionPreviewKind::Angular },
    { 10161, 2, DimensionPreviewKind::Progressive },
    { 10162, 2, DimensionPreviewKind::RadiusProgressive },
    { 10172, 2, DimensionPreviewKind::ArcLength },
    { 10178, 2, DimensionPreviewKind::Chamfer },
    { 10179, 2, DimensionPreviewKind::Diameter },
    { 10180, 2, DimensionPreviewKind::Radius },
    { 10181, 3, DimensionPreviewKind::Coordinates },
    { kDistanceOnly, 2, DimensionPreviewKind::LinearMode10317 },
    { 10590, 3, DimensionPreviewKind::Baseline },
};

// An unknown sub-mode gives an empty result instead of a fallback kind, which PreviewDimension
// takes as a reason to draw nothing.
std::optional<DimensionPreviewKind> LinearKind(int subMode)
{
    switch (subMode) {
    case 10317:
        return DimensionPreviewKind::LinearMode10317;
    case 10326:
        return DimensionPreviewKind::LinearMode10326;
    case 10327:
        return DimensionPreviewKind::LinearMode10327;
    case 10589:
        return DimensionPreviewKind::LinearMode10589;
    default:
        return std::nullopt;
    }
}

} // namespace

const DimensionDrawers* SetDimensionDrawers(const DimensionDrawers* drawers)
{
    return std::exchange(g_drawers, drawers);
}

int DimensionMinimumPoints(int typeCode)
{
    for (const StoredKind& row : kStoredKinds)
        if (row.typeCode == typeCode)
            return row.fewest;
    return 0;
}

void DrawDimension(CDC* dc, CViewPort* view, CPoint3D* points, int count, const char* style,
    CEntity* entity, int typeCode)
{
    if (!dc || !points || !g_drawers || !g_drawers->draw)
        return;
    for (const StoredKind& row : kStoredKinds)
        if (row.typeCode == typeCode) {
            // Type 75 with 11 points stops here, since its row asks for 12. A null style reaches
            // the drawer as an empty string.
            if (count >= row.fewest)
                g_drawers->draw(row.kind, dc, view, points, count, style ? style : "", entity);
            return;
        }
}

void PreviewDimension(CDC* dc, CViewPort* view, int command, CPoint3D* points, int count)
{
    // Bits above the low 16 would defeat the table match: 0x12788 becomes 0x2788, which is 10120.
    command &= 0xFFFF;
    for (const PreviewRow& row : kPreviewRows) {
        if (row.command != command)
            continue;
        if (count < row.fewest || !dc || !points || !g_drawers || !g_drawers->preview)
            return;
        DimensionPreviewKind kind = row.kind;
        // The sub-mode is read afresh on each call, so a change of direction shows in the next
        // preview.
        if (command == kLinear || command == kDistanceOnly) {
            const std::optional<DimensionPreviewKind> linear
                = LinearKind(GetAppContext().GetDimDirectionMode());
            if (!linear)
                return;
            kind = *linear;
        }
        g_drawers->preview(kind, dc, view, points, count);
        return;
    }
}

const DimensionOutliners* SetDimensionOutliners(const DimensionOutliners* outliners)
{
    return std::exchange(g_outliners, outliners);
}

void DimensionOutline(CKrdDoc* doc, CViewPort* view, int typeCode, const char* style,
    std::vector<CPoint3D>& points, int* count)
{
    // An unlisted code yields 0, which no count from 0 up falls below, hence the separate test for
    // it.
    const int fewest = DimensionMinimumPoints(typeCode);
    if (!g_outliners || !g_outliners->outline || fewest == 0 || !count || *count < fewest
        || int(points.size()) < *count)
        return;
    g_outliners->outline(doc, view, typeCode, style ? style : "", points, count);
}

int ExplodeDimension(CKrdDoc* doc, CViewPort* view, CEntity* entity)
{
    if (!g_outliners || !g_outliners->explode || !doc || !entity)
        return 0;
    return g_outliners->explode(doc, view, entity);
}

const DimensionRegenerator* SetDimensionRegenerator(const DimensionRegenerator* regenerator)
{
    return std::exchange(g_regenerator, regenerator);
}

int DrawDimensionWithEngine(CDC* dc, CViewPort* view, const char* style, CEntity* entity,
    std::vector<CPoint3D>& points, int* count, const CPoint3D& from, const CPoint3D& to, int draw,
    std::string* styleOut)
{
    // No type code or minimum is checked here, and even a count of 0 passes: refusing those is
    // left to the installed function, which must also accept a null styleOut.
    if (!g_regenerator || !g_regenerator->regenerate || !entity || !count || *count < 0
        || int(points.size()) < *count)
        return 0;
    return g_regenerator->regenerate(
        dc, view, style ? style : "", entity, points, count, from, to, draw, styleOut);
}
