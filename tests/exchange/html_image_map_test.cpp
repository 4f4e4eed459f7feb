// The HTML image map's writer: the page, byte for byte; hostile link, title
// and file name texts checked by tidy and xmllint; the picture's size and
// the areas on it; no page without a picture; linked files copied beside the
// page but never over a file.
#include "../support/drawing_window.h"
#include "entities/group.h"
#include "exchange/export/html_image_map.h"
#include "geometry/type_codes.h"
#include "raster/image_writers.h"
#include "raster/picture_export_options.h"
#include "ui/dialogs/image_output_setup_dlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

struct ProgramRun {
    int exitCode = -1;
    QString out;
};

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

bool Installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture's options as the image map takes them: the dialog defaults of
// the format (screen resolution, anti-aliasing on).
CPictureExportOptions DefaultOptions(int format)
{
    return GetSharedPictureExportOptions(UINT(format));
}

class HtmlImageMapTest : public test_support::DrawingWindowTest {
protected:
    int AddLine(std::vector<CPoint3D> points)
    {
        return NewEntity(kLineType, points.data(), int(points.size()));
    }
    // A red filled rectangle, its corners in world units.
    CEntity* AddRedBox(double left, double bottom, double right, double top)
    {
        CPoint3D box[] = { { left, bottom, 0 }, { right, bottom, 0 }, { right, top, 0 },
            { left, top, 0 }, { left, bottom, 0 }, { left, bottom, 0 } };
        if (!doc->AddEntity(kHatchType, box, 6, "WIN_SOLID"))
            return nullptr;
        CEntity* entity = Entities().back();
        entity->SetColor(RGB(255, 0, 0));
        return entity;
    }
    ImageMapOutcome Write(const char* format, const char* name, const QString& folder = {})
    {
        CPictureExportOptions options = DefaultOptions(ImageMapFormatCode(format));
        const QByteArray where = (folder.isEmpty() ? dir.path() : folder).toUtf8();
        return WriteHtmlImageMap(*doc, view, where.constData(), format, name, options);
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
};

// The example: the first page since the program started, a JPEG named Plan
// of a drawing 400 by 300 pixels that holds one linked object (a group, whose
// area is its rectangle) at (10, 20)-(110, 70) of the picture.
TEST_F(HtmlImageMapTest, ThePageOfPlanIsExactlyTheExpectedText)
{
    // The map counter is the program's: the first page is the first of a
    // program of its own.
    if (qEnvironmentVariableIsEmpty("TESSALY_FIRST_PAGE")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TESSALY_FIRST_PAGE", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { "--gtest_filter=HtmlImageMapTest.ThePageOfPlanIsExactlyTheExpectedText" });
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    // At the screen's resolution one unit is one pixel, and an outline's
    // picture reaches one pixel past its points on every side.
    ASSERT_TRUE(AddLine({ { 0, 0, 0 }, { 398, 298, 0 } }));
    const int member = AddLine({ { 11, 231, 0 }, { 107, 277, 0 } });
    ASSERT_TRUE(member);
    // Groups are not opened: a linked member gives no area of its own.
    doc->GetEntity(member)->SetHyperlink("inner.htm");
    CGroup* group = doc->GroupEntities(&member, 1);
    ASSERT_TRUE(group);
    group->SetHyperlink("next.htm");
    doc->SetTitle("Plan");

    const ImageMapOutcome outcome = Write("JPG", "Plan");
    ASSERT_EQ(outcome.result, ImageExportResult::kWritten) << outcome.osError;
    const QByteArray expected = "<!doctype html public \"-//IETF//DTD HTML//EN//2.0\">\r\n"
                                "<html>\r\n"
                                "<head>\r\n"
                                "<meta name=\"Generator\" content=\"Tessaly\"><title> (Plan) "
                                "</title>\r\n"
                                "</head>\r\n"
                                "<body bgcolor=\"#ffffff\" link=\"#0000ff\" text=\"#000000\">\r\n"
                                "<a name=Page1> </a>\r\n"
                                "<img width=400 height=300 border=0 src=Planimg0.jpg "
                                "usemap=\"#map201\">\r\n"
                                "<map name =\"map201\">\r\n"
                                "<area shape=\"rect\" coords=\" 10, 20, 110, 70 \" href = "
                                "\"next.htm\">\r\n"
                                "</map>\r\n"
                                "</body>\r\n"
                                "</html>";
    EXPECT_EQ(ReadAll(Path("Plan.htm")).toStdString(), expected.toStdString());
    const QImage picture(Path("Planimg0.jpg"), "JPEG");
    EXPECT_EQ(picture.size(), QSize(400, 300));
    // The next page takes the next map.
    doc->SetTitle("Plan.tsy");
    const char* format = CanWriteGif() ? "GIF" : "PNG";
    const QString secondPicture = CanWriteGif() ? "Planimg0.gif" : "Planimg0.png";
    ASSERT_EQ(Write(format, "Plan.htm").result, ImageExportResult::kWritten);
    const QByteArray second = ReadAll(Path("Plan.htm"));
    EXPECT_TRUE(second.contains("<title> (Plan.tsy) </title>\r\n"));
    EXPECT_TRUE(second.contains(
        ("src=" + secondPicture + " usemap=\"#map202\">\r\n<map name =\"map202\">").toUtf8()));
    EXPECT_TRUE(QFileInfo::exists(Path(secondPicture)));
}

// Each area lies on its object in the picture, whatever the view's zoom and
// the export's anti-aliasing; identify reads the picture at the <img> size;
// the topmost object's area comes first; a member of a group gives none.
TEST_F(HtmlImageMapTest, AreasLieOnTheirObjectsInThePicture)
{
    if (!Installed("identify"))
        GTEST_SKIP() << "identify is not installed (imagemagick)";
    struct Case {
        const char* name;
        BOOL antiAliasing;
    };
    for (const Case c : { Case { "smooth", TRUE }, Case { "plain", FALSE } }) {
        SCOPED_TRACE(c.name);
        doc->EraseAllEntities();
        CEntity* lower = AddRedBox(20, 30, 120, 90);
        ASSERT_TRUE(lower);
        lower->SetHyperlink("lower.htm");
        CEntity* upper = AddRedBox(200, 150, 260, 210);
        ASSERT_TRUE(upper);
        upper->SetHyperlink("upper.htm");
        ASSERT_TRUE(AddLine({ { 0, 0, 0 }, { 300, 240, 0 } }));
        view->Invalidate();
        test_support::LetTheLoopRun();

        CPictureExportOptions options = DefaultOptions(kPictureFormatPng);
        options.antiAliasing = c.antiAliasing;
        const QByteArray folder = dir.path().toUtf8();
        ASSERT_EQ(WriteHtmlImageMap(*doc, view, folder.constData(), "png", c.name, options).result,
            ImageExportResult::kWritten);
        const QString page = QString::fromUtf8(ReadAll(Path(QString(c.name) + ".htm")));
        const QString picturePath = Path(QString(c.name) + "img0.png");

        const QRegularExpressionMatch size
            = QRegularExpression("<img width=(\\d+) height=(\\d+) ").match(page);
        ASSERT_TRUE(size.hasMatch()) << page.toStdString();
        const ProgramRun identify = RunProgram("identify", { "-format", "%w %h", picturePath });
        ASSERT_EQ(identify.exitCode, 0) << identify.out.toStdString();
        EXPECT_EQ(identify.out.trimmed(), size.captured(1) + " " + size.captured(2));

        const QImage picture(picturePath);
        QRegularExpressionMatchIterator areas
            = QRegularExpression("<area shape=\"poly\" coords=\"([^\"]*)\" href = \"([^\"]*)\">")
                  .globalMatch(page);
        QStringList links;
        while (areas.hasNext()) {
            const QRegularExpressionMatch area = areas.next();
            links << area.captured(2);
            const QStringList numbers = area.captured(1).split(',', Qt::SkipEmptyParts);
            ASSERT_GE(numbers.size(), 6);
            int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
            for (int i = 0; i + 1 < numbers.size(); i += 2) {
                left = std::min(left, numbers[i].trimmed().toInt());
                right = std::max(right, numbers[i].trimmed().toInt());
                top = std::min(top, numbers[i + 1].trimmed().toInt());
                bottom = std::max(bottom, numbers[i + 1].trimmed().toInt());
            }
            // Red inside the area, paper just outside it.
            const auto red = [&picture](int x, int y) {
                const QColor colour = picture.pixelColor(x, y);
                return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
            };
            EXPECT_TRUE(red((left + right) / 2, (top + bottom) / 2));
            EXPECT_TRUE(red(left + 2, top + 2)) << left << "," << top;
            EXPECT_TRUE(red(right - 2, bottom - 2)) << right << "," << bottom;
            EXPECT_FALSE(red(left - 3, (top + bottom) / 2));
            EXPECT_FALSE(red(right + 3, (top + bottom) / 2));
            EXPECT_FALSE(red((left + right) / 2, top - 3));
            EXPECT_FALSE(red((left + right) / 2, bottom + 3));
        }
        EXPECT_EQ(links, QStringList({ "upper.htm", "lower.htm" }));
    }
}

// Texts a drawing may carry that would break a page written as it stands.
struct HostileCase {
    const char* name;
    const char* link; // the object's hyperlink
    const char* title; // the drawing's title
    const char* file; // the page's name
};

const HostileCase kHostile[] = {
    { "QuotesEndTheAttribute", "next.htm\" onmouseover=\"alert(1)", "Plan", "Plan" },
    { "TagsInTheLink", "page.htm?a=<b>&c=\"d\"", "Plan", "Plan" },
    { "ScriptInTheTitle", "next.htm", "</title><script>alert(\"&\")</script>", "Plan" },
    { "FileNameWithQuotesAndBlanks", "next.htm", "Plan", "my \"plan\" <&> 'x'" },
    { "AmpersandsEverywhere", "http://example.com/?a=1&amp;b=2&", "R&D <draft>", "R&D" },
    { "MailWithSubject", "mailto:ann@example.com?subject=\"<hi>\"&body=&", "Plan", "Plan" },
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostilePageTest : public HtmlImageMapTest,
                        public ::testing::WithParamInterface<HostileCase> { };

TEST_P(HostilePageTest, TidyAndXmllintFindNoErrorAndTheTextsComeBackWhole)
{
    const HostileCase& c = GetParam();
    for (const char* program : { "tidy", "xmllint", "python3" })
        if (!Installed(program))
            GTEST_SKIP() << program << " is not installed (tidy, libxml2-utils, python3)";
    CEntity* box = AddRedBox(0, 0, 100, 60);
    ASSERT_TRUE(box);
    box->SetHyperlink(c.link);
    doc->SetTitle(c.title);
    const ImageMapOutcome outcome = Write("PNG", c.file);
    ASSERT_EQ(outcome.result, ImageExportResult::kWritten) << outcome.osError;
    const QString page = QString::fromUtf8(outcome.pagePath.GetString());

    const ProgramRun tidy = RunProgram("tidy", { "-e", "-q", page });
    // 2 is tidy's answer when it found errors (1: warnings only).
    EXPECT_LT(tidy.exitCode, 2) << tidy.out.toStdString();
    EXPECT_FALSE(tidy.out.contains("Error:")) << tidy.out.toStdString();
    const ProgramRun xmllint = RunProgram("xmllint", { "--html", "--noout", page });
    EXPECT_EQ(xmllint.exitCode, 0) << xmllint.out.toStdString();
    EXPECT_TRUE(xmllint.out.trimmed().isEmpty()) << xmllint.out.toStdString();

    // A browser's parser reads back the very texts, each inside its place.
    const char* script = "import sys, html.parser\n"
                         "class P(html.parser.HTMLParser):\n"
                         "    title = ''\n"
                         "    intitle = False\n"
                         "    def handle_starttag(self, tag, attrs):\n"
                         "        a = dict(attrs)\n"
                         "        if tag == 'title': self.intitle = True\n"
                         "        if tag == 'img': print('src', a.get('src'))\n"
                         "        if tag == 'area': print('href', a.get('href'), sorted(a))\n"
                         "        if tag not in ('html','head','meta','title','body','a','img',"
                         "'map','area'): print('tag', tag)\n"
                         "    def handle_endtag(self, tag):\n"
                         "        if tag == 'title': self.intitle = False\n"
                         "    def handle_data(self, data):\n"
                         "        if self.intitle: self.title += data\n"
                         "p = P()\n"
                         "p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                         "print('title', p.title)\n";
    const ProgramRun parsed = RunProgram("python3", { "-c", script, page });
    ASSERT_EQ(parsed.exitCode, 0) << parsed.out.toStdString();
    QString name = QString::fromUtf8(c.file);
    name = name.left(name.lastIndexOf('.') < 0 ? name.size() : name.lastIndexOf('.'));
    const QString expected = "src " + QString::fromUtf8(QUrl::toPercentEncoding(name + "img0.png"))
        + "\nhref " + QString::fromUtf8(c.link) + " ['coords', 'href', 'shape']\ntitle  ("
        + QString::fromUtf8(c.title) + ") \n";
    EXPECT_EQ(parsed.out.toStdString(), expected.toStdString());
    // The picture is where its src says.
    EXPECT_TRUE(QFileInfo::exists(Path(name + "img0.png")));
}

INSTANTIATE_TEST_SUITE_P(Texts, HostilePageTest, ::testing::ValuesIn(kHostile),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A drawing without links gives an empty map; a script link writes no area.
TEST_F(HtmlImageMapTest, ObjectsWithoutSafeLinksGiveAnEmptyMap)
{
    ASSERT_TRUE(AddLine({ { 0, 0, 0 }, { 120, 80, 0 } }));
    CEntity* box = AddRedBox(10, 10, 60, 40);
    ASSERT_TRUE(box);
    box->SetHyperlink("javascript:alert(1)");
    const ImageMapOutcome outcome = Write("PNG", "Plain");
    ASSERT_EQ(outcome.result, ImageExportResult::kWritten);
    const QString page = QString::fromUtf8(ReadAll(Path("Plain.htm")));
    EXPECT_TRUE(QRegularExpression("<map name =\"map(\\d+)\">\r\n</map>\r\n</body>\r\n</html>$")
                    .match(page)
                    .hasMatch())
        << page.toStdString();
}

// A picture that cannot be written leaves no page, and says why; a drawing
// with nothing to show writes neither.
TEST_F(HtmlImageMapTest, NoPageWithoutItsPicture)
{
    CEntity* box = AddRedBox(0, 0, 100, 60);
    ASSERT_TRUE(box);
    box->SetHyperlink("next.htm");
    // A folder where the picture would go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Planimg0.png"));
    const ImageMapOutcome blocked = Write("PNG", "Plan");
    EXPECT_EQ(blocked.result, ImageExportResult::kFailed);
    EXPECT_NE(blocked.osError, 0);
    EXPECT_EQ(QString::fromUtf8(blocked.failedPath.GetString()), Path("Planimg0.png"));
    EXPECT_FALSE(QFileInfo::exists(Path("Plan.htm")));

    // Nothing on the drawing but an erased object.
    box->SetErased(TRUE);
    const ImageMapOutcome empty = Write("JPG", "Empty");
    EXPECT_EQ(empty.result, ImageExportResult::kEmptyDrawing);
    EXPECT_FALSE(QFileInfo::exists(Path("Empty.htm")));
    EXPECT_FALSE(QFileInfo::exists(Path("Emptyimg0.jpg")));
    EXPECT_TRUE(QDir(dir.path()).entryList({ "*.tmp-*" }, QDir::Files | QDir::Hidden).isEmpty());
}

// A file: hyperlink's file is copied beside the page under its own name, and
// its area links that name; a file already there (the page itself, too)
// stays as it was.
TEST_F(HtmlImageMapTest, LinkedFilesAreCopiedButNeverOverAFile)
{
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    const auto makeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(makeFile(sources.path() + "/notes.doc", "the meeting notes"));
    ASSERT_TRUE(makeFile(sources.path() + "/notes.txt", "new notes"));
    ASSERT_TRUE(makeFile(sources.path() + "/Plan.htm", "another page"));
    ASSERT_TRUE(makeFile(Path("notes.txt"), "the user's own notes"));
    struct Linked {
        const char* file;
        double x;
    };
    for (const Linked l :
        { Linked { "notes.doc", 0 }, Linked { "notes.txt", 150 }, Linked { "Plan.htm", 300 } }) {
        CEntity* box = AddRedBox(l.x, 0, l.x + 100, 60);
        ASSERT_TRUE(box);
        const QByteArray url = QUrl::fromLocalFile(sources.path() + "/" + l.file).toEncoded();
        box->SetHyperlink(url.constData());
    }
    ASSERT_EQ(Write("PNG", "Plan").result, ImageExportResult::kWritten);
    EXPECT_EQ(ReadAll(Path("notes.doc")), "the meeting notes");
    EXPECT_EQ(ReadAll(Path("notes.txt")), "the user's own notes");
    const QByteArray page = ReadAll(Path("Plan.htm"));
    EXPECT_TRUE(page.startsWith("<!doctype html")) << page.toStdString();
    for (const char* name : { "notes.doc", "notes.txt", "Plan.htm" })
        EXPECT_TRUE(page.contains(QByteArray("href = \"") + name + "\">")) << name;
}

} // namespace
