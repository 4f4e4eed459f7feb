// A plain text in the real drawing window: painted by the view as the
// picture QPainter fills from the same font file, and again after Zoom In.
#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/command_ribbon.h"
#include "context/app_context.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"
#include "platform/glyph_outline.h"
#include "ui/dialogs/ribbons/ribbon_factory.h"

#include "glyph_reference.h"
#include "text_test_support.h"

#include "../support/drawing_window.h"
#include "../support/user_fields.h"

#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WORD kZoomIn = 10038;
constexpr WORD kSelectAll = 10133;
constexpr WORD kEsc = 10070;
constexpr WORD kIncreaseSize = 10792;
constexpr WORD kRegenerateAllViews = 10350;
constexpr int kTextPixels = 40;

class TextWindowTest : public test_support::DrawingWindowTest {
protected:
    // The drawing was given its text behind the window's back: View >
    // Regenerate All Views from the menu, as a person has the window draw
    // the drawing again.
    void RegenerateFromTheMenu()
    {
        Command(kRegenerateAllViews);
        QApplication::processEvents();
    }
    // The client position of a world point.
    QPoint ClientOf(const CPoint3D& world) const
    {
        POINT logical {};
        view->WorldToDevicePoints(&world, &logical, 1);
        const CPoint scroll = view->GetScrollPosition();
        return QPoint(logical.x - scroll.x, logical.y - scroll.y);
    }
    // What the window shows of the text against what QPainter makes of the
    // same glyphs at the view's present zoom, inside the text's box.
    // `underline`: the picture also shows a line from the base on to this
    // world point.
    void ExpectPictureOfText(const std::string& text, const CPoint3D& base, double height,
        const CPoint3D* underline = nullptr)
    {
        const QImage shown = Shown();
        const QPoint at = ClientOf(base);
        const CPoint3D up(base.x, base.y + height, base.z);
        const double pixels = std::hypot(ClientOf(up).x() - at.x(), ClientOf(up).y() - at.y());
        GLYPHMETRICS h {};
        GetGlyphOutline(text_test::FontLog("Liberation Sans", 400, 0), 'H', GGO_METRICS, &h, 0,
            nullptr, nullptr);
        QPainterPath path = text_test::ExpectedTextPath(
            "Liberation Sans", text, pixels / h.gmBlackBoxY, at.x(), at.y());
        const QRect glyphs = path.boundingRect().toAlignedRect();
        if (underline) {
            QPainterPath line;
            const int right = std::min(ClientOf(*underline).x(), glyphs.right() + 6);
            line.addRect(QRectF(at.x(), at.y(), right - at.x() + 1, 1));
            path = path.united(line);
        }
        const QRect box = glyphs.adjusted(-6, -6, 6, 6);
        ASSERT_TRUE(shown.rect().contains(box)) << box.x() << "," << box.y();
        const QImage expected
            = text_test::ExpectedImage(path.translated(-box.topLeft()), box.width(), box.height());
        const QImage window = shown.copy(box).convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(text_test::Mismatch(window, expected), 0.005);
        int ink = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                ink += window.pixel(x, y) != text_test::kWhite;
        EXPECT_GT(ink, 50);
    }
};

TEST_F(TextWindowTest, PlainTextIsPaintedAndZoomedIn)
{
    const CPoint3D base = WorldAt(QPoint(300, 300));
    const double height
        = std::fabs(WorldAt(QPoint(300, 300)).y - WorldAt(QPoint(300, 300 - kTextPixels)).y);
    app->SetTextSize(height);
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextType));
    params.SetColor(RGB(0, 0, 0));
    const std::string text = text_test::WithFont("AgO", "Liberation Sans");
    CPoint3D point = base;
    ASSERT_EQ(doc->AddTextEntity(&params, text.c_str(), &point, 1), 1);
    RegenerateFromTheMenu();

    ExpectPictureOfText("AgO", base, height);
    const double before = view->GetZoomFactor();
    // Zoom In asks for the point to zoom about.
    Command(kZoomIn);
    Click(QPoint(300, 300));
    QApplication::processEvents();
    ASSERT_GT(view->GetZoomFactor(), before * 1.2);
    ExpectPictureOfText("AgO", base, height);
    EXPECT_TRUE(messages.requests().empty());
}

