// The drawing handed to other programs, in the real window: Copy puts the
// selection on the clipboard as the drawing's own data and as PNG and SVG
// pictures at the presented scale (its larger side 300 units, 4 % margin),
// and leaves the view as it was; another program's drawing pasted or dropped
// comes in whole or not at all. Another program reading the copy (xclip, a
// second Tessaly process) runs under a private X server.
#include "commands/exec/exec_clipboard.h"
#include "document/selection_presentation.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dib.h"
#include "platform/drop_target.h"
#include "platform/global_memory.h"

#include "../../support/drawing_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WORD kCopy = 57634;
constexpr WORD kPaste = 57637;
constexpr WORD kUndo = 57643;
constexpr WORD kSelectTool = 10000;
constexpr const char* kDrawingType = "application/x-tessaly";

// A person's drawing: three sides of a box of lines, 400 by 200 pixels on
// the screen, open on the left (a closed one would be filled).
class HandedDrawingWindow : public test_support::DrawingWindowTest {
protected:
    int DrawBox()
    {
        std::vector<CPoint3D> box { WorldAt(QPoint(200, 150)), WorldAt(QPoint(600, 150)),
            WorldAt(QPoint(600, 350)), WorldAt(QPoint(200, 350)) };
        const int id = NewEntity(kLineType, box.data(), int(box.size()));
        doc->UpdateViewWindows();
        QApplication::processEvents();
        return id;
    }
    // Picks the box on its top side with the select tool.
    void SelectBox()
    {
        Command(kSelectTool);
        QApplication::processEvents();
        Click(QPoint(800, 550));
        QApplication::processEvents();
        Click(QPoint(400, 150));
        QApplication::processEvents();
    }
    int EntityCount() const { return int(Entities().size()); }
    std::vector<int> SelectedIds() const
    {
        std::vector<int> ids;
        for (CEntity* entity : Entities())
            if (entity->GetMark() & 1)
                ids.push_back(entity->GetID());
        return ids;
    }
};

