// File > Export > Image File as a user reaches it: the menu command through
// the main frame's command gate, the name typed into the save dialog, the
// format's Image File Output Setup answered by its buttons and fields. Each
// file is then read by the outside programs: ImageMagick's identify,
// pngcheck, gifsicle, jpeginfo and Pillow.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"
#include "../support/user_fields.h"
#include "entities/entity.h"
#include "exchange/export/image_export.h"
#include "geometry/type_codes.h"
#include "raster/image_writers.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace {

// Drives the image export from the window down to the finished file and judges the result from
// outside the program. Each test registers the answers for the save dialog and the setup dialog
// first and only then sends the command, because the dialogs run inside that command and count
// themselves through the pointers they were given. A table of cases runs one drawing through each
// format; the smaller fixtures cover cancelling, the save commands with and without a selection,
// and direct calls of the export service. The drawing window fixture supplies the document, view,
// temporary folder and recorded messages that they all share.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kImageFile = 11153;
const QString kSetupTitle = "Image File Output Setup";

// The exit code stays at -1 unless the program ran to a normal end, so a caller that compares with
// 0 also catches a failed start, a timeout and a crash.
struct ProgramRun {
    int exitCode = -1;
    QString out;
};

// Blocks for up to 10 seconds for the start and 60 for the end. Standard error is merged into the
// output, so a checker's complaints can be searched and printed with its answer. On a timeout the
// text is empty and the process object ends the program as it goes out of scope.
ProgramRun RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAll());
    return run;
}

// Takes a bare name, looked up in the search path, as well as a full path such as
// /usr/bin/python3.
bool Installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty() || QFileInfo(program).isExecutable();
}

