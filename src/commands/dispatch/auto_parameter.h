// The automation parameter object: an automation client writes the values
// it wants a command to start with; each write marks its member set, and
// the command start that takes a value clears the mark, so a value is used
// once. Members no start takes stay set for a later command.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

// One member: its value and whether it was written since it was last taken.
template <class T> struct AutoMember {
    T value {};
    BOOL set = FALSE;

    void Put(const T& v)
    {
        value = v;
        set = TRUE;
    }
    // The value when it is set, clearing the mark; FALSE otherwise.
    BOOL Take(T* out)
    {
        if (!set)
            return FALSE;
        set = FALSE;
        *out = value;
        return TRUE;
    }
};

class CAutoParameter {
public:
    AutoMember<BOOL> moveCursorOnly;
    AutoMember<BOOL> relativeToOrigin;
    AutoMember<float> angle;
    AutoMember<float> stepAngle;
    AutoMember<BOOL> makeCopy;
    AutoMember<short> mirrorType;
    AutoMember<short> textLocation;
    AutoMember<short> nCopy;
    AutoMember<float> balloonSize;
    AutoMember<float> yScale;
    AutoMember<float> xScale;
    AutoMember<BOOL> regularBox;
    AutoMember<short> nSegment;
    AutoMember<float> radius2;
    AutoMember<float> radius1;
    AutoMember<float> depth;
    AutoMember<float> distance;
    AutoMember<short> nBreak;
    AutoMember<BOOL> selectOnly;
    AutoMember<BOOL> endpointOnly;
    AutoMember<short> arrowType;
    AutoMember<float> arrowSize;
    AutoMember<short> nRepCopy2;
    AutoMember<short> nRepCopy1;
    AutoMember<BOOL> zoomStatic;
    AutoMember<float> zoomFactor;
    AutoMember<float> offset;
    AutoMember<float> overSize;
    AutoMember<float> gapSize;
    AutoMember<short> dimFormat;
    AutoMember<short> precision;
    AutoMember<CString> textContent;
    AutoMember<float> textSize;
    AutoMember<float> textScale;
    AutoMember<float> thickness;
    AutoMember<BOOL> orientation;
    AutoMember<short> nSide;
    AutoMember<BOOL> trimShortEnd;
    AutoMember<float> width;
    AutoMember<float> height;
    AutoMember<float> radius;
    AutoMember<short> createAs;
    AutoMember<float> length;
    AutoMember<short> pointType;
    AutoMember<float> pointSize;
    AutoMember<BOOL> saveDouble;
    AutoMember<BOOL> saveSelect;
    AutoMember<BOOL> saveHidden;
    AutoMember<BOOL> saveAs2D;
    AutoMember<BOOL> fixedScale;
    AutoMember<BOOL> selectLoad;
    AutoMember<CString> fileName;
    AutoMember<float> arcLength;
    AutoMember<short> textStyle;
    AutoMember<short> textJust;
    AutoMember<BOOL> showCmdLine;
    AutoMember<BOOL> incomplete;
    AutoMember<CString> font;
    AutoMember<float> scale;
    AutoMember<short> patternType;
    AutoMember<short> direction;
    AutoMember<CString> list;
    AutoMember<short> textnCtrllines;
    AutoMember<BOOL> texteraseCtrlLine;
    AutoMember<BOOL> textfitToLine;
    AutoMember<BOOL> textOutLine;
    AutoMember<BOOL> textInLine;
    AutoMember<double> spaceRatio;
    AutoMember<double> textHorRatio;
    AutoMember<std::int32_t> ColorStart;
    AutoMember<std::int32_t> ColorEnd;
    AutoMember<double> fillAngle;
    AutoMember<double> fillScale;
    AutoMember<BOOL> persPective;
    AutoMember<double> fill3DAngle;
    AutoMember<std::int32_t> rulerDivision;
};

// The entity types a `list` value names: three digits each, read as a
// number; 1 to 99 mark their byte of `mask` (100 bytes). A text of no
// length or of 300 characters or more, and a trailing short group, mark
// nothing.
void MarkTypeList(const CString& list, BYTE* mask);
