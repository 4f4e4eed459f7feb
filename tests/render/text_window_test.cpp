// Texts in the real window and on paper: attribute texts and embedded texts
// of a drawing painted by its view, against their expected picture, and
// attribute texts printed to PDF, read back as text at their boxes.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/test_app_context.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/line_settings.h"
#include "render/text_output.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRegenerateAllViews = 10350;

std::string Tagged(const std::string& text)
{
    return text + std::string(1, kFontTagMarker) + "4000000000DejaVu Sans";
}

// The drawing window with Show Attributes on in the user's profile, as the
// user leaves it set.
class TextWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        QFile profile(dir.path() + "/tessaly.ini");
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&profile) << "[Drawing Options]\nShowAttribute=1\n";
        profile.close();
        DrawingWindowTest::SetUp();
    }
    // Drawings are opened from the test's own folder.
    void PrepareApplication() override
    {
        app->paths[kDrawingDir] = dir.path().toUtf8().constData();
    }

    // An attribute at `at` (world), `height` high, turned `angle` degrees,
    // justified 0 left, 1 centred, 2 right; its id.
    int AddAttribute(const std::string& text, CPoint3D at, int justification, double height,
        double angle, COLORREF colour)
    {
        const int id = doc->GetNextEntityID();
        EXPECT_EQ(doc->AddEntity(kAttributeType, &at, 1, Tagged(text).c_str()), 1);
        CEntity* entity = doc->GetEntity(id);
        EXPECT_TRUE(entity);
        entity->SetLineType(static_cast<signed char>(justification));
        entity->SetLineScale(float(height));
        entity->SetLineThickness(float(angle));
        entity->SetColor(colour);
        return id;
    }
    // The world point at a client pixel.
    CPoint3D World(int x, int y) const
    {
        CPoint3D world;
        view->DevicePointToWorld(POINT { x, y }, &world);
        return world;
    }
    double PixelsPerUnit() const
    {
        const CPoint3D a = World(0, 0), b = World(100, 0);
        return 100.0 / std::fabs(b.x - a.x);
    }
};

QRect InkOf(const QImage& picture, QRgb colour)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(TextWindow, AttributeTextsMatchTheExpectedPicture)
{
    ASSERT_TRUE(doc->GetShowAttribute());
    const double unit = 1.0 / PixelsPerUnit();
    AddAttribute("Left 0", World(100, 120), 0, 24 * unit, 0.0, RGB(0, 0, 0));
    AddAttribute("Centred", World(400, 200), 1, 30 * unit, 0.0, RGB(200, 0, 0));
    AddAttribute("Right", World(700, 280), 2, 20 * unit, 0.0, RGB(0, 0, 200));
    AddAttribute("Turned", World(150, 450), 0, 20 * unit, 30.0, RGB(0, 128, 0));
    AddAttribute("Up", World(600, 500), 0, 20 * unit, 90.0, RGB(0, 0, 0));
    // A tag alone: its box, a stroke as high as the text.
    AddAttribute("", World(500, 450), 0, 20 * unit, 0.0, RGB(0, 0, 0));
    // Added behind the window's back: Regenerate All Views from the menu
    // draws them.
    Command(kRegenerateAllViews);
    QApplication::processEvents();
    const QImage picture = Shown().convertToFormat(QImage::Format_RGB32);
    // Each text stands where its justification puts its point.
    const QRect red = InkOf(picture, qRgb(200, 0, 0));
    const QRect blue = InkOf(picture, qRgb(0, 0, 200));
    ASSERT_FALSE(red.isNull());
    ASSERT_FALSE(blue.isNull());
    EXPECT_NEAR((red.left() + red.right()) / 2.0, 400.0, 3.0);
    EXPECT_NEAR(red.bottom(), 200, 1);
    EXPECT_NEAR(red.height(), 30, 3);
    EXPECT_NEAR(blue.right(), 700, 3);
    const QRect green = InkOf(picture, qRgb(0, 128, 0));
    EXPECT_NEAR(green.left(), 140, 4);
    EXPECT_LT(green.top(), 450 - 30);
    const QString path = QString(TESSALY_TEST_DATA) + "/render/attribute_texts.png";
    const QImage expected(path);
    if (expected.isNull()) {
        picture.save("attribute_texts.png");
        FAIL() << "no expected picture " << path.toStdString();
    }
    EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), picture);
}

