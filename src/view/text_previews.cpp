/*
 * Draws the frame of a text not yet placed, by handing the collected points to a temporary
 * CKdText. For Bearing, the direction of two points first becomes the application's text angle,
 * which a scope guard restores on return. The caller's vector serves as working space: its first
 * point may be replaced and its length may grow.
 */
#include "view/text_previews.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/vector_math.h"
#include "platform/types.h"
#include "text/kd_text.h"

#include <algorithm>

namespace {

constexpr WORD kBearing = 10086;
// The frame routine writes the four corners and closes them.
constexpr std::size_t kFramePoints = 5;

// The text angle a preview turns for a moment, put back on every way out.
class TextAngleKeeper {
public:
    TextAngleKeeper()
        : m_angle(GetAppContext().GetTextAngle())
    {
    }
    ~TextAngleKeeper() { GetAppContext().SetTextAngle(m_angle); }
    TextAngleKeeper(const TextAngleKeeper&) = delete;
    TextAngleKeeper& operator=(const TextAngleKeeper&) = delete;

private:
    double m_angle;
};

} // namespace

void PreviewTextCommand(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, const std::string& text)
{
    CKrdDoc* document = ViewPortOf(view).GetDocument();
    if (!dc || !document || text.empty() || count < 1 || count > int(points.size()))
        return;
    CAppContext& app = GetAppContext();
    const TextAngleKeeper keeper;
    if (document->GetCurrentCommand() == kBearing) {
        if (count < 3)
            return;
        const bool reversed = app.GetBearingReverseText() != 0;
        const CPoint3D& from = reversed ? points[1] : points[0];
        const CPoint3D& to = reversed ? points[0] : points[1];
        double direction = 0.0;
        VectorAngle(to.x - from.x, to.y - from.y, &direction);
        app.SetTextAngle(direction * 180.0 / 3.1415926535898);
        // `from` and `to` refer into `points`, so the first slot may be overwritten only once the
        // direction is known.
        points[0] = points[2];
        count = 1;
    }
    count = std::min(count, 2);
    // Two collected points grow to five slots, while a longer vector keeps its length.
    points.resize(std::max(points.size(), kFramePoints));
    CKdText engine(document, view, text.c_str(), document->GetNextEntityID(), nullptr, 0, 0);
    engine.DrawTextFrame(dc, points.data(), &count);
}