// Ink of the window's picture.
QRect InkBox(const QImage& image, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != text_test::kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A two-line Text Art object in the window: its letters fill the band
// between its lines, and Zoom In enlarges them by the zoom.
// "HI" in black between the lines a-b (bottom) and c-d (top), filled.
CTextEntity* AddTwoLineArt(
    CKrdDoc& doc, const char* letters, CPoint3D a, CPoint3D b, CPoint3D c, CPoint3D d)
{
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArtType));
    params.SetColor(RGB(0, 0, 0));
    const std::string text = text_test::WithFont(letters, "Liberation Sans");
    const std::vector<CPoint3D> records(std::strlen(letters), CPoint3D(1, 1, 0));
    const int id = doc.GetNextEntityID();
    if (doc.AddTextEntity(&params, text.c_str(), records.data(), int(records.size())) != 1)
        return nullptr;
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    if (!art)
        return nullptr;
    for (const auto& line : { std::vector<CPoint3D> { a, b }, std::vector<CPoint3D> { c, d } }) {
        CDrawEntity member;
        member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
        if (doc.AddTextDrawEntity(&member, "", line.data(), 2, art) != 1)
            return nullptr;
    }
    art->SetLineThickness(2.0f);
    art->SetFillKind(1);
    art->SetFillColor(RGB(0, 0, 0), 0);
    art->RecalcExtents(1, 0);
    return art;
}

TEST_F(TextWindowTest, TwoLineTextArtIsPaintedAndZoomedIn)
{
    const CPoint3D a = WorldAt(QPoint(250, 330));
    const CPoint3D b = WorldAt(QPoint(350, 330));
    const CPoint3D c = WorldAt(QPoint(250, 290));
    const CPoint3D d = WorldAt(QPoint(350, 290));
    CTextEntity* art = AddTwoLineArt(*doc, "HI", a, b, c, d);
    ASSERT_NE(art, nullptr);
    RegenerateFromTheMenu();

    auto check = [&] {
        const QImage shown = Shown();
        const QPoint lowLeft = ClientOf(a);
        const QPoint topRight = ClientOf(d);
        const QRect band(
            lowLeft.x(), topRight.y(), topRight.x() - lowLeft.x(), lowLeft.y() - topRight.y());
        const QRect box = InkBox(shown, band.adjusted(-10, -10, 10, 10));
        EXPECT_FALSE(box.isEmpty());
        // H and I stand from the bottom line to the top one, across the band.
        EXPECT_NEAR(box.top(), band.top(), 2);
        EXPECT_NEAR(box.bottom(), band.bottom(), 2);
        EXPECT_GT(box.width(), band.width() * 0.8);
        return box;
    };
    const QRect before = check();
    const double zoom = view->GetZoomFactor();
    Command(kZoomIn);
    Click(QPoint(300, 310));
    QApplication::processEvents();
    const double ratio = view->GetZoomFactor() / zoom;
    ASSERT_GT(ratio, 1.2);
    const QRect after = check();
    EXPECT_NEAR(after.height(), before.height() * ratio, 3);
    EXPECT_TRUE(messages.requests().empty());
}

