// The Line Type menu in a real drawing window: its smart and dash items show
// their styles' pictures (the line-style pictures the More Line sheet's
// lists show), the current style raised, and a click on a picture chooses
// its style.
#include "../support/drawing_window.h"

#include <QMenu>
#include <QTimer>
#include <QWidgetAction>

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLineStyle = 10092;

// What a pop-up showed of its items: the name, and the picture of each.
struct ShownItem {
    std::string name;
    QImage picture; // null for an item shown as its text
};

class LineTypePicturesWindowTest : public test_support::DrawingWindowTest {
protected:
    // Opens the Line Type menu, goes into its pop-up `into`, reads its items
    // and clicks `choose` there.
    std::vector<ShownItem> OpenAndChoose(const QString& into, const QString& choose)
    {
        std::vector<ShownItem> shown;
        QMenu* top = nullptr;
        QTimer poll;
        poll.setInterval(5);
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                if (++tries > 2000)
                    poll.stop();
                return;
            }
            if (!top) {
                top = menu;
                for (QAction* a : menu->actions())
                    if (a->text() == into) {
                        test_support::UserClick(menu, menu->actionGeometry(a).center());
                        return;
                    }
                ADD_FAILURE() << "no " << into.toStdString();
                poll.stop();
                menu->close();
                return;
            }
            if (menu == top)
                return;
            poll.stop();
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                ShownItem item { a->text().toStdString(), {} };
                if (auto* drawn = qobject_cast<QWidgetAction*>(a))
                    if (QWidget* w = drawn->defaultWidget())
                        item.picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
                shown.push_back(item);
                if (a->text() == choose)
                    chosen = a;
            }
            if (chosen)
                test_support::UserClick(menu, menu->actionGeometry(chosen).center());
            else
                top->close();
        });
        poll.start();
        Command(kLineStyle);
        test_support::LetTheLoopRun();
        return shown;
    }
    static QImage Picture(int id)
    {
        return QImage(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(id))
            .convertToFormat(QImage::Format_RGB32);
    }
    // Whether `picture` holds `part` with its top left corner at `at`.
    static bool Holds(const QImage& picture, const QImage& part, QPoint at)
    {
        if (picture.width() < at.x() + part.width() || picture.height() < at.y() + part.height())
            return false;
        return picture.copy(QRect(at, part.size())) == part;
    }
};

// Every smart-line item shows its style's picture, 6 pixels in from its
// left and 4 from its top; the current style (Road, after it was chosen) is
// raised by a frame, the others are not.
TEST_F(LineTypePicturesWindowTest, TheSmartLineItemsShowTheirPictures)
{
    Command(kIdle);
    const std::vector<ShownItem> items = OpenAndChoose("Sm&art Line", "Road");
    const std::vector<std::string> names { "Road", "RailRoad", "River", "Film", "Pulse", "Star",
        "Chain", "Lightning", "People" };
    const int pictures[] = { 5411, 5412, 5413, 5416, 5415, 5414, 5417, 5418, 5419 };
    ASSERT_EQ(items.size(), names.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(items[k].name, names[k]);
        ASSERT_FALSE(items[k].picture.isNull()) << "shown as its picture";
        const QImage picture = Picture(pictures[k]);
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(Holds(items[k].picture, picture, QPoint(6, 4)));
    }
    // The click on Road's picture chose it for the new lines.
    EXPECT_EQ(app->GetLineType(), 1);

    const std::vector<ShownItem> again = OpenAndChoose("Sm&art Line", "");
    ASSERT_EQ(again.size(), names.size());
    const QRgb road = again[0].picture.pixel(0, 0);
    const QRgb river = again[2].picture.pixel(0, 0);
    EXPECT_NE(road, river) << "the current style is framed";
    EXPECT_EQ(river, again[3].picture.pixel(0, 0));
}

// The dash items show the dash pictures; Dash Type3 chooses dash type -3.
TEST_F(LineTypePicturesWindowTest, TheDashItemsShowTheirPictures)
{
    Command(kIdle);
    const std::vector<ShownItem> items = OpenAndChoose("&Dash  Line", "Dash Type3");
    ASSERT_EQ(items.size(), 8u);
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(items[k].name, "Dash Type" + std::to_string(k + 1));
        ASSERT_FALSE(items[k].picture.isNull());
        EXPECT_TRUE(Holds(items[k].picture, Picture(5209 + int(k)), QPoint(6, 4)));
    }
    EXPECT_EQ(app->GetLineType(), -3);
}

} // namespace
