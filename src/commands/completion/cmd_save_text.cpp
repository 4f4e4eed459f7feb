// The completion of the commands that place text: the text parameter record
// from the document's text or attribute settings, and the text engine's
// routine for the command.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "text/kd_text.h"
#include "text/text_block.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The ids below steer this code in three places: FewestPoints, the list that gives the type code,
// and the switch that picks the engine's routine. An id left out of one of them falls to that
// place's default.
constexpr WORD kBearing = 10086;
constexpr WORD kTextArt = 10110;
constexpr WORD kTextArc = 10113;
constexpr WORD kAttribute = 10114;
constexpr WORD kTextBlock = 10314;
constexpr WORD kTextLine1 = 10456;
constexpr WORD kTextLine2 = 10457;
constexpr WORD kTextLine3 = 10464;
constexpr WORD kTextFit1 = 10465;
constexpr WORD kTextFit2 = 10466;
constexpr WORD kBalloon = 10467;
constexpr WORD kTextPatch1 = 10468;
constexpr WORD kTextPatch2 = 10469;
constexpr WORD kAutoSign = 10470;
// The longest text a command hands over.
constexpr std::size_t kMostTextBytes = 259;

bool IsOneOf(WORD id, std::initializer_list<WORD> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The fewest points each command needs before anything is made.
int FewestPoints(WORD id)
{
    // An id not listed passes with no points at all. The block and the sign test for a first point
    // themselves, and the bearing text tests for its three in SaveTextCommand.
    switch (id) {
    case kTextArc:
        return 3;
    case kTextLine1:
    case kTextLine2:
    case kTextLine3:
    case kBalloon:
        return 1;
    case kTextFit1:
    case kTextFit2:
        return 2;
    case kTextPatch1:
    case kTextPatch2:
        return 4;
    default:
        return 0;
    }
}

// The text cut to what a command hands over, never inside a character.
void CutText(std::string& text)
{
    if (text.size() <= kMostTextBytes)
        return;
    std::size_t cut = kMostTextBytes;
    // text[cut] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx) the
    // cut would split a character, so it moves back to the lead byte. A three-byte character at
    // bytes 258 to 260 moves the cut from 259 to 258 and is dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

// Text Block: the application's block text, each row a Text Art object of
// its own, rows (1 + line spacing) text heights apart below the first
// point, or to the right of it for vertical text; a second point turns
// the block toward it. A blank row takes its place and makes nothing.
int SaveTextBlock(CKrdDoc& doc, CViewPort* view, CTextEntity& params, CPoint3D* points, int count)
{
    CAppContext& app = GetAppContext();
    const std::vector<std::string> rows
        = TextBlockRows(std::string(app.GetTextBlockText().GetString()));
    // Having no rows or no first point counts as done, not as a failure.
    if (rows.empty() || count < 1)
        return 1;
    const bool vertical = app.GetVerticalText() != 0;
    double a = app.GetTextAngle() * std::numbers::pi / 180.0;
    // Two points at the same place give no direction, so the block then keeps the text angle
    // already set.
    if (count >= 2 && (points[1].x != points[0].x || points[1].y != points[0].y)) {
        VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &a);
        // The context holds degrees while a is in radians. SaveTextCommand puts the earlier angle
        // back once the block is made.
        app.SetTextAngle(a * 180.0 / std::numbers::pi);
    }
    const double h = app.GetTextSize();
    // Line spacing is a share of the text height: 0.5 with a height of 10 puts the rows 15 apart.
    const double step = (app.GetTextLineSpacing() + 1.0) * h;
    // The direction from one row to the next. With an angle of 0, horizontal rows go down at -90
    // degrees and vertical ones go right at 0.
    const double d = vertical ? a : a - std::numbers::pi / 2.0;
    CPoint3D first = points[0];
    for (const std::string& row : rows) {
        const CPoint3D next(first.x + step * std::cos(d), first.y + step * std::sin(d), first.z);
        if (!IsBlankTextBlockRow(row)) {
            CPoint3D frame[5];
            frame[0] = first;
            // For horizontal text the first point is the top of the row, so the base point goes
            // one height below it. With angle 0, height 10 and a first point of (0, 0), frame[0]
            // is (0, -10) and frame[1] comes back to (0, 0). Vertical text keeps frame[0] on the
            // point itself.
            if (!vertical) {
                frame[0].x += h * std::cos(a - std::numbers::pi / 2.0);
                frame[0].y += h * std::sin(a - std::numbers::pi / 2.0);
            }
            frame[1]
                = CPoint3D(frame[0].x - h * std::sin(a), frame[0].y + h * std::cos(a), first.z);
            // The engine takes the count by address, so each row gets a fresh one.
            int one = 1;
            params.SetPointCount(1);
            CKdText engine(&doc, view, row.c_str(), doc.GetNextEntityID(), &params, 0, 0);
            engine.SaveTextArt(nullptr, frame, &one, 0, 0, 1.0f);
            // Clears the key again, so that one row's group cannot carry over to the next.
            params.SetGroupKey(0);
        }
        first = next;
    }
    return 1;
}

// Auto Sign: the application's sign text fills the drawing's paper. The
// lines and their gaps fill its height; one common stretch makes the
// longest line span its width (a line too long even so makes the whole
// text smaller, dropped to the middle); the first point is the top left,
// the first two points bound centred and right-aligned lines.
int SaveAutoSign(CKrdDoc& doc, CViewPort* view, CTextEntity& params, CPoint3D* points, int count)
{
    CAppContext& app = GetAppContext();
    const std::string text(app.GetTextBlockText().GetString());
    if (text.empty() || count < 1)
        return 0;
    const int align = app.GetTextAlign();
    // SaveTextCommand stored the alignment in the line type. It is cleared here because the rows
    // are aligned below by shifting their corners.
    params.SetLineType(0);
    const double scale = doc.GetDrawingUnit() * app.GetMeasureUnit();
    const double width = doc.GetPageWidth() * scale;
    const double height = doc.GetPageHeight() * scale;
    const double gap = app.GetSignSpaceRatio();
    const double widthFactor = app.GetSignTextScale();
    const double angle = app.GetTextAngle();
    // The sign is laid out level: the stretching below works on x alone. The earlier angle is put
    // back at the end.
    app.SetTextAngle(0.0);

    const std::vector<std::string> lines = SignLines(text);
    const int k = int(lines.size());
    // Lays the piece out at angle 0 from the given base point and leaves its corners in the array,
    // saving nothing. The array needs five elements, as the engine uses it as scratch.
    const auto measure
        = [&](const std::string& piece, double h, const CPoint3D& at, CPoint3D* corners) {
              int one = 1;
              corners[0] = at;
              CKdText engine(&doc, view, piece.c_str(), doc.GetNextEntityID(), &params, 0, 1);
              engine.SetHeight(h);
              engine.SetAngle(0.0);
              engine.MeasureText(corners, &one, 0);
          };
    // The first fit serves only to get a text height to measure with, so its length of 1.0 is a
    // placeholder. The second fit takes the longest line measured at that height.
    SignFit fit = FitSign(k, gap, width, height, 1.0, 0.0);
    // Starts below any real length, so the first line measured replaces it.
    double longest = -20.0;
    for (const std::string& line : lines) {
        CPoint3D corners[5];
        measure(line.empty() ? std::string(" ") : line, fit.height, CPoint3D(), corners);
        longest = std::max(
            longest, std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y));
    }
    fit = FitSign(k, gap, width, height, longest, widthFactor);
    // A width factor of zero or less leaves the fit's stretch as it is. A fit of 1.5 with a factor
    // of 0.8 gives 1.2.
    const double stretch = fit.stretch * (widthFactor > 0.0 ? widthFactor : 1.0);

    CPoint3D first = points[0];
    first.y -= fit.drop;
    for (const std::string& row : TextBlockRows(text)) {
        const CPoint3D next(first.x, first.y - fit.step, first.z);
        if (!IsBlankTextBlockRow(row)) {
            CPoint3D corners[5];
            // The running point is the top of the row, and the base lies one text height below it.
            // The row is measured anew because the second fit may have changed the height.
            measure(row, fit.height, CPoint3D(first.x, first.y - fit.height, first.z), corners);
            const double length
                = std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
            // Corners 1 and 3 are the right ends of the edges starting at corners 0 and 2. A
            // length of 40 with a stretch of 1.5 puts each of them 60 to the right of its partner.
            corners[1].x = corners[0].x + length * stretch;
            corners[3].x = corners[2].x + length * stretch;
            double shift = 0.0;
            // With points at x 0 and 100 and a row from 0 to 60, centring shifts it by 20 and
            // right alignment by 40. With fewer than two points the row stays at the left.
            if (align == 1 && count >= 2)
                shift = ((points[1].x + points[0].x) - (corners[1].x + corners[0].x)) / 2.0;
            else if (align == 2 && count >= 2)
                shift = points[1].x - corners[1].x;
            for (int i = 0; i < 4; ++i)
                corners[i].x += shift;
            int four = 4;
            params.SetPointCount(4);
            CKdText engine(&doc, view, row.c_str(), doc.GetNextEntityID(), &params, 0, 0);
            engine.SaveTextArt(nullptr, corners, &four, 0, 0, 1.0f);
            params.SetGroupKey(0);
        }
        first = next;
    }
    app.SetTextAngle(angle);
    return 1;
}

} // namespace

