// Embedded objects as a user meets them: Insert Object from the menu with
// the file typed into its dialog, the object shown, saved and opened again
// (its storage checked with olefile), opened in the default program (the
// URL caught instead of a program started), its copy changed and the change
// undone in one step; and files dropped on the view from another program.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"

#include "geometry/type_codes.h"
#include "items/ole_draw_item.h"
#include "items/rect_item.h"
#include "platform/desktop_open.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr WORD kInsertObject = 57856;
constexpr WORD kUndo = 10007;
constexpr WORD kPasteSpecial = 57639;

// Four quarters, 40 x 30 pixels: red, blue over green, yellow.
QImage Quarters()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y,
                x < 20 ? (y < 15 ? qRgb(200, 0, 0) : qRgb(0, 160, 0))
                       : (y < 15 ? qRgb(0, 0, 210) : qRgb(240, 200, 0)));
    return image;
}

const std::vector<QRgb> kQuarterColours
    = { qRgb(200, 0, 0), qRgb(0, 0, 210), qRgb(0, 160, 0), qRgb(240, 200, 0) };

std::vector<BYTE> FileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// python3 with olefile on the file: its output, or "skip" without it.
std::string Ole(const std::string& script, const std::string& path)
{
    const std::string command = "/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO("
                                "sys.argv[1]); "
        + script + "\" " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "skip";
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = pclose(pipe);
    if (out.find("No module named") != std::string::npos)
        return "skip";
    return status == 0 ? out : "failed: " + out;
}

class EmbeddedObjectWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        previousOpener = SetDefaultProgramOpener([this](const std::string& url) {
            urls.push_back(QUrl(QString::fromStdString(url)));
            return true;
        });
    }
    void TearDown() override
    {
        SetDefaultProgramOpener(previousOpener);
        DrawingWindowTest::TearDown();
    }
    QString WriteQuarters(const char* name)
    {
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(Quarters().save(path, "PNG"));
        return path;
    }
    std::vector<COleDrawEntity*> Objects() const
    {
        std::vector<COleDrawEntity*> objects;
        for (CEntity* entity : Entities())
            if (auto* object = dynamic_cast<COleDrawEntity*>(entity))
                objects.push_back(object);
        return objects;
    }
    // The object's frame in the view's client units.
    CRect ClientFrame(const COleDrawEntity* entity) const
    {
        const CPoint3D corners[2] = { entity->FramePoint(0), entity->FramePoint(2) };
        POINT device[2] {};
        view->WorldToDevicePoints(corners, device, 2);
        const CPoint scroll = view->GetScrollPosition();
        CRect rect(device[0].x - scroll.x, device[0].y - scroll.y, device[1].x - scroll.x,
            device[1].y - scroll.y);
        rect.NormalizeRect();
        return rect;
    }
    // The colours shown at the middles of the frame's four quarters.
    static std::vector<QRgb> QuarterColours(const QImage& shown, const CRect& frame)
    {
        std::vector<QRgb> colours;
        for (const auto& [fx, fy] : { std::pair(0.25, 0.25), std::pair(0.75, 0.25),
                 std::pair(0.25, 0.75), std::pair(0.75, 0.75) })
            colours.push_back(shown.pixel(frame.left + int(frame.Width() * fx),
                                  frame.top + int(frame.Height() * fy))
                & 0xFFFFFF);
        for (QRgb& colour : colours)
            colour |= 0xFF000000;
        return colours;
    }
    QPoint WidgetPointOf(const CRect& clientFrame) const
    {
        CPoint origin(0, 0);
        view->ClientToScreen(&origin);
        const QPoint at = widget->mapFromGlobal(QPoint(origin.x, origin.y));
        return at + QPoint(clientFrame.CenterPoint().x, clientFrame.CenterPoint().y);
    }

    DefaultProgramOpener previousOpener;
    std::vector<QUrl> urls;
};