// The Solid effect from the menu, picked on the letters and pushed right
// and up: the window shows the effect's colour beside the letters, which
// stay black on top.
TEST_F(TextWindowTest, SolidEffectFromTheMenuShowsBehindTheTextArt)
{
    constexpr WORD kSolidEffect = 10483;
    const CPoint3D a = WorldAt(QPoint(250, 330));
    const CPoint3D d = WorldAt(QPoint(350, 290));
    CTextEntity* art
        = AddTwoLineArt(*doc, "HI", a, WorldAt(QPoint(350, 330)), WorldAt(QPoint(250, 290)), d);
    ASSERT_NE(art, nullptr);
    const COLORREF savedColour = GetAppContext().GetCurrentColor();
    GetAppContext().SetCurrentColor(RGB(255, 0, 0));
    RegenerateFromTheMenu();
    const QImage before = Shown();
    Command(kSolidEffect);
    // The H's left stem, then 12 pixels right and 8 up.
    Click(QPoint(256, 310));
    Click(QPoint(268, 302));
    QApplication::processEvents();
    ASSERT_EQ(art->Get3DEffect(), 2);
    const QImage shown = Shown();
    const QRect band(240, 270, 140, 80);
    int red = 0, lostBlack = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            red += shown.pixel(x, y) == qRgb(255, 0, 0);
            lostBlack += before.pixel(x, y) == qRgb(0, 0, 0) && shown.pixel(x, y) != qRgb(0, 0, 0);
        }
    GetAppContext().SetCurrentColor(savedColour);
    EXPECT_GT(red, 200);
    EXPECT_EQ(lostBlack, 0);
    EXPECT_TRUE(messages.requests().empty());
}

// A four-line Text Art whose top line bows up, given the Solid effect from
// the menu: the effect follows the bent letters, behind them, as the picture.
TEST_F(TextWindowTest, SolidEffectFromTheMenuFollowsACurvedPatch)
{
    constexpr WORD kSolidEffect = 10483;
    const int savedLines = app->GetControlLineCount();
    app->SetControlLineCount(4);
    std::vector<CPoint3D> frame { WorldAt(QPoint(250, 330)), WorldAt(QPoint(450, 330)),
        WorldAt(QPoint(250, 280)), WorldAt(QPoint(450, 280)) };
    const int id = doc->GetNextEntityID();
    const std::string text = text_test::WithFont("HAg", "Liberation Sans");
    ASSERT_EQ(CKrdCmdSave(doc).SaveTextCommand(frame, 4, text, 10110, 0, 0, 1.0f), 1);
    app->SetControlLineCount(savedLines);
    auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->GetMemberPositions(), 4);
    // The top line through a point 30 pixels above its middle.
    CEntity* top = art->GetChildEntity(2);
    ASSERT_NE(top, nullptr);
    CPoint3D ends[2];
    top->GetPoints(ends, 2, 0);
    const CPoint3D bowed[3] = { ends[0], WorldAt(QPoint(350, 250)), ends[1] };
    doc->SetEntityPoints(bowed, 3, top->GetID(), 0, 0);
    art->InvalidateRegionCache();
    const COLORREF savedColour = GetAppContext().GetCurrentColor();
    GetAppContext().SetCurrentColor(RGB(255, 0, 0));
    RegenerateFromTheMenu();
    const QImage before = Shown();
    // Picked on the H's left stem, then pushed 12 pixels right and 8 up.
    QPoint stem;
    for (int y = 325; y > 300 && stem.isNull(); --y)
        for (int x = 250; x < 270 && stem.isNull(); ++x)
            if (before.pixel(x, y) == qRgb(0, 0, 0) && before.pixel(x + 2, y) == qRgb(0, 0, 0)
                && before.pixel(x - 2, y) == qRgb(0, 0, 0))
                stem = QPoint(x, y);
    ASSERT_FALSE(stem.isNull());
    Command(kSolidEffect);
    Click(stem);
    Click(stem + QPoint(12, -8));
    QApplication::processEvents();
    GetAppContext().SetCurrentColor(savedColour);
    ASSERT_EQ(art->Get3DEffect(), 2);
    const QImage shown = Shown();
    const QRect band(230, 220, 250, 130);
    int red = 0, raised = 0, lostBlack = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const bool isRed = shown.pixel(x, y) == qRgb(255, 0, 0);
            red += isRed;
            // Above the straight top line's effect, in the bow's middle.
            raised += isRed && y < 270 && x > 320 && x < 380;
            lostBlack += before.pixel(x, y) == qRgb(0, 0, 0) && shown.pixel(x, y) != qRgb(0, 0, 0);
        }
    EXPECT_GT(red, 300);
    EXPECT_GT(raised, 20) << "the effect bends with the letters";
    EXPECT_EQ(lostBlack, 0);
    text_test::CompareWithPicture(shown.copy(band), "art_window_patch_effect.png");
    EXPECT_TRUE(messages.requests().empty());
}

