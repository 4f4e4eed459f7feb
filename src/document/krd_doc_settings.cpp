// CKrdDoc: the starting values of a new document and the drawing settings
// read from ZTDEF.INI and the program profile.
#include "document/krd_doc.h"

#include "context/app_context.h"
#include "document/color_text.h"
#include "document/length_text.h"
#include "document/material_table.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/numeric_expression.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Gives a new document its starting state and formats lengths for display. InitDrawingSettings
// sets page, drawing unit, root group, layers, kind options, grid and material in one pass, then
// copies values into the automation properties. Settings that ZTDEF.INI and the profile can both
// hold go through ReadInt, ReadColor and ReadDouble, with the profile read last so that it wins;
// others have a single source.
constexpr const char* kDrawingOptions = "Drawing Options";
constexpr const char* kGridOptions = "Grid Options";
// A new document starts every layer visible and editable, not in use.
constexpr BYTE kNewLayerFlags = 14;
constexpr int kLandscape = 2;
// Snap Grid among the active snap modes shows the snap grid.
constexpr int kSnapGridCommand = 10212;
constexpr double kMinScale = 0.00001;
constexpr double kMaxScale = 1e10;
// The count of built-in layer names, each name following it; the name of
// the material a new drawing takes.
constexpr UINT kLayerCountString = 760;
constexpr UINT kGeneralMaterialString = 126;

// The ZTDEF.INI value replaces the default and the profile value that.
int ReadInt(const char* section, const char* key, int def)
{
    // With def 1, a 0 in ZTDEF.INI and no profile key, the result is 0; a profile value of 2 would
    // give 2.
    const int fromDefaults
        = int(GetPrivateProfileInt(section, key, def, GetAppContext().GetDefaultsPath()));
    return int(GetProfileInt(section, key, fromDefaults));
}

void ReadColor(const char* section, const char* key, COLORREF& color)
{
    // The caller puts the default into color beforehand; the profile text is parsed second so that
    // its colour replaces the one from ZTDEF.INI.
    ParseColorText(
        GetPrivateProfileString(section, key, "", GetAppContext().GetDefaultsPath()), color);
    ParseColorText(GetProfileString(section, key, ""), color);
}

// The leading number of a settings text, with a decimal point whatever the
// user's locale; 0 when there is none.
void ReadDouble(const CString& text, double& value)
{
    // A missing key arrives as empty text and must leave the value alone, so that ZTDEF.INI and
    // then the profile can be read into the same variable.
    if (text.IsEmpty())
        return;
    double read = 0.0;
    value = ScanNumber(text.GetString(), &read) ? read : 0.0;
}


// The automation property members start from the settings they mirror;
// grid spacings and the drawing handles in drawing units.
void TakeAutoStartValues(CKrdDoc& doc, const CAppContext& app)
{
    CDocAutoProperties& p = doc.GetAutoProperties();
    const double unit = doc.GetDrawingUnit();
    p.Color = std::int32_t(app.GetCurrentColor());
    p.LineType = app.GetLineType();
    p.LineScale = app.GetLineScale();
    p.LineThickness = app.GetLineThickness();
    p.nDimPrecision = short(app.GetDimTextPrecision());
    p.MeasureUnit = app.GetMeasureUnit();
    p.TextSize = app.GetTextSize();
    p.TextAngle = app.GetTextAngle();
    // Division by the drawing unit turns a spacing into drawing units: 60 with a unit of 120 gives
    // 0.5.
    p.GridSize = doc.GetGridSpacing() / unit;
    p.SnapGridSize = doc.GetSnapGridSpacing() / unit;
    p.SaveParameter = app.GetSaveParameter();
    p.MathematicalAngle = app.IsMathematicalAngle();
    p.Sound = short(app.GetSound());
    p.LCursorStepSize = app.GetLCursorStepSize();
    p.SCursorStepSize = app.GetSCursorStepSize();
    p.nPolygonSide = short(app.GetPolygonSides());
    p.CursorMoveMode = short(app.GetCursorStepMode());
    p.bMirrorText = app.mirrorText;
    p.EnableCrosshair = app.GetCrosshair();
    p.PointType = short(app.GetPointMarkType());
    p.DimensionType = short(app.GetDimTextFormat());
    p.StaticDimension = app.GetStaticDimension();
    p.PrinterTopMargin = app.printerMargins[0];
    p.PrinterBottomMargin = app.printerMargins[1];
    p.PrinterLeftMargin = app.printerMargins[2];
    p.PrinterRightMargin = app.printerMargins[3];
    p.ScaleMode = short(app.GetScaleMode());
    const CPoint3D* handles = doc.GetHandlePoints()->points;
    double* handleMembers[3][2] = { { &p.Handle1X, &p.Handle1Y }, { &p.Handle2X, &p.Handle2Y },
        { &p.Handle3X, &p.Handle3Y } };
    for (int i = 0; i < 3; ++i) {
        *handleMembers[i][0] = handles[i].x / unit;
        *handleMembers[i][1] = handles[i].y / unit;
    }
    p.BrushColor = std::int32_t(app.GetCurrentFillColor());
    p.RubberbandColor = std::int32_t(app.GetRubberColor());
    p.GridColor = std::int32_t(app.GetGridColor());
    p.PointColor = std::int32_t(app.GetPointColor());
    p.BackgroundColor = std::int32_t(app.GetPaperColor());
    p.HiliteColor = std::int32_t(app.GetSelectionColor());
    p.DimensionColor = std::int32_t(doc.GetDimensionColor());
    p.HandleColor = std::int32_t(app.GetSelectPointColor());
    p.CursorColor = std::int32_t(app.GetCursorColor());
    p.DimArrowheadScale = app.GetDimArrowSize();
    p.DimArrowheadType = short(app.GetDimArrowType());
    p.ArrowSize = app.GetArrowHeadSize();
    p.DimensionTextSize = app.GetDimTextSize();
    p.DimensionOvershoot = app.GetDimExtOvershoot();
    p.DimensionGap = app.GetDimExtGap();
    p.AngDimPrecision = short(app.GetDimATextPrecision());
    p.DimensionLayer = doc.GetDimensionLayer();
}

} // namespace