// Checks the input, fills the text record, then hands both to the engine's routine for the id. The
// caller's points may be changed: the array can grow to five, and a bearing text overwrites the
// first.
int CKrdCmdSave::SaveTextCommand(std::vector<CPoint3D>& points, int count, std::string text,
    WORD id, int option1, int option2, float scale)
{
    CutText(text);
    // The block and the sign read their text from the application context, so an empty argument
    // does not stop them.
    if (id != kTextBlock && id != kAutoSign && text.empty())
        return 1;
    CKrdDoc& doc = *m_document;
    CAppContext& app = GetAppContext();
    // Done before the array is padded, so that the added points are never counted as given ones.
    count = std::clamp(count, 0, int(points.size()));
    if (count < FewestPoints(id))
        return 0;
    // The engine's layouts use the array as scratch for character frames.
    if (points.size() < 5)
        points.resize(5);

    const bool attribute = id == kAttribute;
    CTextEntity params(nullptr);
    COLORREF color = 0;
    BYTE layer = 0;
    if (attribute) {
        color = doc.GetAttrColorCurrent() ? app.GetCurrentColor() : doc.GetAttrColor();
        layer = doc.GetAttrLayerCurrent() ? BYTE(doc.GetCurrentLayer()) : doc.GetAttrLayer();
    } else {
        color = doc.GetTextColorCurrent() ? app.GetCurrentColor() : doc.GetTextColor();
        layer = doc.GetTextLayerCurrent() ? BYTE(doc.GetCurrentLayer()) : doc.GetTextLayer();
    }
    params.SetColor(color);
    params.SetFillColor(color, 0);
    params.SetLineThickness(app.GetLineThickness());
    // For an attribute the line scale field carries the text size.
    params.SetLineScale(attribute ? float(app.GetTextSize()) : app.GetLineScale());
    if (attribute)
        params.SetTypeCode(BYTE(kAttributeType));
    else if (IsOneOf(id,
                 { kTextArt, kTextBlock, kBearing, kTextArc, kTextLine1, kTextLine2, kTextLine3,
                     kTextFit1, kTextFit2, kBalloon, kTextPatch1, kTextPatch2, kAutoSign }))
        params.SetTypeCode(BYTE(kTextType));
    params.SetGroupKey(0);
    params.SetLineType(static_cast<signed char>(app.GetTextAlign()));
    params.SetLayer(layer);

    const double angle = app.GetTextAngle();
    if (id == kBearing) {
        // Two points give the bearing and the third the place of the text. This return comes
        // before the text angle is changed, so there is nothing to put back.
        if (count < 3)
            return 0;
        // Swapping the ends turns the text by 180 degrees. Both names refer into the array, so
        // points[0] may be overwritten only after the direction is worked out.
        const CPoint3D& from = app.GetBearingReverseText() ? points[1] : points[0];
        const CPoint3D& to = app.GetBearingReverseText() ? points[0] : points[1];
        double direction = 0;
        VectorAngle(to.x - from.x, to.y - from.y, &direction);
        const double degrees = direction * 180.0 / 3.1415926535898;
        app.SetTextAngle(degrees);
        doc.SetMeasuredAngle(degrees);
        points[0] = points[2];
        // Only the placing point is left for the engine, and the record's point count below must
        // follow this change.
        count = 1;
    }
    params.SetPointCount(short(count));

    int result = 0;
    {
        // Built after the bearing has set the text angle, and gone before that angle is restored.
        // The block and the sign build an engine of their own for each row and share this record.
        CKdText engine(&doc, m_view, text.c_str(), doc.GetNextEntityID(), &params, 0, 0);
        switch (id) {
        case kAttribute:
            engine.SaveAttribute(nullptr, points.data(), &count);
            result = 1;
            break;
        case kTextLine1:
        case kTextLine2:
            result = engine.SaveTextLine(nullptr, points.data(), &count, id == kTextLine1);
            break;
        case kTextLine3:
            result = engine.SaveTextOnBaseLine(nullptr, points.data(), count);
            break;
        case kTextFit1:
            result = engine.SaveTextFit(nullptr, points.data(), count);
            break;
        case kTextFit2:
            result = engine.SaveTextOnTwoLines(nullptr, points.data(), count);
            break;
        case kTextArc:
            result = engine.SaveTextOnArc(points.data(), count);
            break;
        case kTextArt:
            engine.SaveTextArt(nullptr, points.data(), &count, 0, 0, 1.0f);
            result = 1;
            break;
        case kTextPatch1:
        case kTextPatch2:
            result = engine.SaveTextPatch(nullptr, points.data(), count, id == kTextPatch1);
            break;
        case kTextBlock:
            result = SaveTextBlock(doc, m_view, params, points.data(), count);
            break;
        case kAutoSign:
            result = SaveAutoSign(doc, m_view, params, points.data(), count);
            break;
        case kBalloon:
            result = engine.SaveBalloonText(nullptr, points.data(), count);
            break;
        // The bearing text has no case of its own and ends here. Unlike kTextArt, which passes
        // fixed values, this case hands on the caller's options and scale.
        default:
            engine.SaveTextArt(nullptr, points.data(), &count, option1, option2, scale);
            result = 1;
            break;
        }
    }
    // The bearing and the block change the application's text angle for their own layout, so the
    // user's setting is put back for the next command.
    app.SetTextAngle(angle);
    return result;
}