// Whether the picture's pixel is paper white.
bool IsWhite(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

TEST_F(HandedDrawingWindow, CopyOffersTheDrawingAndItsPicturesAtThePresentedScale)
{
    const int box = DrawBox();
    ASSERT_GT(box, 0);
    SelectBox();
    ASSERT_EQ(SelectedIds(), std::vector<int> { box });
    const double zoom = view->GetZoomFactor();
    const QImage before = Shown();

    Command(kCopy);
    QApplication::processEvents();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QStringList formats = data->formats();
    EXPECT_TRUE(formats.contains(kDrawingType)) << formats.join(", ").toStdString();
    EXPECT_TRUE(formats.contains("image/png")) << formats.join(", ").toStdString();
    if (HasSvgPresentation()) {
        EXPECT_TRUE(formats.contains("image/svg+xml")) << formats.join(", ").toStdString();
    }
    const std::vector<BYTE> archive = WriteSelectionArchive(*doc);
    EXPECT_EQ(data->data(kDrawingType).toStdString(),
        std::string(reinterpret_cast<const char*>(archive.data()), archive.size()));

    // 400 by 200 on the screen: 300 by 150 in the picture, with a margin of
    // 12 on every side (a unit more or less for the outline's own pixels).
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_NEAR(png.width(), 324, 3);
    EXPECT_NEAR(png.height(), 174, 3);
    // The bitmap that other formats are made from is the same picture.
    ASSERT_TRUE(OpenClipboard(nullptr));
    QImage dib;
    if (HGLOBAL block = GetClipboardData(CF_DIB)) {
        dib = PackedDibToImage(static_cast<const BYTE*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    EXPECT_EQ(dib.size(), png.size());
    // The margin is paper; the box's top side runs along inside it.
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const bool inMargin
                = x < 10 || y < 10 || x >= png.width() - 10 || y >= png.height() - 10;
            if (inMargin) {
                ASSERT_TRUE(IsWhite(png, x, y)) << x << "," << y;
            }
        }
    }
    int side = 0;
    for (int x = 20; x < png.width() - 20; ++x)
        for (int y = 10; y < 16; ++y)
            side += IsWhite(png, x, y) ? 0 : 1;
    EXPECT_GE(side, png.width() - 40);
    EXPECT_TRUE(IsWhite(png, png.width() / 2, png.height() / 2));

    if (HasSvgPresentation()) {
        QXmlStreamReader svg(data->data("image/svg+xml"));
        ASSERT_TRUE(svg.readNextStartElement());
        EXPECT_EQ(svg.name().toString().toStdString(), "svg");
        EXPECT_EQ(svg.attributes().value("viewBox").toString().toStdString(),
            QString("0 0 %1 %2").arg(png.width()).arg(png.height()).toStdString());
        int shapes = 0;
        while (!svg.atEnd()) {
            if (svg.readNext() == QXmlStreamReader::StartElement
                && (svg.name() == QLatin1String("path") || svg.name() == QLatin1String("polyline")))
                ++shapes;
        }
        EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
        EXPECT_GE(shapes, 1);
    }

    // The view and the drawing are as they were.
    EXPECT_EQ(view->GetZoomFactor(), zoom);
    EXPECT_EQ(SelectedIds(), std::vector<int> { box });
    EXPECT_EQ(doc->GetOffscreenDrawFlag(), 0);
    EXPECT_EQ(doc->GetEmbeddedDrawing(), 0);
    EXPECT_EQ(Shown(), before);
}

// Another program's drawing that breaks off: Paste and a click place
// nothing, and the drawing and its selection are as they were.
TEST_F(HandedDrawingWindow, AForeignDrawingThatBreaksOffIsNotPasted)
{
    const int box = DrawBox();
    SelectBox();
    ASSERT_EQ(SelectedIds(), std::vector<int> { box });
    Command(kCopy);
    QApplication::processEvents();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    const QByteArray whole = QGuiApplication::clipboard()->mimeData()->data(kDrawingType);
    ASSERT_GT(whole.size(), 100);
    auto* cut = new QMimeData;
    cut->setData(kDrawingType, whole.left(whole.size() / 2));
    QGuiApplication::clipboard()->setMimeData(cut);
    QApplication::processEvents();

    const int next = doc->GetNextEntityID();
    Command(kPaste);
    Click(QPoint(700, 500));
    QApplication::processEvents();
    EXPECT_EQ(doc->GetNextEntityID(), next);
    EXPECT_EQ(EntityCount(), 1);
    EXPECT_EQ(SelectedIds(), std::vector<int> { box });
}

// The window of another program that drags the drawing's own data from a
// press on it, as another copy of Tessaly would.
class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        resize(120, 80);
    }
    DROPEFFECT result = DROPEFFECT_NONE;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::size_t(m_bytes.size()));
        std::memcpy(GlobalLock(block), m_bytes.constData(), std::size_t(m_bytes.size()));
        GlobalUnlock(block);
        COleDataSource source;
        source.CacheGlobalData(GetNativeClipboardFormat(), block);
        result = source.DoDragDrop(DROPEFFECT_COPY);
    }

private:
    QByteArray m_bytes;
};

TEST_F(HandedDrawingWindow, ADroppedDrawingComesInWholeAtTheDropPointOrNotAtAll)
{
    const int box = DrawBox();
    SelectBox();
    Command(kCopy);
    QApplication::processEvents();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    const QByteArray whole = QGuiApplication::clipboard()->mimeData()->data(kDrawingType);
    ASSERT_GT(whole.size(), 100);

    const struct {
        const char* name;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        { "the whole drawing", whole, true },
        { "a drawing cut short", whole.left(whole.size() / 2), false },
    };
    const QPoint dropAt(750, 520);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = EntityCount();
        const int firstNew = doc->GetNextEntityID();
        DragSource other(c.bytes);
        other.move(frame->GetWidget()->geometry().topLeft() + QPoint(20, 20));
        other.show();
        QApplication::processEvents();
        QTimer::singleShot(0, [&] {
            test_support::UserMove(widget, dropAt - QPoint(40, 0));
            test_support::UserMove(widget, dropAt);
            test_support::UserRelease(widget, dropAt);
        });
        test_support::UserPress(&other, QPoint(60, 40));
        QApplication::processEvents();
        if (!c.taken) {
            EXPECT_EQ(other.result, DROPEFFECT_NONE);
            EXPECT_EQ(EntityCount(), before);
            EXPECT_EQ(doc->GetNextEntityID(), firstNew);
            EXPECT_EQ(SelectedIds(), std::vector<int> { box });
            continue;
        }
        EXPECT_EQ(other.result, DROPEFFECT_COPY);
        ASSERT_EQ(EntityCount(), before + 1);
        CEntity* dropped = doc->GetEntity(firstNew);
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->GetTypeCode(), kLineType);
        EXPECT_EQ(SelectedIds(), std::vector<int> { firstNew });
        // The copy's lower-left corner is the drop point.
        CPoint3D low, high;
        dropped->GetExtents(low, high);
        const QPoint corner = WidgetAt(CPoint3D(low.x, low.y, 0));
        EXPECT_LE((corner - dropAt).manhattanLength(), 3) << corner.x() << "," << corner.y();
        // One step takes the drop back.
        Command(kUndo);
        QApplication::processEvents();
        EXPECT_EQ(EntityCount(), before);
        // The box is the person's selection again for the next case.
        SelectBox();
    }
}