TEST_F(EmbeddedObjectWindow, InsertedFileIsShownSavedOpenedAndItsChangeIsOneUndoStep)
{
    const QString source = WriteQuarters("quarters.png");
    int shown = 0;
    // The dialog opens in the current folder; the name is typed there.
    const QString folder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    test_support::WhenFileDialogShownType("quarters.png", &shown);
    Command(kInsertObject);
    QApplication::processEvents();
    QDir::setCurrent(folder);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(Objects().size(), 1u);
    // The view is not scrolled: the object fills (100, 100)-(200, 200).
    EXPECT_EQ(ClientFrame(Objects()[0]), CRect(100, 100, 200, 200));
    EXPECT_EQ(QuarterColours(Shown(), CRect(100, 100, 200, 200)), kQuarterColours);

    SaveAndReopen("embedded.tsy");
    const std::string saved = (dir.path() + "/embedded.tsy").toStdString();
    const std::string listed = Ole("print(sorted('/'.join(e) for e in f.listdir(storages=True)"
                                   " if e[0].startswith('Embedding')))",
        saved);
    if (listed != "skip") {
        EXPECT_EQ(listed, "['Embedding 1', 'Embedding 1/Contents', 'Embedding 1/Presentation']\n");
        const std::string same = Ole("sys.stdout.write(str(f.openstream('Embedding 1/Contents')"
                                     ".read() == open(sys.argv[2],'rb').read()))",
            saved + " " + source.toStdString());
        EXPECT_EQ(same, "True");
    }
    const std::vector<COleDrawEntity*> objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    COleDrawEntity* entity = objects[0];
    ASSERT_TRUE(entity->GetOleItem());
    EXPECT_EQ(entity->GetOleItem()->GetOwner(), entity);
    const CRect frame = ClientFrame(entity);
    const QImage reopened = Shown();
    EXPECT_EQ(QuarterColours(reopened, frame), kQuarterColours);
    test_support::ExpectPicture(
        reopened.copy(frame.left - 10, frame.top - 10, frame.Width() + 20, frame.Height() + 20),
        "items/embedded_object");

    // A double click on the object opens its copy in the default program;
    // the object shows hatched while it is open.
    const QPoint at = WidgetPointOf(frame);
    Click(at);
    const QRect inside(frame.left, frame.top, frame.Width(), frame.Height());
    DoubleClick(at);
    ASSERT_EQ(urls.size(), 1u);
    test_support::ExpectPicture(Shown().copy(inside), "items/embedded_object_open");
    ASSERT_TRUE(urls[0].isLocalFile());
    const QString copy = urls[0].toLocalFile();
    EXPECT_EQ(QFileInfo(copy).fileName(), "quarters.png");
    EXPECT_NE(copy, source);
    EXPECT_EQ(
        QFileInfo(QFileInfo(copy).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
        QFileDevice::Permissions());
    EXPECT_EQ(FileBytes(copy), FileBytes(source));

    // The program saves the copy: the drawing takes the new picture.
    QImage purple(40, 30, QImage::Format_RGB32);
    purple.fill(qRgb(128, 0, 128));
    ASSERT_TRUE(purple.save(copy, "PNG"));
    const std::vector<BYTE> changed = FileBytes(copy);
    QDeadlineTimer limit(20000);
    while (!limit.hasExpired() && Objects().size() == 1 && Objects()[0]->GetOleItem()
        && *Objects()[0]->GetOleItem()->GetContents() != changed)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(Objects().size(), 1u);
    ASSERT_TRUE(Objects()[0]->GetOleItem());
    ASSERT_EQ(*Objects()[0]->GetOleItem()->GetContents(), changed);
    EXPECT_EQ(QuarterColours(Shown(), frame), std::vector<QRgb>(4, qRgb(128, 0, 128)));
    EXPECT_TRUE(doc->IsModified());

    // One Undo gives the picture back.
    Command(kUndo);
    QApplication::processEvents();
    ASSERT_EQ(Objects().size(), 1u);
    ASSERT_TRUE(Objects()[0]->GetOleItem());
    EXPECT_EQ(*Objects()[0]->GetOleItem()->GetContents(), FileBytes(source));
    EXPECT_EQ(QuarterColours(Shown(), frame), kQuarterColours);

    // Saved once more after the Undo: the object shown takes it, and one
    // Undo again gives the first picture back.
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(qRgb(0, 128, 64));
    ASSERT_TRUE(green.save(copy, "PNG"));
    const std::vector<BYTE> again = FileBytes(copy);
    QDeadlineTimer second(20000);
    while (!second.hasExpired() && Objects().size() == 1 && Objects()[0]->GetOleItem()
        && *Objects()[0]->GetOleItem()->GetContents() != again)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(Objects().size(), 1u);
    ASSERT_EQ(*Objects()[0]->GetOleItem()->GetContents(), again);
    EXPECT_EQ(QuarterColours(Shown(), frame), std::vector<QRgb>(4, qRgb(0, 128, 64)));
    Command(kUndo);
    QApplication::processEvents();
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(*Objects()[0]->GetOleItem()->GetContents(), FileBytes(source));
}

TEST_F(EmbeddedObjectWindow, DroppedFilesAreEmbeddedOrOpenedAndTextIsNoFile)
{
    const QString picture = WriteQuarters("dropped.png");
    const QPoint dropAt(300, 250);
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(picture) });
    EXPECT_TRUE(test_support::UserDropFromOutside(widget, dropAt, &files));
    ASSERT_EQ(Objects().size(), 1u);
    const CRect frame = ClientFrame(Objects()[0]);
    // Its top-left corner where it was let go, 100 pixels wide, 4 : 3.
    EXPECT_EQ(frame.TopLeft(), ClientAt(dropAt));
    EXPECT_EQ(frame.Width(), 100);
    EXPECT_EQ(frame.Height(), 75);
    EXPECT_EQ(QuarterColours(Shown(), frame), kQuarterColours);

    // Neither a name in plain text nor a file that is gone is taken.
    struct Case {
        const char* what;
        QString text;
        QString url;
    };
    const Case refused[] = {
        { "text naming a drawing", dir.path() + "/missing.tsy is a drawing", QString() },
        { "a file that is gone", QString(), dir.path() + "/gone.png" },
    };
    for (const Case& c : refused) {
        QMimeData data;
        if (!c.text.isEmpty())
            data.setText(c.text);
        if (!c.url.isEmpty())
            data.setUrls({ QUrl::fromLocalFile(c.url) });
        EXPECT_FALSE(test_support::UserDropFromOutside(widget, dropAt, &data)) << c.what;
        EXPECT_EQ(Objects().size(), 1u) << c.what;
    }

    // A drawing file opens in a window of its own; the untouched drawing
    // the drop landed on (saved just now) gives way to it.
    const QString saved = dir.path() + "/saved.tsy";
    const QString drawing = dir.path() + "/other.tsy";
    ASSERT_TRUE(doc->OnSaveDocument(saved.toUtf8().constData()));
    ASSERT_TRUE(QFile::copy(saved, drawing));
    // File managers give the path as text too: the file is what counts.
    QMimeData drawings;
    drawings.setUrls({ QUrl::fromLocalFile(drawing) });
    drawings.setText(drawing);
    EXPECT_TRUE(test_support::UserDropFromOutside(widget, dropAt, &drawings));
    for (int i = 0; i < 50
         && (!app->GetCurrentDocument() || app->GetCurrentDocument()->GetViews().size() != 1);
         ++i)
        QApplication::processEvents();
    ASSERT_TRUE(app->GetCurrentDocument());
    TakeCurrentDrawing();
    EXPECT_EQ(std::string(doc->GetPathName().GetString()), drawing.toStdString());
    // The drawing as it was saved, with its one object.
    EXPECT_EQ(Objects().size(), 1u);
}