// The value after "Name:" in identify's listing.
QString Field(const QString& listing, const QString& name)
{
    // The name is escaped because fields such as png:IHDR.bit-depth-orig contain dots, and the
    // multiline option lets ^ and $ match at each line of the listing instead of only at its ends.
    const QRegularExpression line("^\\s*" + QRegularExpression::escape(name) + ":\\s*(.*)$",
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(listing);
    // A missing field gives an empty string, which differs from the values the table expects, so
    // the comparison fails instead of passing unnoticed.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

struct Rgba {
    int r, g, b, a;
};

// One row of the table. The rows are written as plain brace lists, so the order of the members
// here is the order of the values there; moving a member means changing each row.
struct ExportCase {
    const char* name; // the test's name
    const char* file; // the name typed into the save dialog
    // Buttons pressed, by their text, in the setup dialog before OK.
    std::vector<const char*> buttons;
    // Typed into the dialog's enabled fields after the buttons, in order.
    std::vector<const char*> typed;
    // identify's fields and what they must say (the file's depth and kind).
    std::vector<std::pair<const char*, const char*>> fields;
    int mostColours; // identify's Colors at most (0: not asked)
    Rgba red; // what Pillow reads inside the rectangle
    Rgba paper; // and on the paper
    int loss; // the largest difference per component Pillow may see
    // The outside checker and what its answer holds.
    const char* checker;
    // Each entry must stand in the answer as a whole word. For gifsicle an empty list has a
    // meaning of its own: the answer must then mention neither interlacing nor transparency.
    std::vector<const char*> says;
};

// GoogleTest finds this overload by the parameter's type and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ExportCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected colours follow from the format. The red becomes black in the bi-level file and
// 0.299 x 255, about 76, in the grey JPEG. Where white is made transparent, the paper's alpha is
// 0. The JPEG rows allow a loss of 6 or 12 per component because their compression changes pixels;
// the other rows demand exact values.
const ExportCase kCases[] = {
    { "Bmp24", "red.bmp", {}, {}, { { "Class", "DirectClass" }, { "Depth", "8-bit" } }, 0,
        { 255, 0, 0, 255 }, { 255, 255, 255, 255 }, 0, nullptr, {} },
    { "Bmp8", "red8.bmp", { "256 Color" }, {}, { { "Class", "PseudoClass" }, { "Depth", "8-bit" } },
        256, { 255, 0, 0, 255 }, { 255, 255, 255, 255 }, 0, nullptr, {} },
    { "Bmp4", "red4.bmp", { "16 Color" }, {},
        { { "Class", "PseudoClass" }, { "Depth", "4/8-bit" } }, 16, { 255, 0, 0, 255 },
        { 255, 255, 255, 255 }, 0, nullptr, {} },
    { "Bmp1", "red1.bmp", { "Bi-Level" }, {}, { { "Type", "Bilevel" }, { "Depth", "1-bit" } }, 2,
        { 0, 0, 0, 255 }, { 255, 255, 255, 255 }, 0, nullptr, {} },
    { "GifInterlacedWhiteTransparent", "red.gif", { "Transparent color" }, { "255", "255", "255" },
        { { "Type", "PaletteAlpha" }, { "Interlace", "GIF" } }, 256, { 255, 0, 0, 255 },
        { 255, 255, 255, 0 }, 0, "gifsicle", { "interlaced", "transparent" } },
    { "GifPlain", "plain.gif", { "Non-interlace" }, {},
        { { "Class", "PseudoClass" }, { "Interlace", "None" } }, 256, { 255, 0, 0, 255 },
        { 255, 255, 255, 255 }, 0, "gifsicle", {} },
    { "JpegQuality60Progressive", "red.jpg", { "", "Progressive" }, { "60" },
        { { "Quality", "60" }, { "Interlace", "JPEG" } }, 0, { 255, 0, 0, 255 },
        { 255, 255, 255, 255 }, 12, "jpeginfo", { "24bit", "P", "OK" } },
    { "JpegGrey", "grey.jpg", { "Monochrome" }, {},
        { { "Type", "Grayscale" }, { "Quality", "75" } }, 0, { 76, 76, 76, 255 },
        { 255, 255, 255, 255 }, 6, "jpeginfo", { "8bit", "N", "OK" } },
    { "JpegByItsLongExtension", "long.jpeg", {}, {}, { { "Format", "JPEG" } }, 0,
        { 255, 0, 0, 255 }, { 255, 255, 255, 255 }, 12, "jpeginfo", { "24bit", "OK" } },
    { "Png8WhiteTransparent", "red.png", { "256 Color", "Transparent color" },
        { "255", "255", "255" },
        { { "png:IHDR.color-type-orig", "3" }, { "png:IHDR.bit-depth-orig", "8" },
            { "Interlace", "PNG" } },
        256, { 255, 0, 0, 255 }, { 255, 255, 255, 0 }, 0, "pngcheck",
        { "OK", "8-bit palette+trns", "interlaced" } },
    { "Png24", "red24.png", { "Non-interlace" }, {},
        { { "png:IHDR.color-type-orig", "2" }, { "Interlace", "None" } }, 0, { 255, 0, 0, 255 },
        { 255, 255, 255, 255 }, 0, "pngcheck", { "OK", "24-bit RGB", "non-interlaced" } },
};

// Runs once for each row of kCases. The two helpers return void because the ASSERT macros leave
// the enclosing function with a plain return.
class ImageExportWindowTest : public test_support::DrawingWindowTest,
                              public ::testing::WithParamInterface<ExportCase> {
protected:
    // A red filled rectangle from (0, 0) to (60, 40) and a black line from
    // its top right corner to (100, 80): the picture spans 100 x 80 units,
    // with paper above the rectangle.
    void DrawRedRectangle()
    {
        // A hatch's outline is its points but the last, closed.
        CPoint3D box[]
            = { { 0, 0, 0 }, { 60, 0, 0 }, { 60, 40, 0 }, { 0, 40, 0 }, { 0, 0, 0 }, { 0, 0, 0 } };
        ASSERT_TRUE(doc->AddEntity(kHatchType, box, 6, "WIN_SOLID"));
        // AddEntity gives no handle to the new entity, so it is reached as the last in the list.
        // The colour has to be set before the next entity is added, or it would go to the wrong
        // one.
        Entities().back()->SetColor(RGB(255, 0, 0));
        CPoint3D line[] = { { 60, 40, 0 }, { 100, 80, 0 } };
        ASSERT_TRUE(doc->AddEntity(kLineType, line, 2, ""));
        Entities().back()->SetColor(RGB(0, 0, 0));
        // The repaint asked for here takes place when the loop runs on the next line, so the
        // drawing is on the screen before anything is exported.
        view->Invalidate();
        test_support::LetTheLoopRun();
    }
    // Through the menu: the file name, then the setup dialog.
    void ExportThroughMenu(const QString& path, const ExportCase& c, int* setups)
    {
        // The answers keep the address of this local and a reference to the case, so both dialogs
        // must be over before the function returns.
        int files = 0;
        // The dialog opens in the pictures' folder.
        app->paths[kBmpDir] = QFileInfo(path).absolutePath().toUtf8().constData();
        // Only the file's own name is typed; the folder comes from the path set just above.
        // Without that setting red.bmp would land elsewhere and the caller's existence check would
        // fail.
        test_support::WhenFileDialogShownType(QFileInfo(path).fileName(), &files);
        test_support::WhenModalShown(
            kSetupTitle,
            [&c](QWidget* window) {
                // A person reads the dialog before pressing anything.
                test_support::LetTheLoopRun();
                // The buttons come first because pressing them is what enables the fields typed
                // into below, such as the three components beside the transparent colour.
                for (const char* text : c.buttons) {
                    QAbstractButton* button = test_support::ButtonOf(window, text);
                    // The row's text is added to the failure because a case can press several
                    // buttons.
                    ASSERT_TRUE(button) << text;
                    // On the label's first letters, where a person aims (a
                    // radio button takes clicks on its mark and text only).
                    test_support::UserClick(
                        button, QPoint(std::min(button->width() / 2, 24), button->height() / 2));
                    // A radio button or check box must end up checked, which shows that the click
                    // really hit it. A plain push button has no such state and passes by the
                    // second half of the condition.
                    EXPECT_TRUE(button->isChecked() || !button->isCheckable()) << text;
                }
                // Collected only now, since the presses above change which fields are enabled. The
                // order is that of findChildren, and the row's values are handed out in the same
                // order.
                std::vector<QLineEdit*> enabled;
                for (QLineEdit* edit : window->findChildren<QLineEdit*>())
                    if (edit->isEnabled() && edit->isVisible())
                        enabled.push_back(edit);
                // More fields than values is allowed and the rest keep their contents; fewer would
                // make the loop below index past the end.
                ASSERT_GE(enabled.size(), c.typed.size());
                for (std::size_t i = 0; i < c.typed.size(); ++i)
                    test_support::UserTypeOver(enabled[i], c.typed[i]);
                test_support::Press(window, "OK");
            },
            setups);
        Command(kImageFile);
        // Handles whatever events the command left queued before the counts and the file are
        // looked at.
        QApplication::processEvents();
        EXPECT_EQ(files, 1);
    }
};

// Checks run from coarse to fine: the file exists, identify agrees on its size and kind, the
// format's own checker accepts it, and two pixels have the right colours. A missing outside
// program skips the case instead of failing it.
TEST_P(ImageExportWindowTest, RedRectangleThroughSaveAsPicture)
{
    const ExportCase& c = GetParam();
    for (const char* program : { "identify", "/usr/bin/python3" })
        if (!Installed(program))
            GTEST_SKIP() << program << " is not installed (imagemagick, python3-pil)";
    // An installed Python does not mean that Pillow is there; a failed import ends the interpreter
    // with a nonzero code.
    if (RunProgram("/usr/bin/python3", { "-c", "import PIL" }).exitCode != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    // Rows without a checker, the BMP ones, hold a null pointer here, so it has to be tested
    // before it is used as a name.
    if (c.checker && !Installed(c.checker))
        GTEST_SKIP() << c.checker << " is not installed";
    if (QString(c.file).endsWith(".gif") && !CanWriteGif())
        GTEST_SKIP() << "this build writes no GIF files (libgif-dev)";

    DrawRedRectangle();
    CRect extent;
    // The extent serves only as a guard that the drawing is visible and of a useful size in the
    // window. It is normalized first because its edges may come in reverse order, which would make
    // the width negative.
    ASSERT_TRUE(doc->GetScreenExtents(&extent, FALSE, view, nullptr));
    extent.NormalizeRect();
    ASSERT_GT(extent.Width(), 20);

    const QString path = dir.path() + "/" + c.file;
    int setups = 0;
    ExportThroughMenu(path, c, &setups);
    // Exactly one setup dialog per export; a second one would also have raised the count.
    EXPECT_EQ(setups, 1);
    ASSERT_TRUE(QFileInfo::exists(path)) << c.file;
    // No file matching the temporary name patterns may stay behind next to the finished picture.
    EXPECT_EQ(QDir(dir.path()).entryList({ "*.tmp-*", "_T_*" }, QDir::Files).size(), 0);

    // identify: size, depth, type and colours.
    const ProgramRun identify = RunProgram("identify", { "-verbose", path });
    ASSERT_EQ(identify.exitCode, 0) << identify.out.toStdString();
    // A geometry such as 200x160+0+0 yields 200 and 160; the offsets after them are ignored.
    const QRegularExpressionMatch size
        = QRegularExpression("(\\d+)x(\\d+)").match(Field(identify.out, "Geometry"));
    ASSERT_TRUE(size.hasMatch()) << identify.out.toStdString();
    const int width = size.captured(1).toInt();
    const int height = size.captured(2).toInt();
    // At the screen's resolution (the zoom 1), drawn at twice the size and
    // halved, whatever the view's zoom.
    CPoint3D corners[2] = { { 0, 0, 0 }, { 100, 80, 0 } };
    // The corners are converted in place, and the division by the zoom below gives the size at
    // zoom 1. For example, corners 400 pixels apart at zoom 2 call for a picture 200 pixels wide,
    // give or take 3.
    view->WorldToDevice(corners, corners, 2);
    const double zoom = view->GetZoomFactor();
    EXPECT_NEAR(width, std::fabs(corners[1].x - corners[0].x) / zoom, 3);
    EXPECT_NEAR(height, std::fabs(corners[1].y - corners[0].y) / zoom, 3);
    // Only the first word of a field is compared, so a format given as JPEG followed by a
    // description in brackets still equals JPEG. A value without a space, such as 4/8-bit, is
    // compared whole.
    for (const auto& [name, value] : c.fields)
        EXPECT_EQ(Field(identify.out, name).section(' ', 0, 0), value) << name;
    if (c.mostColours) {
        // A missing field converts to 0 and fails the lower bound. That bound also rejects a
        // picture of a single colour, which would satisfy the upper limit alone.
        const int colours = Field(identify.out, "Colors").toInt();
        EXPECT_GE(colours, 2);
        EXPECT_LE(colours, c.mostColours);
    }
    // The outside checker.
    if (c.checker) {
        const QString checker = c.checker;
        // The path alone is the default; gifsicle needs --info to describe the file instead of
        // writing it out, and jpeginfo needs -c to test its integrity.
        QStringList arguments { path };
        if (checker == "gifsicle")
            arguments = { "--info", path };
        else if (checker == "jpeginfo")
            arguments = { "-c", path };
        else if (checker == "pngcheck")
            arguments = { path };
        const ProgramRun check = RunProgram(checker, arguments);
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        // The pattern wants a line break, blank or opening bracket before the word, or the start
        // of the text. So non-interlaced does not count as interlaced, and the single letters P
        // and N are not found inside longer words.
        for (const char* word : c.says)
            EXPECT_TRUE(check.out.contains(QRegularExpression(
                QString("(^|[\\s(])%1([\\s,:]|$)").arg(QRegularExpression::escape(word)))))
                << word << " in " << check.out.toStdString();
        // Here the plain substring search is the stricter choice, as the words must not turn up in
        // any form.
        if (checker == "gifsicle" && c.says.empty()) {
            EXPECT_FALSE(check.out.contains("interlaced")) << check.out.toStdString();
            EXPECT_FALSE(check.out.contains("transparent")) << check.out.toStdString();
        }
    }

    // Pillow: inside the rectangle (30, 20) and on the paper above it (30, 64).
    const int insideX = width * 30 / 100, insideY = height * 60 / 80;
    const int paperX = width * 30 / 100, paperY = height * 16 / 80;
    // The conversion to RGBA gives palette, grey and true colour files the same four components,
    // so one comparison serves all the formats. The script prints width, height and then the two
    // pixels on a single line.
    const QString script
        = QString("from PIL import Image\n"
                  "im = Image.open(%1).convert('RGBA')\n"
                  "print(*im.size, *im.getpixel((%2, %3)), *im.getpixel((%4, %5)))\n")
              .arg("'" + path + "'")
              .arg(insideX)
              .arg(insideY)
              .arg(paperX)
              .arg(paperY);
    const ProgramRun pil = RunProgram("/usr/bin/python3", { "-c", script });
    ASSERT_EQ(pil.exitCode, 0) << pil.out.toStdString();
    const QStringList values = pil.out.simplified().split(' ');
    // Two sizes and twice four components make ten. As error output is merged in, a warning from
    // Python would also change the count and be shown.
    ASSERT_EQ(values.size(), 10) << pil.out.toStdString();
    EXPECT_EQ(values[0].toInt(), width);
    EXPECT_EQ(values[1].toInt(), height);
    const int inside[4] = { c.red.r, c.red.g, c.red.b, c.red.a };
    const int paper[4] = { c.paper.r, c.paper.g, c.paper.b, c.paper.a };
    // The inside pixel starts at index 2 and the paper pixel at index 6. With transparent paper
    // only its alpha, component 3, is still compared.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(values[2 + i].toInt(), inside[i], c.loss) << "inside, component " << i;
        if (paper[3] == 0 && i < 3)
            continue; // a transparent pixel's colour is not looked at
        EXPECT_NEAR(values[6 + i].toInt(), paper[i], c.loss) << "paper, component " << i;
    }
    // A successful export shows the user no message.
    EXPECT_TRUE(messages.requests().empty());
}

// The case names become part of the test names, so they must be unique and consist of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(EachFormat, ImageExportWindowTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

class ImageExportCancelTest : public test_support::DrawingWindowTest { };

// The file name has already been accepted when the setup dialog is cancelled, so this is the last
// point at which the user can still back out without a file.
TEST_F(ImageExportCancelTest, CancelledOptionsWriteNothingAndSayNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 50, 30, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const QString path = dir.path() + "/cancelled.png";
    int files = 0;
    int setups = 0;
    app->paths[kBmpDir] = dir.path().toUtf8().constData();
    test_support::WhenFileDialogShownType("cancelled.png", &files);
    test_support::WhenModalShown(
        kSetupTitle, [](QWidget* window) { test_support::Press(window, "Cancel"); }, &setups);
    Command(kImageFile);
    QApplication::processEvents();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(messages.requests().empty());
    // The image export answers that it wrote nothing.
    test_support::WhenFileDialogShownType("cancelled.png", &files);
    // Both answers are registered afresh for the second run, which calls the export directly
    // instead of going through the menu.
    test_support::WhenModalShown(
        kSetupTitle, [](QWidget* window) { test_support::Press(window, "Cancel"); }, &setups);
    EXPECT_EQ(ExportSelectionImage(*doc), 0);
    // The counter carries on from the first run, so 2 means one more dialog.
    EXPECT_EQ(setups, 2);
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace

namespace {

// Starts with one line drawn and nothing selected, and lets each test decide whether to select it
// before sending a save command.
class ImageSaveCommandsTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp. Without this check the
        // code below would go on to use a window that may not exist.
        if (HasFatalFailure())
            return;
        CPoint3D line[] = { { 0, 0, 0 }, { 50, 30, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
        app->paths[kBmpDir] = dir.path().toUtf8().constData();
    }
    // The next save dialog gets `name`, the setup dialog OK.
    void AnswerDialogs(const char* name)
    {
        test_support::WhenFileDialogShownType(name, &files);
        test_support::WhenModalShown(
            kSetupTitle, [](QWidget* window) { test_support::Press(window, "OK"); }, &setups);
    }
    bool IsFormat(const QString& path, const char* format)
    {
        // The %m format makes identify print just the file's format, judged from its contents, so
        // a wrong format under the right extension is noticed. A file that is missing or
        // unreadable counts as not being of the format.
        const ProgramRun run = RunProgram("identify", { "-format", "%m", path });
        return run.exitCode == 0 && run.out.trimmed() == format;
    }
    // These are members because the registered answers keep their addresses after AnswerDialogs
    // has returned.
    int files = 0;
    int setups = 0;
};

TEST_F(ImageSaveCommandsTest, SaveAsJpegOfASelectionAsksAtOnce)
{
    if (!Installed("identify"))
        GTEST_SKIP() << "identify is not installed (imagemagick)";
    // With a selection in place the command has its area already and goes straight to the dialogs.
    Command(10133); // Select All
    ASSERT_TRUE(doc->HasSelection());
    AnswerDialogs("selection.jpg");
    Command(10905);
    QApplication::processEvents();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(IsFormat(dir.path() + "/selection.jpg", "JPEG"));
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(ImageSaveCommandsTest, SaveBitmapWithNothingSelectedTakesADraggedRectangleFirst)
{
    if (!Installed("identify"))
        GTEST_SKIP() << "identify is not installed (imagemagick)";
    ASSERT_FALSE(doc->HasSelection());
    Command(10208);
    QApplication::processEvents();
    // The command stays current while it waits for the rectangle, and no dialog has opened yet.
    EXPECT_EQ(doc->GetCurrentCommand(), 10208);
    EXPECT_EQ(files, 0);
    // Must come before the drag, whose end opens the dialogs.
    AnswerDialogs("screen.bmp");
    Drag(QPoint(100, 100), QPoint(300, 250));
    QApplication::processEvents();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(setups, 1);
    // The comparison is exact, and BMP3 is identify's name for the version 3 bitmap, so plain BMP
    // would not match.
    EXPECT_TRUE(IsFormat(dir.path() + "/screen.bmp", "BMP3"));
}

TEST_F(ImageSaveCommandsTest, SaveAsJpegWithNothingSelectedStartsItsRectangle)
{
    Command(10905);
    QApplication::processEvents();
    // Unlike the bitmap command, which stays current under its own number, this one hands over to
    // 10912 for the rectangle.
    EXPECT_EQ(doc->GetCurrentCommand(), 10912);
    EXPECT_EQ(files, 0);
    Key(Qt::Key_Escape);
}

} // namespace

namespace {

// The export service as later callers (publishing) use it.
class ExportImageFileTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CPoint3D line[] = { { 0, 0, 0 }, { 100, 50, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
        CPoint3D corners[2] = { { 0, 0, 0 }, { 100, 50, 0 } };
        view->WorldToDevice(corners, corners, 2);
        // Dividing by the view's zoom gives the width at zoom 1, which the tests then multiply by
        // the zoom they expect.
        unitWidth = std::fabs(corners[1].x - corners[0].x) / view->GetZoomFactor();
    }
    // Exports, checks the result code and returns the file as read back from disk. When no file
    // was written the returned image is null, so callers that expect a refusal ignore it.
    QImage Export(const char* name, int format, CPictureExportOptions& options,
        ImageExportResult expected = ImageExportResult::kWritten)
    {
        const QString path = dir.path() + "/" + name;
        int error = -1;
        EXPECT_EQ(ExportImageFile(
                      *doc, view, path.toUtf8().constData(), format, options, nullptr, &error),
            expected);
        return QImage(path);
    }
    double unitWidth = 0.0; // the line's width in pixels at zoom 1
};

TEST_F(ExportImageFileTest, TheResolutionSetsTheZoomWhateverTheViewsZoom)
{
    // The defaults are the screen's resolution with anti-aliasing: 96 / 96 = 1, doubled because
    // the picture is drawn at twice the size and halved afterwards.
    EXPECT_DOUBLE_EQ(ImageExportScale(CPictureExportOptions(), 96.0, 0.0), 2.0);
    struct Case {
        int mode, ppi;
        BOOL antiAliasing;
        double zoom; // what the picture is drawn at, after the halving
    };
    // At 192 ppi the zoom is 192 / 96 = 2, with or without anti-aliasing, because its doubling is
    // undone by the halving. Mode 0 ignores the custom value of 0 and gives 1, and 48 ppi gives
    // 0.5.
    for (const Case c : { Case { 2, 192, 0, 2.0 }, Case { 2, 192, 1, 2.0 }, Case { 0, 0, 0, 1.0 },
             Case { 2, 48, 0, 0.5 } }) {
        CPictureExportOptions options;
        options.resolutionMode = c.mode;
        options.customResolution = c.ppi;
        options.antiAliasing = c.antiAliasing;
        options.colorDepth = 3;
        const QImage picture = Export("zoom.png", kPictureFormatPng, options);
        // The extent takes in the pen's few pixels beyond the ends.
        EXPECT_NEAR(picture.width(), unitWidth * c.zoom, 6) << c.ppi << " " << c.antiAliasing;
    }
    CPictureExportOptions twelve;
    twelve.resolutionMode = 2;
    twelve.customResolution = 1200; // 12.5 with anti-aliasing: the view keeps 12
    // 1200 / 96 = 12.5, doubled to 25. The function returns the scale as calculated; the limit of
    // 12 takes effect only when the view is zoomed.
    EXPECT_DOUBLE_EQ(ImageExportScale(twelve, 96.0, 0.0), 25.0);
    twelve.resolutionMode = 1;
    // Mode 1 takes the last argument in place of the custom resolution, which is still 1200: 600 /
    // 96 = 6.25, doubled to 12.5.
    EXPECT_DOUBLE_EQ(ImageExportScale(twelve, 96.0, 600.0), 12.5);
    twelve.resolutionMode = 2;
    twelve.customResolution = 600;
    const QImage clamped = Export("twelve.bmp", kPictureFormatBmp, twelve);
    // 600 ppi asks for 12.5, the view stops at 12, and the halving leaves 6 times the unit width,
    // not 6.25.
    EXPECT_NEAR(clamped.width(), unitWidth * 6.0, 12);
}

TEST_F(ExportImageFileTest, TheViewKeepsItsZoomAndCentre)
{
    const double zoom = view->GetZoomFactor();
    CPoint3D before { 10, 10, 0 };
    // The same world point is converted before and after the export. It lands on the same device
    // position only if the zoom and the centre have both been put back.
    view->WorldToDevice(&before, &before, 1);
    CPictureExportOptions options;
    Export("view.bmp", kPictureFormatBmp, options);
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), zoom);
    CPoint3D after { 10, 10, 0 };
    view->WorldToDevice(&after, &after, 1);
    EXPECT_DOUBLE_EQ(after.x, before.x);
    EXPECT_DOUBLE_EQ(after.y, before.y);
}

TEST_F(ExportImageFileTest, OnlyHiddenLayersExportNothing)
{
    const int layer = Entities().front()->GetLayer();
    constexpr BYTE kVisible = 2; // the layer flag of a shown layer
    // Clears just the visible bit and keeps the layer's other flags. The line is the only entity,
    // so nothing is left to draw.
    doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) & ~kVisible));
    CPictureExportOptions options;
    Export("hidden.png", kPictureFormatPng, options, ImageExportResult::kEmptyDrawing);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/hidden.png"));
}