// Increase Size on the selected two-line Text Art, through the main frame's
// command gate: the letters are drawn 1.15 times larger about the first
// point of the upper line, as the picture before scaled so.
TEST_F(TextWindowTest, IncreaseSizeDrawsTheSelectedTextArtLarger)
{
    const QPoint low(250, 330), high(250, 270);
    const CPoint3D a = WorldAt(low), b = WorldAt(low + QPoint(200, 0));
    const CPoint3D c = WorldAt(high), d = WorldAt(high + QPoint(200, 0));
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArtType));
    params.SetColor(RGB(0, 0, 0));
    const std::string text = text_test::WithFont("HEX", "Liberation Sans");
    const std::vector<CPoint3D> records(2, CPoint3D(1, 1, 0));
    const int id = doc->GetNextEntityID();
    ASSERT_EQ(doc->AddTextEntity(&params, text.c_str(), records.data(), 2), 1);
    auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
    ASSERT_NE(art, nullptr);
    for (const auto& line : { std::vector<CPoint3D> { a, b }, std::vector<CPoint3D> { c, d } }) {
        CDrawEntity member;
        member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
        ASSERT_EQ(doc->AddTextDrawEntity(&member, "", line.data(), 2, art), 1);
    }
    art->SetLineThickness(2.0f);
    art->SetFillKind(1);
    art->SetFillColor(RGB(0, 0, 0), 0);
    art->RecalcExtents(1, 0);
    RegenerateFromTheMenu();

    const QRect area(150, 150, 500, 350);
    const QImage before = Shown().convertToFormat(QImage::Format_RGB32);
    const QRect inkBefore = InkBox(before, area);
    ASSERT_FALSE(inkBefore.isEmpty());

    Command(kSelectAll);
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    Command(kIncreaseSize);
    QApplication::processEvents();
    Command(kEsc);
    QApplication::processEvents();
    const QImage after = Shown().convertToFormat(QImage::Format_RGB32);
    const QRect inkAfter = InkBox(after, area);
    ASSERT_FALSE(inkAfter.isEmpty());

    // The inked box grows by 1.15 about the upper line's first point.
    const QPointF centre = ClientOf(c);
    const auto scaled = [&](double v, double about) { return about + 1.15 * (v - about); };
    EXPECT_NEAR(inkAfter.width(), 1.15 * inkBefore.width(), 2);
    EXPECT_NEAR(inkAfter.height(), 1.15 * inkBefore.height(), 2);
    EXPECT_NEAR(inkAfter.left(), scaled(inkBefore.left(), centre.x()), 2);
    EXPECT_NEAR(inkAfter.top(), scaled(inkBefore.top(), centre.y()), 2);

    // The expected picture: the letters before, enlarged 1.15 times about
    // that point.
    QImage expected(before.size(), QImage::Format_RGB32);
    expected.fill(text_test::kWhite);
    {
        QPainter painter(&expected);
        painter.translate(centre);
        painter.scale(1.15, 1.15);
        painter.translate(-centre);
        painter.drawImage(inkBefore.topLeft(), before.copy(inkBefore));
    }
    const QRect compared = inkAfter.adjusted(-4, -4, 4, 4);
    EXPECT_LT(text_test::Mismatch(after.copy(compared), expected.copy(compared)), 0.02);
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace

namespace {

constexpr WORD kTextLine1 = 10456;

// Text Line-1 as a user gives it: a Text Art object is selected, the menu
// item takes its text, and a click on a line lays the text along it at its
// own size; the window shows the glyphs as QPainter fills them from the font
// file.
TEST_F(TextWindowTest, TextLineOneFromTheMenuLaysTheTextAlongTheClickedLine)
{
    const double height
        = std::fabs(WorldAt(QPoint(300, 300)).y - WorldAt(QPoint(300, 300 - kTextPixels)).y);
    app->SetTextSize(height);
    app->SetTextAngle(0.0);
    app->SetControlLineCount(1);
    // The text-line ribbon is not part of this build: a plain ribbon stands
    // in for it, so the command's start takes the selected object's text.
    app->SetRibbonMaker([](WORD id, CWnd*) { return std::make_unique<CCommandRibbon>(id); });
    // The Text Art object whose text the command takes.
    const std::string text = text_test::WithFont("HAg", "Liberation Sans");
    std::vector<CPoint3D> corner { WorldAt(QPoint(100, 150)) };
    ASSERT_EQ(CKrdCmdSave(doc).SaveTextCommand(corner, 1, text, 10110, 0, 0, 1.0f), 1);
    Command(kSelectAll);
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    const CPoint3D start = WorldAt(QPoint(300, 400));
    CPoint3D line[2] = { start, WorldAt(QPoint(700, 400)) };
    const int lineId = NewEntity(kLineType, line, 2);
    ASSERT_GT(lineId, 0);
    RegenerateFromTheMenu();
    Command(kTextLine1);
    QApplication::processEvents();
    Click(QPoint(310, 400));
    QApplication::processEvents();

    std::vector<CTextEntity*> arts;
    for (CEntity* entity : Entities())
        if (auto* art = dynamic_cast<CTextEntity*>(entity);
            art && art->GetTypeCode() == kTextArtType)
            arts.push_back(art);
    ASSERT_EQ(arts.size(), 1u);
    // The picked line stays; the object's control line starts at its start.
    EXPECT_NE(doc->GetEntity(lineId), nullptr);
    CPoint3D first;
    arts[0]->GetChildEntity(1)->GetPoints(&first, 1, 0);
    EXPECT_NEAR(first.x, start.x, 1e-6);
    EXPECT_NEAR(first.y, start.y, 1e-6);
    ExpectPictureOfText("HAg", start, height, &line[1]);
}

} // namespace