// A drawing with attribute texts opened from its file by File > Open, as a
// user reaches them: each text shows in its colour, standing where its
// justification puts its point.
TEST_F(TextWindow, AttributesOfAnOpenedDrawingShow)
{
    const CString path((dir.path() + "/labels.tsy").toUtf8().constData());
    {
        CKrdDoc other;
        ASSERT_TRUE(other.OnNewDocument());
        struct Label {
            const char* text;
            CPoint3D at;
            int justification;
            COLORREF colour;
        };
        for (const Label& l : { Label { "Kitchen", { 40, 60, 0 }, 0, RGB(200, 0, 0) },
                 Label { "Hall", { 100, 40, 0 }, 1, RGB(0, 0, 200) } }) {
            CPoint3D at = l.at;
            const int id = other.GetNextEntityID();
            ASSERT_EQ(other.AddEntity(kAttributeType, &at, 1, Tagged(l.text).c_str()), 1);
            CEntity* entity = other.GetEntity(id);
            entity->SetLineType(static_cast<signed char>(l.justification));
            entity->SetLineScale(8.0f);
            entity->SetLineThickness(0.0f);
            entity->SetColor(l.colour);
        }
        ASSERT_TRUE(other.SaveDrawingFile(path));
    }
    int dialogs = 0;
    // The dialog starts in the drawing folder, where the file lies.
    test_support::WhenFileDialogShownType("labels.tsy", &dialogs);
    Command(57601);
    QApplication::processEvents();
    ASSERT_EQ(dialogs, 1);
    CKrdDoc* opened = app->GetCurrentDocument();
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->GetPathName(), path);
    auto* openedView = dynamic_cast<CKrdView*>(opened->GetViews().at(0));
    ASSERT_TRUE(openedView);
    ASSERT_TRUE(opened->GetShowAttribute());
    // What the opened drawing's window shows.
    TakeCurrentDrawing();
    ASSERT_EQ(view, openedView);
    const QImage picture = Shown().convertToFormat(QImage::Format_RGB32);
    const QRect red = InkOf(picture, qRgb(200, 0, 0));
    const QRect blue = InkOf(picture, qRgb(0, 0, 200));
    ASSERT_FALSE(red.isNull());
    ASSERT_FALSE(blue.isNull());
    auto device = [&](CPoint3D world) {
        CPoint3D out;
        openedView->WorldToDevice(&world, &out, 1);
        return out;
    };
    const CPoint3D kitchen = device({ 40, 60, 0 });
    const CPoint3D hall = device({ 100, 40, 0 });
    const CPoint3D above = device({ 40, 68, 0 });
    EXPECT_NEAR(red.left(), kitchen.x, 3 + std::fabs(above.y - kitchen.y) * 0.2);
    EXPECT_NEAR(red.bottom(), kitchen.y, 1.5);
    EXPECT_NEAR(red.height(), std::fabs(above.y - kitchen.y), 2.5);
    EXPECT_NEAR((blue.left() + blue.right()) / 2.0, hall.x, 3);
    EXPECT_NEAR(blue.bottom(), hall.y, 1.5);
}

// --- On paper ------------------------------------------------------------

bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The program has no print command yet: the attributes are drawn by their
// entities into the printer device context, the path a print will take.
// World units are dots (600 a inch) on A4 with its 5 mm border; poppler reads
// the words back with their boxes in points.
TEST(AttributeTextsOnPaper, StayTextAtTheirBoxes)
{
    if (!HaveTool("pdftotext"))
        GTEST_SKIP()
            << "pdftotext (poppler-utils) is not installed; tools/install-deps installs it";
    constexpr double kPointsPerDot = 72.0 / 600;
    constexpr double kBorder = 118; // 5 mm in dots
    TestAppContext app;
    CKrdDoc doc;
    TestViewPort view;
    view.FlipY(6000);
    view.document = &doc;
    app.activeDocument = &doc;
    doc.SetShowAttribute(TRUE, FALSE);
    struct Word {
        const char* text;
        CPoint3D at;
        int justification;
        double height;
    };
    const Word words[] = {
        { "Alpha", { 600, 5000, 0 }, 0, 100 },
        { "Bravo", { 2400, 4000, 0 }, 1, 150 },
        { "Charlie", { 4000, 3000, 0 }, 2, 80 },
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("attributes.pdf");
    PrintSetup setup;
    setup.outputFile = file.toUtf8().constData();
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(setup));
    ASSERT_GT(dc.StartDoc("Attributes"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    std::vector<std::array<CPoint3D, 5>> boxes;
    for (const Word& w : words) {
        CPoint3D at = w.at;
        const int id = doc.GetNextEntityID();
        ASSERT_EQ(doc.AddEntity(kAttributeType, &at, 1, Tagged(w.text).c_str()), 1);
        CEntity* entity = doc.GetEntity(id);
        entity->SetLineType(static_cast<signed char>(w.justification));
        entity->SetLineScale(float(w.height));
        entity->SetLineThickness(0.0f);
        entity->Draw(&dc, &view, 0, 1);
        // The box the text was fitted to, as the drawing computed it.
        std::array<CPoint3D, 5> box { at };
        CString visible(Tagged(w.text));
        DecodeFontTag(visible, &TextFontRecord());
        CurrentLineSettings().dashPattern = w.justification;
        CurrentLineSettings().dashUnit = w.height;
        CurrentLineSettings().lineThickness = 0.0;
        int count = 1;
        ComputeTextBox(&view, kAttributeType, visible, box.data(), &count);
        boxes.push_back(box);
    }
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);

    QProcess tool;
    tool.start("pdftotext", { "-bbox", file, dir.filePath("words.html") });
    ASSERT_TRUE(tool.waitForFinished(30000));
    QFile html(dir.filePath("words.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString bbox = QString::fromUtf8(html.readAll());
    for (std::size_t i = 0; i < std::size(words); ++i) {
        SCOPED_TRACE(words[i].text);
        const QRegularExpression pattern(QString(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1</word>)re")
                                             .arg(words[i].text));
        const auto m = pattern.match(bbox);
        ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
        const auto& box = boxes[i];
        // Device dots of the box: x as in the world, y turned over.
        const double left = (box[0].x + kBorder) * kPointsPerDot;
        const double right = (box[1].x + kBorder) * kPointsPerDot;
        const double baseline = (6000 - box[0].y + kBorder) * kPointsPerDot;
        const double capital = (6000 - box[2].y + kBorder) * kPointsPerDot;
        const double length = right - left;
        EXPECT_NEAR(m.captured(1).toDouble(), left, length * 0.06);
        EXPECT_NEAR(m.captured(3).toDouble(), right, length * 0.06);
        // The word's cell holds the capital height above the baseline.
        EXPECT_LT(m.captured(2).toDouble(), capital);
        EXPECT_GT(m.captured(4).toDouble(), baseline);
        EXPECT_LT(m.captured(4).toDouble() - m.captured(2).toDouble(), 2.0 * (baseline - capital));
    }
}

} // namespace