TEST_F(ExportImageFileTest, AUserBackgroundFillsGifAndPngButNotBmp)
{
    CPictureExportOptions options;
    options.backgroundUserDefined = 1;
    options.background[0] = 0;
    options.background[1] = 0;
    options.background[2] = 255;
    options.colorDepth = 3;
    options.antiAliasing = 0;
    // Away from the line, near the top left corner.
    EXPECT_EQ(Export("ground.png", kPictureFormatPng, options).pixel(3, 0) & 0xFFFFFF, 0x0000FFu);
    if (CanWriteGif()) {
        EXPECT_EQ(
            Export("ground.gif", kPictureFormatGif, options).pixel(3, 0) & 0xFFFFFF, 0x0000FFu);
    }
    // The same options leave the bitmap's ground white.
    EXPECT_EQ(Export("ground.bmp", kPictureFormatBmp, options).pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ExportImageFileTest, AFileThatCannotBeWrittenIsAFailureWithItsReason)
{
    CPictureExportOptions options;
    const QString path = dir.path() + "/no/such/folder/x.png";
    // Starts at 0 so that the ENOENT checked below can only have come from the call.
    int error = 0;
    EXPECT_EQ(ExportImageFile(*doc, view, path.toUtf8().constData(), kPictureFormatPng, options,
                  nullptr, &error),
        ImageExportResult::kFailed);
    EXPECT_EQ(error, ENOENT);
}

} // namespace