namespace {

// Four-line Text Art made by the Text Art command's completion on a frame
// of four points: with straight sides it shows the same picture as the
// two-line object on that frame.
TEST_F(TextWindowTest, FourLineTextArtShowsAsTheTwoLineOneOnItsFrame)
{
    const std::string text = text_test::WithFont("HAg", "Liberation Sans");
    std::vector<CPoint3D> frame { WorldAt(QPoint(250, 330)), WorldAt(QPoint(450, 330)),
        WorldAt(QPoint(250, 280)), WorldAt(QPoint(450, 280)) };
    auto picture = [&](int lines) {
        app->SetControlLineCount(lines);
        std::vector<CPoint3D> points = frame;
        const int id = doc->GetNextEntityID();
        EXPECT_EQ(CKrdCmdSave(doc).SaveTextCommand(points, 4, text, 10110, 0, 0, 1.0f), 1);
        auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
        EXPECT_NE(art, nullptr);
        EXPECT_EQ(art ? int(art->GetLineThickness()) : 0, lines);
        RegenerateFromTheMenu();
        const QImage shown = Shown().copy(200, 230, 300, 150);
        if (art) {
            doc->SetEntityFlags(id, 8);
            doc->DeleteFlaggedEntities(8);
        }
        return shown;
    };
    const QImage four = picture(4);
    const QImage two = picture(2);
    RegenerateFromTheMenu();
    const QImage blank = Shown().copy(200, 230, 300, 150);
    EXPECT_FALSE(four == blank);
    EXPECT_TRUE(four == two);
}

// A text arc as a file brings it: drawn in the window along its arc, and
// larger by the zoom after Zoom In.
TEST_F(TextWindowTest, TextArcIsPaintedAndZoomedIn)
{
    const CPoint3D centre = WorldAt(QPoint(400, 350));
    const CPoint3D start = WorldAt(QPoint(500, 350));
    const CPoint3D end = WorldAt(QPoint(300, 350));
    CDrawEntity params;
    params.SetTypeCode(BYTE(kTextArcType));
    params.SetColor(RGB(0, 0, 0));
    params.SetLineScale(1.0f);
    CPoint3D points[3] = { centre, start, end };
    ASSERT_EQ(doc->AddTextEntity(
                  &params, text_test::WithFont("HHH", "Liberation Sans").c_str(), points, 3),
        1);
    RegenerateFromTheMenu();
    auto inkBox = [&] {
        const QImage shown = Shown();
        return InkBox(shown, QRect(150, 100, 500, 400));
    };
    const QRect before = inkBox();
    ASSERT_FALSE(before.isEmpty());
    // The middle H stands on the top of the arc (100 pixels above the
    // centre); the text lies around the centre's vertical.
    const QPoint top = ClientOf(CPoint3D(centre.x, centre.y + (start.x - centre.x), 0));
    EXPECT_NEAR(before.top(), top.y(), 3);
    EXPECT_NEAR(before.center().x(), ClientOf(centre).x(), 3);
    const double zoom = view->GetZoomFactor();
    Command(kZoomIn);
    Click(QPoint(400, 350));
    QApplication::processEvents();
    const double ratio = view->GetZoomFactor() / zoom;
    ASSERT_GT(ratio, 1.2);
    const QRect after = inkBox();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_NEAR(after.width(), before.width() * ratio, 4);
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace

namespace {

constexpr WORD kTextArc = 10113;

// Text Arc as a user gives it: the menu item, a click at the beginning, one
// on the arc and, while the mouse moves to the end, the band the text will
// fill; the click at the end lays the text into that band.
TEST_F(TextWindowTest, TextArcFromTheMenuShowsItsBandAndFillsIt)
{
    // Capitals without overshoot: the text's frame is the capital H's.
    const std::string letters = "HTEHTEHTEH";
    app->SetTextScale(1.0);
    app->SetTextContent(CString(text_test::WithFont(letters, "Liberation Sans").c_str()));
    // The text-arc ribbon is not part of this build: a plain ribbon stands
    // in for it.
    app->SetRibbonMaker([](WORD id, CWnd*) { return std::make_unique<CCommandRibbon>(id); });
    double advances = 0;
    for (char ch : letters) {
        GLYPHMETRICS m {};
        GetGlyphOutline(text_test::FontLog("Liberation Sans", 400, 0), UINT(ch), GGO_METRICS, &m, 0,
            nullptr, nullptr);
        advances += m.gmCellIncX;
    }
    const CPoint3D centre = WorldAt(QPoint(400, 420));
    const CPoint3D beginning = WorldAt(QPoint(550, 420));
    const QPoint c = ClientOf(centre);
    const double radius = ClientOf(beginning).x() - c.x();
    const double inner = radius - radius * 3.14159265358979 * 1000 / advances;
    ASSERT_GT(inner, 20);

    Move(QPoint(550, 420));
    Command(kTextArc);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kTextArc);
    Click(QPoint(550, 420));
    Click(QPoint(506, 314));
    Move(QPoint(250, 420));
    QApplication::processEvents();
    const QImage band = Shown();
    const auto inkNear = [&](const QImage& image, double r, double angle) {
        const int x = int(std::lround(c.x() + r * std::cos(angle)));
        const int y = int(std::lround(c.y() - r * std::sin(angle)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) != text_test::kWhite)
                    return true;
        return false;
    };
    for (const double angle : { 0.4, 1.2, 1.9, 2.6 }) {
        SCOPED_TRACE(angle);
        EXPECT_TRUE(inkNear(band, radius, angle));
        EXPECT_TRUE(inkNear(band, inner, angle));
        EXPECT_FALSE(inkNear(band, (radius + inner) / 2, angle));
    }
    EXPECT_TRUE(inkNear(band, (radius + inner) / 2, 0.0));
    EXPECT_TRUE(inkNear(band, (radius + inner) / 2, 3.14159265358979));

    Click(QPoint(250, 420));
    QApplication::processEvents();
    const std::vector<CEntity*> entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    auto* art = dynamic_cast<CTextEntity*>(entities[0]);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetTypeCode(), kTextArtType);
    EXPECT_EQ(art->GetMemberCount(), 1) << "the arc is its one control line";

    // The letters fill the band: all their ink lies in it, from one end of
    // the arc to the other.
    const QImage shown = Shown();
    int ink = 0;
    int stray = 0;
    double low = 10, high = -10;
    // Around the band, on the page.
    const QRect around(
        int(c.x() - radius - 40), int(c.y() - radius - 40), int(2 * radius + 80), int(radius + 80));
    ASSERT_TRUE(shown.rect().contains(around));
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
            if (shown.pixel(x, y) == text_test::kWhite)
                continue;
            const double r = std::hypot(x - c.x(), y - c.y());
            ++ink;
            const double angle = std::atan2(c.y() - y, x - c.x());
            if (r < inner - 2 || r > radius + 2 || angle < -0.05)
                ++stray;
            low = std::min(low, angle);
            high = std::max(high, angle);
        }
    EXPECT_GT(ink, 1000);
    EXPECT_LT(stray, ink / 100);
    EXPECT_LT(low, 0.3);
    EXPECT_GT(high, 2.8);
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace

namespace {

constexpr WORD kBalloon = 10467;

// Balloon as a user gives it: the menu item, the text typed into its ribbon
// and a click on an ellipse's outline. The text is fitted between the
// outline below and above the cuts at the ellipse's middle less and more a
// twentieth of its height; the guides are gone and the ellipse stays (the
// text-art line mode is 1 at start).
TEST_F(TextWindowTest, BalloonFromTheMenuFitsTheTextIntoTheClickedEllipse)
{
    app->SetRibbonMaker(&CreateCommandRibbon);
    const CPoint3D centre = WorldAt(QPoint(400, 330));
    CPoint3D ellipse[3] = { centre, WorldAt(QPoint(600, 330)), WorldAt(QPoint(400, 250)) };
    const double half = ellipse[2].y - centre.y;
    ASSERT_GT(half, 0);
    const int shape = NewEntity(kEllipseType, ellipse, 3);
    ASSERT_GT(shape, 0);
    // Its outline only (as drawn with No Fill), so that the text shows.
    doc->GetEntity(shape)->SetFillKind(0);
    RegenerateFromTheMenu();

    Command(kBalloon);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kBalloon);
    auto* ribbon = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    auto* field = dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(3014));
    ASSERT_NE(field, nullptr);
    QWidget* control = field->GetControlWidget();
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit && control)
        edit = control->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    test_support::UserClickInto(edit);
    test_support::UserTypeOver(edit, "HTE");
    QApplication::processEvents();
    Click(QPoint(600, 330));
    QApplication::processEvents();

    std::vector<CTextEntity*> arts;
    int lines = 0;
    for (CEntity* entity : Entities()) {
        if (auto* art = dynamic_cast<CTextEntity*>(entity);
            art && art->GetTypeCode() == kTextArtType)
            arts.push_back(art);
        lines += entity->GetTypeCode() == kLineType;
    }
    ASSERT_EQ(arts.size(), 1u);
    EXPECT_EQ(lines, 0);
    EXPECT_NE(doc->GetEntity(shape), nullptr);
    const std::string text = arts[0]->GetText().GetString();
    EXPECT_EQ(text.substr(0, text.find(kTextFontMark)), "HTE");
    // The lower control line starts on the lower cut, the upper on the
    // upper one.
    ASSERT_EQ(arts[0]->GetMemberCount(), 2);
    CPoint3D lower;
    CPoint3D upper;
    arts[0]->GetChildEntity(1)->GetPoints(&lower, 1, 0);
    arts[0]->GetChildEntity(2)->GetPoints(&upper, 1, 0);
    EXPECT_NEAR(lower.y, centre.y - half / 10, 1e-6);
    EXPECT_NEAR(upper.y, centre.y + half / 10, 1e-6);
    text_test::CompareWithPicture(
        Shown().copy(QRect(180, 230, 440, 200)).convertToFormat(QImage::Format_RGB32),
        "balloon_window.png");
}

} // namespace