TEST_F(EmbeddedObjectWindow, PasteSpecialPutsAPictureObjectWhereTheCursorStands)
{
    QGuiApplication::clipboard()->setImage(Quarters().scaled(96, 72));
    const QPoint at(420, 260);
    Move(at);
    QApplication::processEvents();
    int shown = 0;
    test_support::WhenModalShown(
        "Paste Special",
        [](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>();
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text().toStdString(), "Picture (object)");
            test_support::UserPressButton(test_support::ButtonOf(dialog, "OK"));
        },
        &shown);
    Command(kPasteSpecial);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    std::vector<CRectItem*> items;
    for (std::size_t position = doc->GetFirstDrawItemPosition(); position != 0;)
        if (auto* item = dynamic_cast<CRectItem*>(doc->GetNextDrawItem(position)))
            items.push_back(item);
    ASSERT_EQ(items.size(), 1u);
    // An inch wide (96 pixels), three quarters of one high.
    EXPECT_EQ(items[0]->GetSize(), CSize(100, -75));
    EXPECT_TRUE(doc->IsModified());
    // Its top-left corner is the view's current point, where the cursor is.
    const CRect rect = items[0]->GetRect();
    const CPoint scroll = view->GetScrollPosition();
    const CRect client(rect.left * 96 / 100 - scroll.x, -rect.top * 96 / 100 - scroll.y,
        rect.right * 96 / 100 - scroll.x, -rect.bottom * 96 / 100 - scroll.y);
    const CPoint cursor = ClientAt(at);
    EXPECT_LE(std::abs(client.left - cursor.x) + std::abs(client.top - cursor.y), 2)
        << client.left << "," << client.top << " for " << cursor.x << "," << cursor.y;
    EXPECT_EQ(QuarterColours(Shown(), client), kQuarterColours);
}

TEST_F(EmbeddedObjectWindow, PasteSpecialPutsTheCopiedDrawingWhereTheCursorStands)
{
    CPoint3D diagonal[2] = { WorldAt(QPoint(100, 300)), WorldAt(QPoint(160, 260)) };
    const int line = NewEntity(kLineType, diagonal, 2);
    ASSERT_GT(line, 0);
    doc->SetEntityFlags(line, 1);
    doc->RebuildSelection();
    Command(57634); // Copy
    QApplication::processEvents();
    const int firstNew = doc->GetNextEntityID();
    const QPoint at(500, 400);
    Move(at);
    QApplication::processEvents();
    test_support::WhenModalShown("Paste Special", [](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_TRUE(list && list->count() >= 1);
        EXPECT_EQ(list->item(0)->text().toStdString(), "Tessaly Drawing");
        test_support::UserPressButton(test_support::ButtonOf(dialog, "OK"));
    });
    Command(kPasteSpecial);
    QApplication::processEvents();
    ASSERT_GT(doc->GetNextEntityID(), firstNew);
    CPoint3D low(1e300, 1e300, 0);
    for (int id = firstNew; id < doc->GetNextEntityID(); ++id) {
        CPoint3D a, b;
        if (CEntity* entity = doc->GetEntity(id); entity && !entity->IsErased()) {
            entity->GetExtents(a, b);
            low.x = std::min(low.x, a.x);
            low.y = std::min(low.y, a.y);
        }
    }
    // The copy's lower corner is the point under the cursor.
    const QPoint corner = WidgetAt(low);
    EXPECT_LE((corner - at).manhattanLength(), 2) << corner.x() << "," << corner.y();
}

} // namespace
