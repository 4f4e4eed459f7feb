// The application's small per-command tables and the command settings the
// ribbon transfer stores: the select-by-type mask, the key flags of the 2-D
// select commands, which attribute lines a recorded command carries, and
// plain values of the drawing commands. The application object owns one.
#pragma once

#include "platform/types.h"

#include <array>

class CCommandSettings {
public:
    static constexpr int kTypeMaskSize = 100;
    // The attribute lines of a keystroke-macro record.
    enum class MacroAttribute { Color = 1, Layer = 2, LineStyle = 3 };

    CCommandSettings() { ClearTypeMask(); }

    // The select-by-type mask: byte k is 1 when entity type code k is
    // chosen. Types outside 0..99 read 0 and are not stored.
    void ClearTypeMask() { m_typeMask.fill(0); }
    BYTE GetTypeMaskByte(int type) const;
    // The whole mask, kTypeMaskSize bytes, for the select-by-type walk.
    BYTE* GetTypeMask() { return m_typeMask.data(); }
    void SetTypeMaskByte(int type, BYTE chosen);

    int GetSelect2DMode() const { return m_select2DMode; }
    void SetSelect2DMode(int mode) { m_select2DMode = mode; }
    // The mouse key flags the 2-D select mode stands for: 4 (Shift) for mode
    // 1, 8 (Ctrl) for 2, both for 3, else none.
    int GetSelect2DKeyFlags() const;

    // Whether a recorded command carries the line of that attribute
    // (`kind` 1 colour, 2 layer, 3 line style): the kind's switch for the
    // drawing commands that use it, else 0.
    int IsMacroAttributeRecorded(int kind, int command) const;

    // Plain values of the drawing commands.
    int GetStarPointCount() const { return m_starPointCount; }
    void SetStarPointCount(int count) { m_starPointCount = count; }
    int GetArcCreateAsFlag() const { return m_arcCreateAsFlag; }
    void SetArcCreateAsFlag(int flag) { m_arcCreateAsFlag = flag; }
    int GetExtrudeVaryingScale() const { return m_extrudeVaryingScale; }
    void SetExtrudeVaryingScale(int flag) { m_extrudeVaryingScale = flag; }
    int GetExtrudeAlongCurve() const { return m_extrudeAlongCurve; }
    void SetExtrudeAlongCurve(int flag) { m_extrudeAlongCurve = flag; }
    int GetExtrudePerpendicular() const { return m_extrudePerpendicular; }
    void SetExtrudePerpendicular(int flag) { m_extrudePerpendicular = flag; }
    int GetExtrudePointIndex() const { return m_extrudePointIndex; }
    void SetExtrudePointIndex(int index) { m_extrudePointIndex = index; }
    double GetCrossSectionRadius() const { return m_crossSectionRadius; }
    void SetCrossSectionRadius(double radius) { m_crossSectionRadius = radius; }
    double GetSweepMinorRadius() const { return m_sweepMinorRadius; }
    void SetSweepMinorRadius(double radius) { m_sweepMinorRadius = radius; }
    double GetSweepMajorRadius() const { return m_sweepMajorRadius; }
    void SetSweepMajorRadius(double radius) { m_sweepMajorRadius = radius; }
    int GetSweepAlongCurve() const { return m_sweepAlongCurve; }
    void SetSweepAlongCurve(int flag) { m_sweepAlongCurve = flag; }
    double GetPatternScale() const { return m_patternScale; }
    void SetPatternScale(double scale) { m_patternScale = scale; }
    double GetFillAngle() const { return m_fillAngle; }
    void SetFillAngle(double angle) { m_fillAngle = angle; }
    int GetPatternType() const { return m_patternType; }
    void SetPatternType(int type) { m_patternType = type; }
    int GetEllipseCreateAs() const { return m_ellipseCreateAs; }
    void SetEllipseCreateAs(int mode) { m_ellipseCreateAs = mode; }
    int GetEllipticalArcCreateAs() const { return m_ellipticalArcCreateAs; }
    void SetEllipticalArcCreateAs(int mode) { m_ellipticalArcCreateAs = mode; }

private:
    std::array<BYTE, kTypeMaskSize> m_typeMask {};
    int m_select2DMode = 0;
    // Set when the application is made and never changed: every kind is
    // recorded for the commands that use it.
    std::array<int, 3> m_recordSwitches { 1, 1, 1 };
    int m_starPointCount = 0;
    int m_arcCreateAsFlag = 0;
    int m_extrudeVaryingScale = 0;
    int m_extrudeAlongCurve = 0;
    int m_extrudePerpendicular = 0;
    int m_extrudePointIndex = 0;
    double m_crossSectionRadius = 0.0;
    double m_sweepMinorRadius = 0.0;
    double m_sweepMajorRadius = 0.0;
    int m_sweepAlongCurve = 0;
    double m_patternScale = 0.0;
    double m_fillAngle = 0.0;
    int m_patternType = 0;
    int m_ellipseCreateAs = 0;
    int m_ellipticalArcCreateAs = 0;
};
