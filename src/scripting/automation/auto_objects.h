// The small objects an automation client holds: a point, a pair of values,
// a copy of one entity that writes its changes back into the drawing, and
// the drawing parameters the Arc call accepts.
#pragma once

#include "commands/dispatch/auto_parameter.h"
#include "platform/cstring.h"

#include <cstdint>
#include <memory>

class CAppContext;
class CKrdDoc;

// A point in user coordinates.
class CAutoPoint {
public:
    double x = 0.0;
    double y = 0.0;
};

// A holder for a client's own values; nothing in the program reads it.
class CAutoValue {
public:
    std::int32_t value = 0;
    double realValue = 0.0;
};

// A copy of one entity's attributes, points and text. Writes act on the
// entity `ID` of the drawing the object was filled from, as long as that
// drawing is open; once it is closed they only store the value.
class CAutoEntity {
public:
    std::int32_t pointPtr = 0;
    std::int32_t stringPtr = 0;
    short group = 0;
    short entityType = 0;
    short nPoints = 0;
    short mark = 0;
    std::int32_t ID = 0;
    // The tail of the entity's text from its font mark (character 20) on.
    CString fontSpec;
    std::int32_t Color = 0;
    short Layer = 0;
    float LineThickness = 0.0f;
    float LineScale = 0.0f;
    short LineType = 0;
    CString Text;

    // Fills every member but pointPtr and stringPtr from entity `id`, and
    // names the drawing.
    void Fill(CKrdDoc& document, int id);
    // The drawing the object names; null when it names none or the drawing
    // has been closed.
    CKrdDoc* GetDocument() const;
    void SetDocument(CKrdDoc* document);

    // The puts: store the value, then act on the entity.
    void PutColor(std::int32_t value);
    void PutLayer(short value);
    void PutLineThickness(float value);
    void PutLineScale(float value);
    void PutLineType(short value);
    // With stringPtr set, the entity is laid out again for the new text.
    void PutText(const CString& value);
    // One entity point, 0 .. nPoints - 1, in drawing units (no origin).
    void GetPoint(short index, CAutoPoint* point) const;
    void SetPoint(short index, const CAutoPoint* point);

private:
    bool IndexIsValid(short index) const { return index >= 0 && index < nPoints; }

    CKrdDoc* m_document = nullptr;
    std::weak_ptr<int> m_documentAlive;
};

// The drawing parameters of the Arc call: the same set-once members as the
// automation parameter object, in doubles.
class CDrawParams {
public:
    AutoMember<double> angle;
    AutoMember<BOOL> makeCopy;
    AutoMember<short> mirrorType;
    AutoMember<short> createAs;
    AutoMember<double> distance;
    AutoMember<BOOL> endpointOnly;
    AutoMember<double> length;
    AutoMember<short> nCopy;
    AutoMember<short> nRepCopy1;
    AutoMember<short> nRepCopy2;
    AutoMember<short> nSegment;
    AutoMember<short> nSide;
    AutoMember<double> offset;
    AutoMember<BOOL> orientation;
    AutoMember<double> pointSize;
    AutoMember<short> pointType;
    AutoMember<BOOL> selectOnly;
    AutoMember<BOOL> trimShortEnd;
    AutoMember<double> width;
    AutoMember<double> xScale;
    AutoMember<double> yScale;
    AutoMember<BOOL> regularBox;

    // What Arc takes before its command starts: the create-as mode and the
    // span angle (degrees, as written).
    void ApplyToArc(CAppContext& app);
};
