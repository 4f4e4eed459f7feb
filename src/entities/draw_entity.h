// CDrawEntity: the concrete entity of the common vector kinds. This holds its
// data, its archive part and the attribute reads the document relies on; the
// drawing, hit-testing and tessellated extents come with the rendering code.
#pragma once

#include "entities/entity.h"

#include <array>

class CDrawEntity : public CEntity {
    DECLARE_SERIAL(CDrawEntity)

public:
    static constexpr int kPatternNameSize = 20;

    // A null document means the main frame's current document; such an entity
    // serves as a template that carries attributes and is registered nowhere.
    explicit CDrawEntity(CKrdDoc* document = nullptr);

    void Serialize(CArchive& ar) override;
    void Draw(CDC* dc, CKrdView* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CKrdView* view, int erase) override;
    void DrawReferencePoints(CDC* dc, CKrdView* view, int flag) override;
    void SetColor(COLORREF color) override { m_color = color; }
    // Extents and frame box over the stored points; a closed owner grows
    // with them.
    void RecalcExtents(BYTE propagate, BYTE frame) override;
    void GetText(int* length, char* buffer) override;

    COLORREF GetFillColor(int index) const { return m_fillColors[index & 1]; }
    void SetFillColor(COLORREF color, int index) { m_fillColors[index & 1] = color; }
    // The hatch pattern name; its first byte is also the wide-line fill flag.
    const std::array<char, kPatternNameSize>& GetPatternName() const { return m_patternName; }
    // Copies exactly 20 bytes.
    void SetPatternName(const char* name);
    BYTE GetWideLineFill() const { return BYTE(m_patternName[0]); }
    void SetWideLineFill(BYTE flag) { m_patternName[0] = char(flag); }
    float GetHatchScale() const { return m_hatchScale; }
    void SetHatchScale(float scale) { m_hatchScale = scale; }
    float GetHatchAngle() const { return m_hatchAngle; }
    void SetHatchAngle(float angle) { m_hatchAngle = angle; }
    float GetGradientX() const { return m_gradientX; }
    float GetGradientY() const { return m_gradientY; }
    void SetGradientPoint(float x, float y)
    {
        m_gradientX = x;
        m_gradientY = y;
    }
    BYTE Get3DEffect() const { return m_effectKind; }
    void Set3DEffect(BYTE kind) { m_effectKind = kind; }
    COLORREF Get3DEffectColor(int index) const { return m_effectColors[index & 1]; }
    void Set3DEffectColor(COLORREF color, int index) { m_effectColors[index & 1] = color; }
    float Get3DEffectValue() const { return m_effectValue; }
    void Set3DEffectValue(float value) { m_effectValue = value; }
    float Get3DEffectOffsetX() const { return m_effectOffsetX; }
    float Get3DEffectOffsetY() const { return m_effectOffsetY; }
    void Set3DEffectOffset(float x, float y)
    {
        m_effectOffsetX = x;
        m_effectOffsetY = y;
    }
    int Get3DEffectOption() const { return m_effectOption; }
    void Set3DEffectOption(int option) { m_effectOption = option; }
    // The two words a line type's style record gives the entity: the
    // background and foreground colours of a smart line.
    COLORREF GetLineStyleValue(int index) const { return m_smartLineColors[index & 1]; }
    void SetLineStyleValue(COLORREF value, int index) { m_smartLineColors[index & 1] = value; }
    // The point flags of point `index` (its fourth value as an int); 0 for a
    // point the array lacks, which the setter leaves alone.
    int GetPointFlags(int index) const;
    void SetPointFlags(int index, int flags);
    const CString& GetText() const { return m_text; }
    void SetText(const char* text) { m_text = text; }

    // The attributes a creation routine copies from a template entity: those
    // CEntity::CopyTo copies (the flag byte included) plus the angle and the
    // fill, hatch, 3-D effect, gradient and line-style fields of this class.
    void CopyTemplateFrom(CEntity& source);

private:
    std::array<COLORREF, 2> m_fillColors { 0, 0 };
    std::array<char, kPatternNameSize> m_patternName {};
    float m_hatchScale = 0.0f;
    float m_hatchAngle = 0.0f;
    BYTE m_effectKind = 0;
    std::array<COLORREF, 2> m_effectColors { 0, 0 };
    float m_effectValue = 0.0f;
    float m_effectOffsetX = 0.0f;
    float m_effectOffsetY = 0.0f;
    int m_effectOption = 0;
    std::array<COLORREF, 2> m_smartLineColors { 0, 0 };
    CString m_text;
    float m_gradientX = 0.0f;
    float m_gradientY = 0.0f;
};