// Another program reads the copy from the X clipboard: xclip lists the
// three types and hands the PNG picture to identify, and a second Tessaly
// process pastes the drawing's own data. The test runs itself again on the
// xcb platform under a private X server (xvfb-run).
std::string RunToEnd(QProcess& process, int limit = 30000)
{
    QDeadlineTimer deadline(limit);
    // The clipboard's owner answers requests from its event loop.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return process.readAllStandardOutput().toStdString();
}

// What this run of the test is: the first, on the test platform, starts
// the X server; the copy, inside it, copies and asks xclip; the paste, a
// second process of the program, pastes.
QByteArray Role()
{
    return QGuiApplication::platformName() == "xcb" ? qgetenv("TESSALY_HANDED_ROLE") : QByteArray();
}

// This test run again in its own program with `role`, after `before` (a
// program and its arguments that start it), to its end.
std::string RunAgain(QProcess& process, const char* role, QStringList before, int limit)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TESSALY_HANDED_ROLE", role);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    before << QCoreApplication::applicationFilePath()
           << "--gtest_filter=HandedDrawingWindow.AnotherProgramReadsTheCopy";
    const QString program = before.takeFirst();
    process.start(program, before);
    return RunToEnd(process, limit);
}

TEST_F(HandedDrawingWindow, AnotherProgramReadsTheCopy)
{
    const QByteArray role = Role();
    if (role == "paste") {
        ASSERT_EQ(EntityCount(), 0);
        Command(kPaste);
        Click(QPoint(300, 300));
        QApplication::processEvents();
        ASSERT_EQ(EntityCount(), 1);
        CEntity* pasted = Entities()[0];
        EXPECT_EQ(pasted->GetTypeCode(), kLineType);
        EXPECT_EQ(pasted->GetPointCount(), 4);
        return;
    }
    if (role != "copy") {
        const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
        const QString xclip = QStandardPaths::findExecutable("xclip");
        const QString identify = QStandardPaths::findExecutable("identify");
        if (xvfb.isEmpty() || xclip.isEmpty() || identify.isEmpty())
            GTEST_SKIP() << "xvfb-run, xclip or identify is not installed (xvfb, xclip, "
                            "imagemagick: tools/install-deps)";
        QProcess inner;
        const std::string output = RunAgain(
            inner, "copy", { xvfb, "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp" }, 120000);
        ASSERT_EQ(inner.state(), QProcess::NotRunning) << output;
        EXPECT_EQ(inner.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }

    DrawBox();
    SelectBox();
    Command(kCopy);
    QApplication::processEvents();

    QProcess targets;
    targets.start("xclip", { "-selection", "clipboard", "-o", "-t", "TARGETS" });
    const std::string listed = RunToEnd(targets);
    EXPECT_NE(listed.find("application/x-tessaly\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("image/png\n"), std::string::npos) << listed;
    if (HasSvgPresentation()) {
        EXPECT_NE(listed.find("image/svg+xml\n"), std::string::npos) << listed;
    }

    QProcess picture;
    picture.start("sh",
        { "-c", "xclip -selection clipboard -o -t image/png | identify -format '%m %wx%h' -" });
    const std::string identified = RunToEnd(picture);
    int width = 0, height = 0;
    char kind[8] = {};
    ASSERT_EQ(std::sscanf(identified.c_str(), "%7s %dx%d", kind, &width, &height), 3) << identified;
    EXPECT_STREQ(kind, "PNG");
    EXPECT_NEAR(width, 324, 3);
    EXPECT_NEAR(height, 174, 3);

    // A second process of the program pastes what this one copied.
    QProcess second;
    const std::string output = RunAgain(second, "paste", {}, 60000);
    EXPECT_EQ(second.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