namespace {

class ImageExportFillsTest : public test_support::DrawingWindowTest { };

// A gradient fill comes out as the window shows it: the colours across the
// rectangle run as they run on the screen, at the export's own resolution.
TEST_F(ImageExportFillsTest, AGradientFillRunsAsOnTheScreen)
{
    // The fill has to be chosen before the rectangle is drawn, since it applies to the shapes that
    // follow.
    Command(10523); // Solid Fill: the shapes drawn next are filled
    Command(10029); // Rectangle
    Click(QPoint(300, 200));
    Click(QPoint(600, 450));
    QApplication::processEvents();
    Command(10000);
    Command(10480); // Gradient Fill
    // The middle of the rectangle: (300 + 600) / 2 = 450 and (200 + 450) / 2 = 325.
    Click(QPoint(450, 325));
    Click(QPoint(450, 250));
    Click(QPoint(520, 250));
    QApplication::processEvents();
    // The gradient must have gone to the existing rectangle and not have added an entity of its
    // own.
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_EQ(Entities()[0]->GetFillKind(), 2);
    const QImage shown = Shown();
    CRect extent;
    ASSERT_TRUE(doc->GetScreenExtents(&extent, FALSE, view, nullptr));
    extent.NormalizeRect();

    CPictureExportOptions options;
    options.resolutionMode = 2;
    // Twice 96, so the picture has about twice the window's pixels each way and cannot be compared
    // pixel by pixel; the loop below compares by proportion.
    options.customResolution = 192;
    options.colorDepth = 3;
    const QString path = dir.path() + "/gradient.png";
    ASSERT_EQ(ExportImageFile(*doc, view, path.toUtf8().constData(), kPictureFormatPng, options),
        ImageExportResult::kWritten);
    const QImage exported(path);
    ASSERT_FALSE(exported.isNull());
    // At tenths of the rectangle's width and height.
    int compared = 0;
    // Columns at 1, 5 and 9 tenths and rows at 1 to 9 tenths make 3 x 9 = 27 points, all clear of
    // the outer edges. For a picture 600 wide and a screen extent 300 wide, across = 5 reads
    // column 300 of the one and 150 from the left of the other.
    for (int across = 1; across <= 9; across += 4)
        for (int down = 1; down <= 9; ++down) {
            const QRgb screen = shown.pixel(extent.left + extent.Width() * across / 10,
                extent.top + extent.Height() * down / 10);
            const QRgb picture
                = exported.pixel(exported.width() * across / 10, exported.height() * down / 10);
            EXPECT_NEAR(qRed(picture), qRed(screen), 12) << across << ", " << down;
            EXPECT_NEAR(qGreen(picture), qGreen(screen), 12) << across << ", " << down;
            EXPECT_NEAR(qBlue(picture), qBlue(screen), 12) << across << ", " << down;
            ++compared;
        }
    EXPECT_EQ(compared, 27);
    // And it is a gradient (it runs down), not one colour.
    EXPECT_NE(exported.pixel(exported.width() / 2, exported.height() / 10),
        exported.pixel(exported.width() / 2, exported.height() * 9 / 10));
}

} // namespace
