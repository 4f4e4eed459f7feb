// Entity type codes by name, and sets of them that several subsystems test
// against.
#pragma once

// Codes of the kinds the program tells apart by name; the names the kinds go
// by are in the table of entities/entity_types.cpp, the group code 92 is
// kGroupTypeCode of entities/entity_types.h.
inline constexpr int kLineType = 1;
inline constexpr int kEllipseType = 2;
inline constexpr int kTextType = 3;
inline constexpr int kCurveType = 4;
inline constexpr int kBackArcType = 5;
// A closed kind with no name and no drawing routine of its own.
inline constexpr int kUnnamedClosedType = 6;
inline constexpr int kEllipseArcType = 7;
inline constexpr int kSketchType = 8;
inline constexpr int kConnectorType = 9;
// The older dimension kind, drawn with arrowheads like a connector.
inline constexpr int kDimensionType = 10;
inline constexpr int kBezierType = 11;
inline constexpr int kBezierCurveType = 12;
inline constexpr int kAttributeType = 15;
inline constexpr int kCircleArcType = 16;
inline constexpr int kHatchType = 17;
inline constexpr int kTextArcType = 22;
inline constexpr int kArrowType = 24;
inline constexpr int kSymbolType = 26;
inline constexpr int kStarType = 27;
inline constexpr int kPlaneType = 31;
inline constexpr int kGridType = 32;
// Draws as a plain polyline and is never listed as selected.
inline constexpr int kUnlistedPolylineType = 33;
inline constexpr int kMoonType = 34;
inline constexpr int kCloudType = 35;
inline constexpr int kHeartType = 36;
inline constexpr int kFaceType = 37;
inline constexpr int kSunType = 38;
inline constexpr int kRoundBoxType = 39;
inline constexpr int kTextArtType = 43;
inline constexpr int kClockType = 44;
inline constexpr int kPointMarkType = 70;
inline constexpr int kFirstDimensionType = 74;
inline constexpr int kLastDimensionType = 81;
inline constexpr int kPictureType = 90;
inline constexpr int kNewBezierType = 91;
inline constexpr int kDrawItemType = 93;
// Codes from kFirstGroupType on are kinds inside groups, stored as their own
// code plus kGroupedTypeOffset.
inline constexpr int kGroupedTypeOffset = 100;
inline constexpr int kFirstGroupType = 101;

// Kinds that can serve as a path: 1, 2, 4, 5, 7, 11, 12, 16, 91, also as
// member lines stored with their code + 100.
int IsPathEntityType(int code);
// Kinds that carry text: 3, 15, 17, 22, 26, 43, 74-81, 90, 203.
int IsTextBearingType(int code);
// Texts and dimensions: 3, 15, 22, 43, 74-81.
int IsTextOrDimensionType(int code);
// The shapes drawn with the smart sketch: 34 to 39 and 44.
bool IsSketchShapeType(int code);
// Closed shapes: the star 27 and the sketch shapes.
bool IsClosedShapeType(int code);
