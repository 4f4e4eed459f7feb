// The zoom box's choices and typed zooms applied to a view.
#include "view/zoom_combo.h"

#include "context/frame_context.h"
#include "ui/framework/edit_value.h"
#include "view/krd_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned short kZoomPrevious = 10081;
constexpr unsigned short kFitToWindow = 10063;
constexpr unsigned short kFitPaper = 10089;
// The zoom a view can show.
constexpr double kLeastZoom = kLeastZoomPercent / 100.0;
constexpr double kMostZoom = kMostZoomPercent / 100.0;
// In the order of the box's entries from index 3 on. These eight and the three commands make up
// kZoomComboEntries, so the list and this table must change together.
constexpr double kFactors[] = { 5.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.2, 0.1 };

// The view at `zoom`, the world point under its window's centre kept there.
void ZoomAboutCentre(CKrdView& view, double zoom)
{
    const CRect client = view.GetClientRect();
    const CPoint centre((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    const CPoint3D before = view.ClientToWorld(centre);
    view.SetZoomFactor(std::clamp(zoom, kLeastZoom, kMostZoom));
    // Without this update `after` would be measured with the old zoom and the shift would come out
    // as nothing.
    view.UpdateViewTransform();
    const CPoint3D after = view.ClientToWorld(centre);
    CPoint3D target;
    view.GetViewTarget(&target);
    // If the centre showed x = 100 before and shows 60 now, the target moves by 40 to bring 100
    // back under it.
    target.x += before.x - after.x;
    target.y += before.y - after.y;
    view.SetViewTarget(target);
    view.UpdateViewTransform();
    view.UpdateGroupTransforms();
    view.RegenerateView();
}

void Done(CKrdView& view)
{
    view.TakeFocus();
    view.UpdateRulers();
}

} // namespace

void ApplyZoomComboChoice(CKrdView& view, int index)
{
    if (index < 0 || index >= kZoomComboEntries)
        return;
    // The view is saved before it changes; "Last" goes back and so saves nothing.
    if (index != 0)
        view.SaveViewState(0);
    if (index <= 2) {
        const unsigned short command = index == 0 ? kZoomPrevious
            : index == 1                          ? kFitToWindow
                                                  : kFitPaper;
        // "Last" only zooms back when there is a zoom to go back to.
        if (index != 0 || view.GetZoomHistoryCount() > 1) {
            GetFrameContext().PostCommand(command, 0);
            view.UpdateRulers();
        }
        view.TakeFocus();
        return;
    }
    // Index 3 is the factor 5.0 and index 10 is 0.1.
    ZoomAboutCentre(view, kFactors[index - 3]);
    Done(view);
}

double ApplyTypedZoom(CKrdView& view, const char* text, bool* read)
{
    // Zero-filled and given at most 80 characters, so it stays terminated. A null text reads as an
    // empty one.
    char buffer[81] {};
    if (text)
        std::strncpy(buffer, text, sizeof buffer - 1);
    // Refused text gives 100%.
    double percent = 100.0;
    const int accepted = ReadEditValue(
        nullptr, 0.0, 1000000.0, &percent, 100.0, kNoWrap, 1.0, 3, kEditPlainNumber, buffer);
    if (read)
        *read = accepted != 0;
    view.SaveViewState(0);
    // The view changes even when the text was refused. A typed 2000 asks for 20.0 and is held to
    // 12.0, so the result comes from the view and not from the text.
    ZoomAboutCentre(view, percent * 0.01);
    Done(view);
    return view.GetZoomFactor();
}

std::string ZoomComboText(double zoom)
{
    // A factor of 0.703 gives 703 tenths and "70.3%"; 1.0 gives 1000 and "100%", without a
    // decimal.
    const double tenths = std::round(zoom * 1000.0);
    if (!std::isfinite(tenths) || std::fabs(tenths) > 1e9)
        return "100%";
    const long long whole = static_cast<long long>(tenths);
    std::string text = std::to_string(whole / 10);
    if (whole % 10 != 0)
        text += "." + std::to_string(std::llabs(whole % 10));
    return text + "%";
}
