// The drawing's automation property members: the values an automation
// client reads back from a drawing. A new drawing takes their starting
// values from the settings they mirror (CKrdDoc::InitDrawingSettings). The application's setters
// copy what they receive into the active drawing's members, so that the values follow what the user
// changes through menus, ribbons and dialogs.
#pragma once

#include <cstdint>
#include <memory>

struct CDocAutoProperties {
    std::int32_t Color = 0;
    short LineType = 0;
    float LineScale = 1.0f;
    short nDimPrecision = 0;
    double MeasureUnit = 0.0;
    double TextSize = 0.0;
    double TextAngle = 0.0;
    double GridSize = 0.0;
    double SnapGridSize = 0.0;
    int SaveParameter = 0;
    int MathematicalAngle = 0;
    short Sound = 0;
    double LCursorStepSize = 0.0;
    double SCursorStepSize = 0.0;
    short nPolygonSide = 0;
    short CursorMoveMode = 0;
    int bMirrorText = 0;
    int EnableCrosshair = 0;
    short PointType = 0;
    short DimensionType = 0;
    int StaticDimension = 0;
    double PrinterTopMargin = 0.0;
    double PrinterBottomMargin = 0.0;
    double PrinterLeftMargin = 0.0;
    double PrinterRightMargin = 0.0;
    short ScaleMode = 0;
    double Handle1X = 0.0;
    double Handle1Y = 0.0;
    double Handle2X = 0.0;
    double Handle2Y = 0.0;
    double Handle3X = 0.0;
    double Handle3Y = 0.0;
    std::int32_t BrushColor = 0;
    std::int32_t RubberbandColor = 0;
    std::int32_t GridColor = 0;
    std::int32_t PointColor = 0;
    std::int32_t BackgroundColor = 0;
    std::int32_t HiliteColor = 0;
    std::int32_t DimensionColor = 0;
    std::int32_t HandleColor = 0;
    std::int32_t CursorColor = 0;
    short DimensionLayer = 0;
    short AngDimPrecision = 0;
    double DimensionTextSize = 0.0;
    double DimensionOvershoot = 0.0;
    double DimensionGap = 0.0;
    double ArrowSize = 0.0;
    short DimArrowheadType = 0;
    double DimArrowheadScale = 0.0;
    float LineThickness = 0.0f;
    // Lives exactly as long as the drawing: objects that name the drawing
    // without keeping it hold a weak reference to it and so notice when the
    // drawing is gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