// The order of steps matters. The drawing unit is settled before line type scales and automation
// values are divided by it, the current layer is set before ReadKindOptions takes it as the
// default layer, and TakeAutoStartValues comes last because it copies what earlier steps stored.
void CKrdDoc::InitDrawingSettings()
{
    const CAppContext& app = GetAppContext();
    // The drawing keeps its own copy of the paper orientation, stored with
    // it; the page is the printer's paper (Letter when no printer answers)
    // turned as it says.
    m_paperOrientation = app.GetDrawingPrintOption();
    const bool landscape = m_paperOrientation == kLandscape;
    double paperWidth = 8.5;
    double paperHeight = 11.0;
    double printerWidth = 0.0;
    double printerHeight = 0.0;
    if (GetAppContext().GetPrinterPaperSize(&printerWidth, &printerHeight)
        && std::isfinite(printerWidth) && std::isfinite(printerHeight) && printerWidth > 0.0
        && printerHeight > 0.0) {
        // The smaller side becomes the width however the printer reports its sheet, so the
        // landscape swap below starts from portrait: 11 by 8.5 is stored as 8.5 by 11, and
        // landscape turns it back.
        paperWidth = std::min(printerWidth, printerHeight);
        paperHeight = std::max(printerWidth, printerHeight);
    }
    m_pageWidth = landscape ? paperHeight : paperWidth;
    m_pageHeight = landscape ? paperWidth : paperHeight;
    m_drawingUnit = app.screenPixelsPerInch;
    m_autoTile = 0;
    m_cursorShown = 1;
    m_fillWideLine = int(GetProfileInt(kDrawingOptions, "FillWideLine", 1));

    m_commandSucceeded = 1;
    m_commandStartId = -1;
    SetNextEntityID(0);
    m_totalPoints = 0;
    m_inputPointCount = 0;
    m_currentLayer = 1;

    // The document owns the root group through m_rootGroup and the map gets a plain pointer. The
    // counter moves on after the group has taken its ID, so the next entity gets a different one.
    m_rootGroup = std::make_unique<CGroup>(this);
    m_rootGroup->SetTypeCode(kGroupTypeCode);
    m_rootGroup->SetID(m_nextEntityID);
    m_rootGroup->SetOwnerID(-1);
    MapEntity(m_nextEntityID, m_rootGroup.get());
    ++m_nextEntityID;

    double scale = 0.0;
    const CString scaleText
        = GetPrivateProfileString("Drawing Scale", "Scale", "", app.GetDefaultsPath());
    // Both limits are exclusive. A missing, non-numeric, zero or negative Scale keeps the screen's
    // pixels per inch set above, so it cannot become the divisor used below.
    if (ScanNumber(scaleText.GetString(), &scale) && scale > kMinScale && scale < kMaxScale)
        m_drawingUnit = scale;
    m_fileDrawingUnit = m_drawingUnit;
    // Every block of this document is a member, so it always exists.
    m_memoryReady = kMemoryReady;

    m_layerFlags.fill(kNewLayerFlags);
    NameLayersFromStrings();
    m_multipleLayer = TRUE;
    const auto& priority = app.smartMousePriority;
    m_showSnapGrid
        = std::find(priority.begin(), priority.end(), kSnapGridCommand) != priority.end();
    m_lineTypeScales.fill(app.GetLineScale() / m_drawingUnit);

    ReadKindOptions("Dim", m_dimension);
    ReadKindOptions("Text", m_text);
    ReadKindOptions("Attr", m_attribute);
    m_showAttribute = ReadInt(kDrawingOptions, "ShowAttribute", 0);
    ReadGridSettings();

    ClearGroupKeys();
    m_currentCommand = kIdleCommand;
    TakeGeneralMaterial();
    m_automationDone = 0;
    TakeAutoStartValues(*this, app);
}

