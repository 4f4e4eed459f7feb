// The drawing's automation properties and their write actions.
#include "scripting/automation/doc_properties.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

#include <array>
#include <cmath>

namespace {

// Holds the table through which automation clients read and write the drawing's properties by
// name. Most rows come from one macro: its writer converts the bus value, stores it in the struct
// that P returns, then runs an action on the application settings or the drawing, while its reader
// gives back the stored member. The remaining rows ask the drawing or the main window directly,
// and the object-valued rows have neither reader nor writer. The range check is a separate
// function that no writer calls, so it has to be asked before a put.
CDocAutoProperties& P(CKrdDoc& d)
{
    return d.GetAutoProperties();
}
CAppContext& App()
{
    return GetAppContext();
}
double Unit(CKrdDoc& d)
{
    return d.GetDrawingUnit();
}
template <class T> QVariant Bus(AutoType type, const T& value)
{
    return ToBus(type, value);
}

// A hand-written row gives its tag twice, once as the declared type and once in its reader's Bus
// call, and the two must agree. The macro takes the tag once and uses it for both.
constexpr AutoType S = AutoType::Short;
constexpr AutoType L = AutoType::Long;
constexpr AutoType B = AutoType::Bool;
constexpr AutoType F = AutoType::Float;
constexpr AutoType D = AutoType::Double;
constexpr AutoType O = AutoType::Object;

// The drawing handle coordinate `axis` (0 x, 1 y) of handle `which`.
double& HandleCoordinate(CKrdDoc& d, int which, int axis)
{
    // The result refers into the drawing's own point array, so assigning through it moves the
    // handle itself. `which` is not checked here; the table passes 0 to 2. Any axis other than 0
    // means y.
    CPoint3D& point = d.GetHandlePoints()->points[which];
    return axis == 0 ? point.x : point.y;
}

CWnd* MainWindow()
{
    // There may be no application object, or one without a main window, and both give null, so
    // callers test the result before using it.
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

// A stored member of the drawing: read as stored; written, then its action.
#define STORED(name, type, action)                                                                 \
    DocProperty                                                                                    \
    {                                                                                              \
#name, type, [](CKrdDoc& d) { return Bus(type, P(d).name); },                          \
            [](CKrdDoc& d, const QVariant& v) {                                                \
                auto& member = P(d).name;                                                      \
                member = FromBus<std::remove_reference_t<decltype(member)>>(v);                \
                const auto value = member;                                                     \
                (void)value;                                                                   \
                action;                                                                        \
            }           \
    }

// The handle members: handle coordinate = value x unit.
#define HANDLE(name, which, axis)                                                                  \
    STORED(name, D, HandleCoordinate(d, which, axis) = value * Unit(d))

// A row's position fixes its dispatch id: Layer stands at index 2 and has id 3, so inserting or
// moving a row changes the ids of those after it. The lambdas capture nothing, which is what lets
// them convert to plain function pointers. In the macro rows the member keeps the number the
// client wrote and only the action scales it: with a unit of 25.4, a TextSize of 2 is stored and
// read back as 2 but set as 50.8.
const std::array<DocProperty, 64> kProperties = { {
    { "Application", O, nullptr, nullptr },
    STORED(Color, L, App().SetCurrentColor(COLORREF(value))),
    { "Layer", S, [](CKrdDoc& d) { return Bus(S, d.GetCurrentLayer()); },
        [](CKrdDoc& d, const QVariant& v) {
            // The value is read as a 64-bit number and checked before it is narrowed. 65536 is
            // therefore refused, where a conversion to short first would have turned it into layer
            // 0. A value that cannot be converted reads as 0 and so selects layer 0.
            const long long layer = v.toLongLong();
            // A layer number beyond the drawing's 256 layers is refused.
            if (layer < 0 || layer > 255)
                return;
            d.SetCurrentLayer(int(layer));
            d.UpdateLayerUsage();
        } },
    STORED(LineType, S, App().SetLineType(static_cast<signed char>(value))),
    STORED(LineScale, F, App().SetLineScale(float(value* Unit(d)))),
    STORED(nDimPrecision, S, App().SetDimTextPrecision(value)),
    STORED(MeasureUnit, D, App().SetMeasureUnit(value)),
    STORED(TextSize, D, App().SetTextSize(value* Unit(d))),
    STORED(TextAngle, D, App().SetTextAngle(value)),
    { "GridType", S, [](CKrdDoc& d) { return Bus(S, d.GetGridType()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetGridType(FromBus<short>(v)); } },
    { "ShowGrid", B, [](CKrdDoc& d) { return Bus(B, d.GetShowGrid()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetShowGrid(FromBus<BOOL>(v)); } },
    { "ShowSnapGrid", B, [](CKrdDoc& d) { return Bus(B, d.GetShowSnapGrid()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetShowSnapGrid(FromBus<BOOL>(v)); } },
    STORED(GridSize, D, d.SetGridSpacing(value* Unit(d))),
    STORED(SnapGridSize, D, d.SetSnapGridSpacing(value* Unit(d))),
    { "ShowAttribute", B, [](CKrdDoc& d) { return Bus(B, d.GetShowAttribute()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetShowAttribute(FromBus<BOOL>(v), FALSE); } },
    STORED(SaveParameter, B, App().SetSaveParameter(value)),
    STORED(MathematicalAngle, B, App().SetMathematicalAngle(value)),
    STORED(Sound, S, App().SetSound(value)),
    STORED(LCursorStepSize, D, App().SetLCursorStepSize(value* Unit(d))),
    STORED(SCursorStepSize, D, App().SetSCursorStepSize(value* Unit(d))),
    { "DrawingUnit", D, [](CKrdDoc& d) { return Bus(D, d.GetDrawingUnit()); },
        [](CKrdDoc& d, const QVariant& v) {
            // Every length is divided by the unit: a unit that is not a
            // positive number would spoil every point written later.
            const double unit = v.toDouble();
            // A value that cannot be converted reads as 0 and is refused with the other unusable
            // units. The current unit written again returns early too, which spares the redraw of
            // every view.
            if (!std::isfinite(unit) || unit <= 0.0 || unit == d.GetDrawingUnit())
                return;
            d.SetDrawingUnit(unit);
            // The page is measured in units: every view draws it again, as
            // after the Units command.
            d.SetFullRedraw(1);
            // The new unit is set and the full redraw requested before this loop, so the views
            // draw with the new unit and not the old one.
            for (CViewPort* view : d.GetViews())
                view->RedrawAllAndFeedback();
        } },
    STORED(nPolygonSide, S, App().SetPolygonSides(value)),
    STORED(CursorMoveMode, S, App().SetCursorStepMode(value)),
    STORED(bMirrorText, B, App().mirrorText = value),
    STORED(EnableCrosshair, B, App().SetCrosshair(value)),
    { "FilledWideLine", B, [](CKrdDoc& d) { return Bus(B, d.GetFillWideLine()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetFillWideLine(FromBus<BOOL>(v)); } },
    STORED(PointType, S, App().SetPointMarkType(value)),
    { "SilentMode", B, [](CKrdDoc& d) { return Bus(B, d.GetSilentMode()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetSilentMode(FromBus<BOOL>(v)); } },
    STORED(DimensionType, S, App().SetDimTextFormat(value)),
    STORED(StaticDimension, B, App().SetStaticDimension(value)),
    STORED(PrinterTopMargin, D, App().SetPrinterTopMargin(float(value))),
    STORED(PrinterBottomMargin, D, App().SetPrinterBottomMargin(float(value))),
    STORED(PrinterLeftMargin, D, App().SetPrinterLeftMargin(float(value))),
    STORED(PrinterRightMargin, D, App().SetPrinterRightMargin(float(value))),
    STORED(ScaleMode, S, App().SetScaleMode(value)),
    HANDLE(Handle1X, 0, 0),
    HANDLE(Handle1Y, 0, 1),
    HANDLE(Handle2X, 1, 0),
    HANDLE(Handle2Y, 1, 1),
    HANDLE(Handle3X, 2, 0),
    HANDLE(Handle3Y, 2, 1),
    STORED(BrushColor, L, App().SetCurrentFillColor(COLORREF(value))),
    STORED(RubberbandColor, L, App().SetRubberColor(COLORREF(value))),
    STORED(GridColor, L, App().SetGridColor(COLORREF(value))),
    STORED(PointColor, L, App().SetPointColor(COLORREF(value))),
    STORED(BackgroundColor, L, App().SetPaperColor(COLORREF(value))),
    STORED(HiliteColor, L, App().SetSelectionColor(COLORREF(value))),
    STORED(DimensionColor, L, d.SetDimensionColor(COLORREF(value))),
    STORED(HandleColor, L, App().SetSelectPointColor(COLORREF(value))),
    STORED(CursorColor, L, App().SetCursorColor(COLORREF(value))),
    STORED(DimensionLayer, S, d.SetDimensionLayer(BYTE(value & 0xFF))),
    STORED(AngDimPrecision, S, App().SetDimATextPrecision(value)),
    STORED(DimensionTextSize, D, App().SetDimTextSize(value)),
    STORED(DimensionOvershoot, D, App().SetDimExtOvershoot(value)),
    STORED(DimensionGap, D, App().SetDimExtGap(value)),
    STORED(ArrowSize, D, App().SetArrowSize(value)),
    STORED(DimArrowheadType, S, App().SetDimArrowType(value)),
    STORED(DimArrowheadScale, D, App().SetDimArrowSize(value)),
    STORED(LineThickness, F, App().SetLineThickness(float(value* Unit(d)))),
    { "MultipleLayer", B, [](CKrdDoc& d) { return Bus(B, d.GetMultipleLayer()); },
        [](CKrdDoc& d, const QVariant& v) { d.SetMultipleLayer(FromBus<BOOL>(v)); } },
    { "AutoPoint", O, nullptr, nullptr },
    { "AutoValue", O, nullptr, nullptr },
    { "AutoParameter", O, nullptr, nullptr },
    { "Visible", B,
        [](CKrdDoc&) {
            // The state is asked of the window at each read and not kept in a member, so a window
            // hidden by other means reads as hidden. Without a window or its handle the answer is
            // 0.
            CWnd* main = MainWindow();
            return Bus(B, main && main->GetSafeHwnd() && main->IsWindowVisible() ? 1 : 0);
        },
        [](CKrdDoc&, const QVariant& v) {
            // Without a window there is nothing to show or hide, and the value is dropped, not
            // kept for later.
            CWnd* main = MainWindow();
            if (!main || !main->GetSafeHwnd())
                return;
            const bool visible = v.toBool();
            // The window's answer is a BOOL, where any nonzero value means visible, so it is
            // turned into a bool before the comparison. Leaving an unchanged state alone matters
            // because SW_SHOWNORMAL asks for the normal size, which a maximized window would
            // otherwise lose.
            if (visible == bool(main->IsWindowVisible()))
                return;
            main->ShowWindow(visible ? SW_SHOWNORMAL : SW_HIDE);
        } },
} };

#undef HANDLE
#undef STORED

} // namespace

std::span<const DocProperty> DocProperties()
{
    // The span views an array that lives as long as the program, so callers may keep it, and
    // pointers into it, without owning anything.
    return kProperties;
}

const DocProperty* FindDocProperty(const QString& name)
{
    // The names are compared exactly and with case, so "layer" does not find "Layer". A row found
    // may still have null functions when it is object-valued, so the caller checks them before a
    // call.
    for (const DocProperty& property : kProperties) {
        if (name == QLatin1String(property.name))
            return &property;
    }
    return nullptr;
}

// Looks the property up in its own list of limits. A property that is not listed gets an empty
// answer, which means no objection to its range. For nPolygonSide the limits handed on are 3 and
// 36, so 2 is outside while 3 and 36 are inside. A property renamed in the main table must be
// renamed here as well, or its limits silently stop applying.
QString DocPropertyRangeRefusal(const DocProperty& property, const QVariant& value)
{
    constexpr double kLargest = 10000000000.0;
    static const struct {
        const char* name;
        double least;
        double most;
        // Set when the lower limit itself is outside: a TextSize of 0 is refused, a LineThickness
        // of 0 is not.
        bool leastOpen;
    } kRanges[] = {
        { "Layer", 0.0, 255.0, false },
        { "nPolygonSide", 3.0, 36.0, false },
        { "TextSize", 0.0, kLargest, true },
        { "GridSize", 0.0, kLargest, true },
        { "SnapGridSize", 0.0, kLargest, true },
        { "LCursorStepSize", 0.0, kLargest, true },
        { "SCursorStepSize", 0.0, kLargest, true },
        { "DrawingUnit", 0.0, kLargest, true },
        { "DimensionTextSize", 0.0, kLargest, true },
        { "LineThickness", 0.0, kLargest, false },
        { "ArrowSize", 0.0, kLargest, false },
    };
    for (const auto& range : kRanges) {
        // Both sides are wrapped so that the characters are compared; equal literals in two tables
        // need not share an address.
        if (QLatin1String(range.name) == QLatin1String(property.name))
            return BusRangeRefusal(QLatin1String(property.name), value.toDouble(), range.least,
                range.most, range.leastOpen);
    }
    return {};
}
