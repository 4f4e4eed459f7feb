/*
 * Holds the text values and points waiting for a command and turns a point's text into
 * coordinates. Values and points have separate lists and flags, so freeing one kind keeps the
 * other. The point builder never touches the store; callers pass its base points.
 */
#include "commands/dispatch/command_parameters.h"

#include "geometry/number_lists.h"

#include <array>
#include <cmath>
#include <cstring>

CString CutAtCharacter(const char* text, int maxBytes)
{
    const int length = text ? int(std::strlen(text)) : 0;
    if (length <= maxBytes)
        return CString(text ? text : "");
    // text[end] is the first byte dropped: with a limit of 200 and a three-byte character at 199
    // to 201, end steps back to 199.
    int end = maxBytes;
    // Step back over continuation bytes to the start of the character
    // that would be split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return CString(text, end);
}

void CCommandParameterStore::AddParameter(WORD id, const char* text)
{
    m_parameters.push_back({ id, CutAtCharacter(text, kTextLimit) });
    m_hasParameters = true;
}

void CCommandParameterStore::FreeParameters()
{
    m_parameters.clear();
    m_hasParameters = false;
}

void CCommandParameterStore::AddPoint(const CPoint3D& point)
{
    // Growth may move the list, so a span from GetPoints must not be used after this.
    m_points.push_back(point);
    m_hasPoints = true;
}

void CCommandParameterStore::FreePoints()
{
    m_points.clear();
    m_hasPoints = false;
}

std::optional<CPoint3D> BuildParameterPoint(WORD id, const char* text, double unit,
    const CPoint3D& beginning, const CPoint3D* last, int* numbers)
{
    std::array<double, kMaxNumberListValues> values {};
    const int count = ParseNumberList(text ? text : "", values);
    if (numbers)
        *numbers = count;
    if (count < 2)
        return std::nullopt;
    const double a = values[0] * unit;
    // Not scaled yet, since a polar point reads it as degrees: 10 and 90 from (5, 5) at unit 1
    // give about (5, 15).
    const double b = values[1];
    CPoint3D point;
    if (id == kRelativePoint) {
        const CPoint3D& base = last ? *last : beginning;
        point = CPoint3D(base.x + a, base.y + b * unit, base.z);
    } else if (id == kPolarPoint) {
        const CPoint3D& base = last ? *last : beginning;
        const double radians = b * 3.1415926535898 / 180.0;
        point = CPoint3D(base.x + std::cos(radians) * a, base.y + std::sin(radians) * a, base.z);
    } else {
        point = CPoint3D(a + beginning.x, b * unit + beginning.y, beginning.z);
    }
    point.flag = 0.0;
    return point;
}