void CKrdDoc::NameLayersFromStrings()
{
    // Blanking the whole table first leaves an empty name for a layer whose string is missing, and
    // for all layers when the count cannot be loaded.
    m_layerNames.assign(std::size_t(kLayerCount) * kLayerNameSize, '\0');
    CString text;
    if (!LoadString(kLayerCountString, text))
        return;
    // Layers are numbered from 1, so the cap of kLayerCount - 1 keeps the last index inside the
    // table. A count of "12" loads strings 761 to 772 for layers 1 to 12; text without a number
    // gives 0 and loads none.
    const int count = std::min(std::atoi(text.GetString()), kLayerCount - 1);
    for (int layer = 1; layer <= count; ++layer) {
        if (LoadString(UINT(kLayerCountString + layer), text))
            SetLayerName(layer, text.GetString());
    }
}

void CKrdDoc::TakeGeneralMaterial()
{
    CString general;
    if (!LoadString(kGeneralMaterialString, general))
        general = "General";
    const WORD index = FindMaterialByName(general);
    // kNoMaterial only reports a failed search, so an unknown name falls back to index 0 instead
    // of storing that marker.
    m_currentMaterial = index == kNoMaterial ? 0 : index;
}

void CKrdDoc::ReadKindOptions(const char* kind, KindOptions& options)
{
    // The prefix selects the keys: "Dim" reads DimColorCurrent, DimColor, DimLayerCurrent and
    // DimLayer.
    const CString prefix(kind);
    options.colorCurrent = ReadInt(kDrawingOptions, prefix + "ColorCurrent", 1);
    options.color = GetAppContext().GetCurrentColor();
    ReadColor(kDrawingOptions, prefix + "Color", options.color);
    options.layerCurrent = ReadInt(kDrawingOptions, prefix + "LayerCurrent", 1);
    options.layer = BYTE(ReadInt(kDrawingOptions, prefix + "Layer", m_currentLayer));
}

void CKrdDoc::ReadGridSettings()
{
    m_showGrid = int(GetProfileInt(kGridOptions, "DisplayGrid", 0));
    m_gridType = short(ReadInt(kGridOptions, "DisplayGridType", 1));
    m_gridSpaceType = int(GetProfileInt(kGridOptions, "GridSpaceType", 0));
    // Space type 1 derives 0; any other value, the default 0 included, derives 2.
    m_gridDerivedType = m_gridSpaceType == 1 ? 0 : 2;
    m_gridSpacing = 60.0;
    m_snapGridSpacing = 30.0;
    // The built-in 60 stays when both texts are empty; 40 in ZTDEF.INI replaces it, and 25 in the
    // profile replaces that.
    ReadDouble(GetPrivateProfileString(
                   kGridOptions, "DisplayGridSize", "", GetAppContext().GetDefaultsPath()),
        m_gridSpacing);
    ReadDouble(GetProfileString(kGridOptions, "DisplayGridSize", ""), m_gridSpacing);
    m_gridFixed = int(GetProfileInt(kGridOptions, "DisplayGridFixed", 0));
    m_snapGridPixels = int(GetProfileInt(kGridOptions, "SnapGridPixel", 8));
}

double CKrdDoc::GetLineTypeScale(int pattern) const
{
    // A pattern outside the table gives 0.0; the sign is tested before the cast to an unsigned
    // index.
    return pattern >= 0 && pattern < kLineTypeScales ? m_lineTypeScales[std::size_t(pattern)] : 0.0;
}

CString FormatLengthWithUnit(double length)
{
    constexpr int kCentimetres = 1;
    constexpr int kMillimetres = 2;
    const CKrdDoc* document = GetAppContext().GetActiveDocument();
    CString text;
    text.Format("%.3f", length);
    switch (document ? document->GetLengthUnit() : 0) {
    case kCentimetres:
        text += "cm";
        break;
    case kMillimetres:
        text += "mm";
        break;
    default:
        text += "\"";
        break;
    }
    return text;
}
