// Values and points given to a command in text form before it is posted: a
// running macro program or the typed command line names each value by a
// parameter id (41000-41085) and the next start that carries their source
// consumes them. The application object owns the one store.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <optional>
#include <span>
#include <vector>

struct CommandParameter {
    WORD id = 0;
    CString text;
};

// Parameter ids of the point parameters.
inline constexpr WORD kAbsolutePoint = 41000;
inline constexpr WORD kGravityPoint = 41038;
inline constexpr WORD kNearestPoint = 41039;
inline constexpr WORD kIntersectionPoint = 41040;
inline constexpr WORD kTwoPickIntersectionPoint = 41041;
inline constexpr WORD kMidpointPoint = 41043;
inline constexpr WORD kRelativePoint = 41046;
inline constexpr WORD kPolarPoint = 41047;
// The value parameter that keeps supplied points from completing a command
// before its most points.
inline constexpr WORD kIncompleteParameter = 41048;

// Cuts UTF-8 text to at most `maxBytes` bytes, never inside a character.
CString CutAtCharacter(const char* text, int maxBytes);

class CCommandParameterStore {
public:
    // A value's text keeps this many bytes at most.
    static constexpr int kTextLimit = 200;

    // Appends a value; a longer text is cut at a character boundary.
    void AddParameter(WORD id, const char* text);
    bool HasParameters() const { return m_hasParameters; }
    std::span<const CommandParameter> GetParameters() const { return m_parameters; }
    // Drops the values; the store then has none.
    void FreeParameters();

    // Points have no fixed limit: a program may trace a long line.
    void AddPoint(const CPoint3D& point);
    bool HasPoints() const { return m_hasPoints; }
    std::span<const CPoint3D> GetPoints() const { return m_points; }
    void FreePoints();

private:
    std::vector<CommandParameter> m_parameters;
    std::vector<CPoint3D> m_points;
    bool m_hasParameters = false;
    bool m_hasPoints = false;
};

// The point a point parameter's text gives, before any snap: two numbers a
// and b in drawing units `unit`. A relative point (41046) is taken from the
// last point given, or from `beginning` while there is none; a polar point
// (41047) goes a from that base at b degrees; every other id is a from
// `beginning` in x and b in y. Empty when the text holds fewer than two
// numbers; `numbers` receives how many it holds.
std::optional<CPoint3D> BuildParameterPoint(WORD id, const char* text, double unit,
    const CPoint3D& beginning, const CPoint3D* last, int* numbers = nullptr);
