// CKrdCmdSave: the connector, the dimension object and the point mark.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/connector.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

#include <climits>

namespace {

// The route may take all but the two arrowhead points the document appends.
constexpr int kRouteRoom = 5000;
constexpr double kConnectorHeadSize = 1.0;
constexpr double kDimensionHeadSize = 0.15;
constexpr int kFilledHead = 4;

const ConnectorBuilders* g_builders = nullptr;

// The arrowhead kind and size the document's adders read, set for one call
// and put back exactly as they were.
class ArrowheadOverride {
public:
    explicit ArrowheadOverride(double size)
        : m_app(GetAppContext())
        , m_kind(m_app.GetArrowHeadType())
        , m_size(m_app.GetArrowHeadSize())
    {
        m_app.SetArrowSize(size);
        m_app.SetArrowType(kFilledHead);
    }
    ~ArrowheadOverride()
    {
        m_app.SetArrowSize(m_size);
        m_app.SetArrowType(m_kind);
    }
    ArrowheadOverride(const ArrowheadOverride&) = delete;
    ArrowheadOverride& operator=(const ArrowheadOverride&) = delete;

private:
    CAppContext& m_app;
    int m_kind;
    double m_size;
};

// The document's connector (type 9) or dimension object (type 10): the
// route and two more points the caller leaves room for, the last point again
// and one offset in x by the arrowhead size at the text size. Red, the
// current line settings, arrowhead kind and layer, in the root group. The
// item, or null for no route or an id already taken.
template <class Item> Item* AddRoutedItem(CKrdDoc& document, int type, CPoint3D* points, int count)
{
    if (!points || count < 1 || count + 2 > SHRT_MAX)
        return nullptr;
    const CAppContext& app = GetAppContext();
    const double headSize = app.GetArrowHeadSize() * app.GetTextSize();
    points[count] = points[count - 1];
    points[count + 1] = points[count - 1];
    points[count + 1].x += headSize;
    auto item = std::make_unique<Item>(&document);
    item->SetTypeCode(BYTE(type));
    item->SetColor(RGB(255, 0, 0));
    item->SetLineThickness(app.GetLineThickness());
    item->SetLineScale(app.GetLineScale());
    item->SetArrowheads(kNoArrowhead, short(app.GetArrowHeadType()));
    item->SetArrowheadSize(headSize);
    item->SetGroupKey(0);
    const BYTE layer = BYTE(document.GetCurrentLayer());
    item->SetLayer(layer);
    item->ReplacePoints(points, count + 2);
    item->SetPointCount(short(count + 2));
    // The item answers to its id as every entered entity does: the new
    // entities' walk (selection, repaint, undo journal) goes by it.
    const int id = document.GetNextEntityID();
    item->SetID(id);
    if (!document.RegisterEntity(id, item.get()))
        return nullptr;
    CGroup* root = document.GetRootGroup();
    root->AddMember(id);
    item->SetOwnerID(root->GetID());
    Item* created = item.release();
    created->RecalcExtents(1, 0);
    if (!(document.GetLayerFlags(layer) & 1)) {
        document.SetLayerFlags(layer, BYTE(document.GetLayerFlags(layer) | 1));
        GetFrameContext().InvalidateLayerList();
    }
    document.SetModifiedFlag();
    return created;
}

} // namespace

void SetConnectorBuilders(const ConnectorBuilders* builders)
{
    g_builders = builders;
}

int CKrdCmdSave::SaveConnector(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || count < 2 || count > int(points.size()) || !g_builders
        || !g_builders->connector)
        return 0;
    const CPoint3D first = points[0], last = points[std::size_t(count - 1)];
    const ArrowheadOverride heads(kConnectorHeadSize);
    const std::unique_ptr<CConnector> connector = g_builders->connector(m_view, first, last);
    if (!connector)
        return 0;
    std::vector<CPoint3D> route(kRouteRoom);
    const int n = connector->RoutePath(route.data());
    if (n < 1 || n > kRouteRoom - 2)
        return 0;
    CConnector* stored = AddRoutedItem<CConnector>(*m_document, kConnectorType, route.data(), n);
    if (!stored)
        return 0;
    // It stays attached to the objects its ends were snapped to.
    stored->AttachEnds(*connector);
    return 1;
}

int CKrdCmdSave::SaveDimensionObject(std::vector<CPoint3D>& points, int count)
{
    if (!m_document || count < 2 || count > int(points.size()) || !g_builders
        || !g_builders->dimension)
        return 0;
    const ArrowheadOverride heads(kDimensionHeadSize);
    const std::unique_ptr<CDimension> dimension
        = g_builders->dimension(m_view, points[0], points[std::size_t(count - 1)]);
    if (!dimension)
        return 0;
    CPoint3D ends[4] = { dimension->m_ptStart, dimension->m_ptEnd };
    return AddRoutedItem<CDimension>(*m_document, kDimensionType, ends, 2) ? 1 : 0;
}

int CKrdCmdSave::SavePointMark(CPoint3D point)
{
    if (!m_document)
        return 0;
    const CAppContext& app = GetAppContext();
    point.z = 0.0;
    CPoint3D mark[3] = { point, point, point };
    mark[2].y += app.GetPointMarkSize();
    const int result = m_document->AddEntity(kPointMarkType, mark, 3, "");
    if (result)
        m_document->SetEntityLineType(
            m_document->GetNextEntityID() - 1, static_cast<signed char>(app.GetPointMarkType()));
    return result;
}
