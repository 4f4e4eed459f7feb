/*
 * Supplies both sides of the outline comparison as lists of ReferencePoint. One side comes from a
 * Python script that reads the font file and answers in JSON, the other from decoding the bytes
 * GetGlyphOutline writes. A test builds a logical font, hands the file behind it to the reader and
 * the native buffer to the decoder, then compares the contours after scaling the reader's font
 * units. The functions share no state.
 */
#include "glyph_reference.h"

#include "platform/glyph_outline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstring>

namespace text_test {

GlyphReference ReadGlyphReference(const std::string& file, char character)
{
    GlyphReference reference;
    QProcess process;
    process.start("/usr/bin/python3",
        { QStringLiteral(TESSALY_SOURCE_DIR "/tests/text/glyph_reference.py"),
            QString::fromStdString(file), QString(QChar(character)) });
    // valid is still false here, so callers must check it before using the numbers.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return reference;
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    reference.unitsPerEm = json["unitsPerEm"].toInt();
    reference.advance = json["advance"].toInt();
    const QJsonArray box = json["box"].toArray();
    for (int i = 0; i < 4 && i < box.size(); ++i)
        reference.box[i] = box[i].toDouble();
    for (const QJsonValue& contour : json["contours"].toArray()) {
        std::vector<ReferencePoint> points;
        for (const QJsonValue& p : contour.toArray()) {
            const QJsonArray a = p.toArray();
            points.push_back({ a[0].toDouble(), a[1].toDouble(), a[2].toInt() != 0 });
        }
        reference.contours.push_back(points);
    }
    // Output that is not JSON, or lacks the key, reads as 0 and so counts as invalid too.
    reference.valid = reference.unitsPerEm > 0;
    return reference;
}

LOGFONT FontLog(const char* face, int weight, int italic)
{
    LOGFONT font {};
    // Negative asks for the em height; a positive value would mean the cell height.
    font.lfHeight = -1000;
    font.lfWeight = weight;
    font.lfItalic = BYTE(italic);
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    // The struct starts zeroed, so leaving the last byte alone keeps a longer name terminated.
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

std::vector<std::vector<ReferencePoint>> NativeContours(const std::vector<unsigned char>& buffer)
{
    std::vector<std::vector<ReferencePoint>> contours;
    std::size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, buffer.data() + at, sizeof header);
        // A cb below the header size could leave the outer loop standing still, so decoding stops
        // there.
        if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header)
            break;
        std::vector<ReferencePoint> points;
        points.push_back(
            { FixedToDouble(header.pfxStart.x), FixedToDouble(header.pfxStart.y), true });
        std::size_t r = at + sizeof header;
        const std::size_t end = at + header.cb;
        // A record is two WORDs, type and point count, followed by that many points.
        while (r + 4 <= end) {
            WORD head[2];
            std::memcpy(head, buffer.data() + r, sizeof head);
            for (WORD k = 0; k < head[1]; ++k) {
                POINTFX p;
                std::memcpy(&p, buffer.data() + r + 4 + sizeof(POINTFX) * k, sizeof p);
                // In a spline record only the last point lies on the curve: three points read off,
                // off, on.
                const bool on = head[0] == TT_PRIM_LINE || k + 1 == head[1];
                points.push_back({ FixedToDouble(p.x), FixedToDouble(p.y), on });
            }
            r += 4 + sizeof(POINTFX) * head[1];
        }
        contours.push_back(points);
        at = end;
    }
    return contours;
}

} // namespace text_test
