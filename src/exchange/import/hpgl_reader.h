// The HP-GL plot-file reader: a table-driven tokenizer over the file's
// bytes, the plotter state the commands change, and the shapes (pen paths,
// labels, arcs, fills) they draw, in drawing units.
//
// The whole file is read into shapes before the drawing is touched, so a
// file that could never be made (a number beyond a double, more points
// than kMaxHpglPoints) is refused whole and the drawing stays as it was.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The most points one HP-GL import makes; a file that would need more
// (arcs of a billion turns in tiny chords...) is refused whole.
inline constexpr long kMaxHpglPoints = 4000000;

struct HpglShape {
    int type = 1;
    std::vector<CPoint3D> points;
    // Label text (UTF-8) or a hatch's pattern name.
    std::string text;
    COLORREF color = 0x02000000;
};

class HpglReader {
public:
    explicit HpglReader(std::string_view bytes);

    // Reads the whole file. false: refused (a number that is no finite
    // double, or more points than an import makes).
    bool Read();
    const std::vector<HpglShape>& Shapes() const { return m_shapes; }
    std::vector<HpglShape>& Shapes() { return m_shapes; }
    int CommandsRun() const { return m_commandsRun; }
    // The commands run that the reader knows, and the drawing commands of
    // HP-GL/2 it does not read (PE, BZ, BR, AT, RT) by mnemonic.
    long KnownCommandsRun() const { return m_knownCommandsRun; }
    const std::map<std::string, long>& Skipped() const { return m_skipped; }

    // Drawing units per plotter unit, and the offsets that put the default
    // P1 at the drawing's origin side.
    static constexpr double kFactor = 31.0 / 760.0;
    static constexpr double kOffsetX = -522.0 * kFactor;
    static constexpr double kOffsetY = -596.0 * kFactor;

private:
    // Tokenizer.
    enum CharClass {
        kLetter = 1,
        kDigit = 2,
        kSeparator = 3,
        kSemicolon = 4,
        kTerminator = 5,
        kOther = 6,
        kEnd = 7,
        kMinus = 8,
        kEscape = 9
    };
    void ReadChar();
    void LookupCommand(int* next);
    void AddParameter();
    void Dispatch(int command);
    void SkipEscape();
    void AppendToken(char c);
    void SetToken(char c);
    void ClearToken();
    void NextChar();
    void BuildClasses();

    // Handlers.
    void Initialize();
    void Defaults();
    void InputP1P2();
    void Scale();
    void Rotate();
    void SelectPen();
    void LineType();
    void FillType();
    void Plot(int command);
    void Arc(bool relative);
    void Circle();
    void Wedge(bool filled);
    void Rectangle(bool relative, bool filled);
    void PolygonMode();
    void EdgePolygon();
    void FillPolygon();
    void Direction(bool relative);
    void CharacterSize(bool relative);
    void Slant();
    void LabelOrigin();
    void TickLength();
    void Tick(bool xTick);
    void CharacterPlot();
    void UserCharacter();
    void ReadLabel();
    void ReadTerminator();
    void ReadSymbolMode();

    // Shared steps of the handlers.
    void LabelMetrics();
    void ApplyLabelOrigin();
    void DrawLabel(const std::string& text);
    void DrawSymbol();
    void StartPath();
    void AddPathPoint(double x, double y, int type = 1);
    void AddPolygonPoint(double x, double y);
    void StartSubPolygon();
    void Emit(int type);
    void EmitForced(int type);
    bool Spend(double points);
    const char* PatternName() const;
    double Param(int k) const { return m_params[std::size_t(k - 1)]; }
    void ToPlotter(double* x, double* y) const;
    void ToUser(double* x, double* y) const;

    std::string_view m_bytes;
    std::size_t m_pos = 0;
    std::vector<HpglShape> m_shapes;
    bool m_refused = false;
    long m_pointsMade = 0;

    // Tokenizer state.
    char m_char = 0;
    char m_raw = 0;
    int m_class = kEnd;
    bool m_atEnd = false;
    int m_state = 1;
    int m_pending = 0;
    std::array<char, 260> m_token {};
    std::size_t m_tokenLength = 0;
    bool m_tokenPoint = false;
    // The token as a whole number, while it is one of at most 18 digits.
    bool m_tokenSimple = true;
    long long m_tokenInteger = 0;
    int m_tokenDigits = 0;
    std::array<unsigned char, 256> m_classes {};
    // Integer digits a number had beyond what the token text keeps.
    int m_tokenLostDigits = 0;
    double m_value = 0.0;
    std::vector<double> m_params;
    int m_commandsRun = 0;
    long m_knownCommandsRun = 0;
    std::map<std::string, long> m_skipped;

    // Plotter state (user units unless said otherwise).
    double m_p1x = 522.0, m_p1y = 596.0, m_p2x = 15722.0, m_p2y = 10259.0;
    bool m_scaling = false;
    double m_scaleX = 1.0, m_scaleY = 1.0, m_originX = 0.0, m_originY = 0.0;
    double m_penX = 0.0, m_penY = 0.0;
    bool m_penDown = false;
    bool m_relative = false;
    bool m_rotated = false;
    int m_pen = 0;
    COLORREF m_color = 0x02000000;
    int m_lineType = 0;
    char m_terminator = 3;
    int m_labelOrigin = 1;
    double m_run = 1.0, m_rise = 0.0;
    bool m_relativeDirection = false;
    double m_charWidth = 0.285, m_charHeight = 0.375;
    bool m_relativeSize = false;
    double m_slant = 0.0;
    bool m_symbolMode = false;
    char m_symbol = 0;
    int m_fillType = 1;
    double m_fillAngle = 0.0;
    double m_tickPosX = 0.0, m_tickNegX = 0.0, m_tickPosY = 0.0, m_tickNegY = 0.0;
    int m_polygonMode = 0;
    std::vector<double> m_polyX, m_polyY;
    double m_polyStartX = 0.0, m_polyStartY = 0.0;
    double m_subStartX = 0.0, m_subStartY = 0.0;
    std::vector<std::size_t> m_subEnds;
    double m_labelStartX = 0.0, m_labelStartY = 0.0;
    // Label metrics.
    double m_cos = 1.0, m_sin = 0.0, m_labelAngle = 0.0, m_slantAngle = 0.0;
    double m_width = 0.0, m_height = 0.0, m_labelLength = 0.0;

    // The pen path being built.
    std::vector<double> m_pathX, m_pathY;
    std::string m_text;
};
