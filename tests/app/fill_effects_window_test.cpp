// Fill Effects as a person uses it: a rectangle drawn and picked, the sheet
// from the menu, two colours and a style chosen, OK; the view shows the
// gradient, the saved drawing opened again shows it too, and so does the
// page printed to PDF (read back by pdftoppm).
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/modal_answer.h"
#include "../support/user_fields.h"
#include "../support/when_shown.h"
#include "entities/text_entity.h"
#include "platform/wnd_widget.h"
#include "raster/dib_image.h"
#include "raster/gradient_renderer.h"
#include "ui/dialogs/fill_effects_sheet.h"
#include "ui/dialogs/gradient_buttons.h"
#include "ui/dialogs/text_art_dlg.h"
#include "ui/dialogs/text_art_fill_popup.h"
#include "ui/framework/color_picker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

namespace {

// Evaluated for the call's side effect during static initialisation, so the registration is done
// before the tests run; the result itself is not read, hence maybe_unused.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRectangle = 10029;
// This command and kGradientFill both open a sheet titled "Fill Effects". They differ in what OK
// reaches: this one changes the first selected object, kGradientFill every selected one, or the
// defaults when nothing is selected.
constexpr WORD kFillEffects = 10988;
constexpr WORD kGradientFill = 10524;
constexpr WORD kFileSaveAs = 10020;
constexpr WORD kFileOpen = 57601;
constexpr WORD kFilePrint = 10017;
constexpr WORD kTextArt = 10838;
// The two colours have the same green, 40, and swap red and blue between 40 and 240. A gradient
// between them can therefore be followed by its red channel alone, as the Text Art test does.
constexpr COLORREF kFirst = RGB(240, 40, 40);
constexpr COLORREF kSecond = RGB(40, 40, 240);

// The colours "More Colors..." answers with, one a call.
std::deque<COLORREF>& ChosenColours()
{
    // The queue is one object shared by the whole program and outlives a test, so TearDown empties
    // it; a colour left over would otherwise answer the first request of the next test.
    static std::deque<COLORREF> colours;
    return colours;
}

// Stands in for the colour dialog once SetUp has installed it. It ignores the starting colour and
// the parent window; with an empty queue it returns false and leaves `chosen` as it was.
bool ChooseNext(COLORREF, CWnd*, COLORREF& chosen)
{
    if (ChosenColours().empty())
        return false;
    // The colour is copied out before pop_front, because the reference from front() is no longer
    // valid once the element is gone.
    chosen = ChosenColours().front();
    ChosenColours().pop_front();
    return true;
}

QRgb Rgb(COLORREF c)
{
    // A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the channels are
    // moved one by one. RGB(240, 40, 40) is 0x002828F0 and becomes 0xFFF02828.
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The renderer's picture of a gradient over a w x h box.
QImage Rendered(CFillEffect f, int w, int h)
{
    CDibSection section;
    section.Create(w, h, 24);
    // Declared after the section, so it is destroyed before it, while the memory DC it was given
    // still exists.
    std::unique_ptr<CGradientRenderer> renderer;
    const RECT rect { 0, 0, w, h };
    // The renderer is given the addresses of the effect's fields rather than their values. They
    // point into `f`, this function's own copy, which lives until the return and keeps the
    // caller's effect out of the renderer's reach.
    renderer = std::make_unique<CGradientRenderer>(&f.firstColor, &f.secondColor, &f.colorMode,
        &f.gradientStyle, &f.variant, &f.shade, &f.preset, rect);
    renderer->CreateForMemoryDC(section.GetDC());
    renderer->Resize(w, h);
    renderer->InitScene();
    renderer->Render();
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // The section's rows are stored bottom up and its pixels are three bytes with blue first.
        // With h = 10, picture row 0 is read from stored row 9 and row 9 from stored row 0. Rows
        // are stepped by the stride, since a stored row can be longer than 3 * w bytes.
        const BYTE* row = section.GetBits() + section.GetStride() * std::size_t(h - 1 - y);
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return out;
}

// The largest difference in one channel, from 0 to 255, not the sum of the three; alpha is
// ignored. For kFirst and kSecond it is 200, so a limit of 1 means that no channel is off by more
// than one step.
int Difference(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)) });
}

bool Have(const char* tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// The sheet behind its window.
CShapeFillEffectsPropSheet* SheetOf(QWidget* window)
{
    auto* frame = dynamic_cast<WndWidget*>(window);
    // Either cast may give null: the window may not be a WndWidget, or its owner may be something
    // other than this sheet. Callers assert on the result before they touch a page.
    return frame ? dynamic_cast<CShapeFillEffectsPropSheet*>(frame->owner()) : nullptr;
}

// The text is compared with its ampersand, so callers write "&Radial" and not "Radial". Hidden
// buttons are passed over, so the page that holds the button has to be the one in front; with no
// match the result is null.
QAbstractButton* RadioOf(QWidget* window, const QString& text)
{
    for (auto* radio : window->findChildren<QAbstractButton*>())
        if (radio->text() == text && radio->isVisible())
            return radio;
    return nullptr;
}

// A click on a radio button's circle, where a person clicks it.
void ClickRadio(QWidget* window, const QString& text)
{
    QAbstractButton* radio = RadioOf(window, text);
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is
    // recorded and the caller goes on with its next line. The same holds for the other void
    // helpers here.
    ASSERT_TRUE(radio) << text.toStdString();
    // The circle sits at the left end of the button and is about as wide as the button is high, so
    // half the height serves for both coordinates: a button 20 pixels high is clicked at (10, 10).
    test_support::UserClick(radio, QPoint(radio->height() / 2, radio->height() / 2));
    QApplication::processEvents();
}

// Gives each test a drawing window whose folders, colour chooser and remembered page settings are
// under the test's control. The gradient page and the sheet keep their last settings in static
// members, so what one test confirms with OK would be the starting state of the next; SetUp takes
// a copy of them and TearDown puts it back.
class FillEffectsWindow : public test_support::DrawingWindowTest {
protected:
    // The user's data folder, where imported pictures go, is one of the
    // test's own.
    void PrepareApplication() override
    {
        app->paths[kDrawingDir] = dir.path().toUtf8().constData();
        app->programDirectory = dir.path().toUtf8().constData();
        previousDataHome = qgetenv("XDG_DATA_HOME");
        // Asked separately because qgetenv returns an empty array both for a variable that is
        // unset and for one set to nothing. TearDown needs the difference to choose between
        // setting the variable and removing it.
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // The picture page test expects imported files below this folder, in tessaly/textures, and
        // so can tell them from those in the program's own TEXTURE folder.
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    }
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        SetCustomColorChooser(&ChooseNext);
        // The values are given by position, so their order has to follow the members of
        // FillEffectDefaults: style, colour mode, first colour, second colour, preset. TearDown
        // reads them back by name.
        saved = { CGradientPage::s_nShadingStyle, CGradientPage::s_nColorType,
            CGradientPage::s_crColor1, CGradientPage::s_crColor2, CGradientPage::s_nColorPreset };
    }
    void TearDown() override
    {
        SetCustomColorChooser(nullptr);
        ChosenColours().clear();
        CGradientPage::s_nShadingStyle = saved.gradientStyle;
        CGradientPage::s_nColorType = saved.colorMode;
        CGradientPage::s_crColor1 = saved.firstColor;
        CGradientPage::s_crColor2 = saved.secondColor;
        CGradientPage::s_nColorPreset = saved.preset;
        // The picture page test leaves 1 here, and the next sheet would open on that page. The
        // gradient page's buttons would then be hidden and RadioOf would not find them.
        CShapeFillEffectsPropSheet::s_nLastPage = 0;
        DrawingWindowTest::TearDown();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", previousDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QByteArray previousDataHome;
    bool hadDataHome = false;

    // A rectangle drawn with the Rectangle command and picked by its left
    // edge.
    CEntity* DrawAndPickRectangle(QPoint from, QPoint to)
    {
        Command(kRectangle);
        Click(from);
        Click(to);
        QApplication::processEvents();
        // Leaves the Rectangle command, so that the click further down picks the object instead of
        // starting another rectangle. PrintToFile waits for this same number as the current
        // command.
        Command(10000);
        QApplication::processEvents();
        const std::vector<CEntity*> made = Entities();
        // The helper expects a drawing that was empty before it: with no object made, or with
        // others already there, it returns null and the caller's assertion stops the test.
        if (made.size() != 1)
            return nullptr;
        CPoint3D low, high;
        made[0]->GetExtents(low, high);
        // The click is aimed at the middle of the left edge, taken from the object's extents in
        // drawing units and turned into window coordinates. For corners (300, 200) and (560, 420)
        // it lands at about (300, 310), on the outline rather than in the interior.
        Click(WidgetAt(CPoint3D(low.x, (low.y + high.y) / 2, 0.0)));
        QApplication::processEvents();
        return made[0];
    }

    // A colour button's popup, "More Colors...", and the colour the chooser
    // answers.
    void PickColour(CWnd* button, COLORREF colour)
    {
        ASSERT_TRUE(button && button->GetWidget());
        // Queued before the button is pressed, because ChooseNext takes its answer from the queue
        // while "More Colors..." is being handled.
        ChosenColours().push_back(colour);
        test_support::UserClick(button->GetWidget(), QPoint(4, 4));
        QApplication::processEvents();
        auto* colourButton = dynamic_cast<CColorButton*>(button);
        ASSERT_TRUE(colourButton && colourButton->GetPopup());
        QWidget* popup = colourButton->GetPopup()->GetWidget();
        test_support::UserPressButton(test_support::ButtonOf(popup, "More Colors..."));
        // Several rounds, since handling one event can post others, and the page has to have taken
        // the colour before the caller goes on.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    void ClickVariant(CShapeFillEffectsPropSheet& sheet, int item)
    {
        ClickListItem(sheet.GetGradientPage().GetDlgItem(CGradientPage::IDC_VARIANTS), item);
    }
    // The control's widget may wrap the list or be the list itself, so a child is looked for first
    // and the widget is tried after that. The result is null when the control is null, has no
    // widget or is no list.
    static QListWidget* ListOf(CWnd* list)
    {
        if (!list || !list->GetWidget())
            return nullptr;
        auto* view = list->GetWidget()->findChild<QListWidget*>();
        return view ? view : qobject_cast<QListWidget*>(list->GetWidget());
    }
    void ClickListItem(CWnd* list, int item, bool twice = false)
    {
        QListWidget* view = ListOf(list);
        ASSERT_TRUE(view && view->item(item));
        // visualItemRect answers in the viewport's coordinates, so the click goes to the viewport
        // and not to the list widget, whose frame would shift it. An index past the end gives a
        // null item and has already failed the assertion above.
        const QRect cell = view->visualItemRect(view->item(item));
        if (twice)
            test_support::UserDoubleClick(view->viewport(), cell.center());
        else
            test_support::UserClick(view->viewport(), cell.center());
        QApplication::processEvents();
    }
    // The view's picture inside the entity's screen box (its outline left
    // out) against the renderer's picture of the box.
    int WorstInside(const QImage& shown, CEntity& entity)
    {
        const CRgn* region = entity.GetScreenRegion();
        // The function returns a value, so ASSERT, which returns nothing, cannot be used here. The
        // failure is recorded and 256 is returned, one more than Difference can give, so the
        // caller's limit is exceeded too.
        EXPECT_TRUE(region);
        if (!region)
            return 256;
        CRect box;
        region->GetRgnBox(&box);
        const QImage expected = Rendered(entity.GetFillEffect(), box.Width(), box.Height());
        // The region's box is in coordinates that do not follow scrolling, while the picture shows
        // the window as it is scrolled. With the view scrolled 20 to the right, a box starting at
        // 300 begins at 280 in the picture.
        const CPoint scroll = view->GetScrollPosition();
        int worst = 0;
        // Five pixels are left out on each side to keep clear of the outline. The renderer's
        // picture starts at the box's own corner, so box.left + 5 is compared with its column 5. A
        // box of ten pixels or fewer in either direction leaves nothing to compare and gives 0.
        for (int y = box.top + 5; y < box.bottom - 5; ++y)
            for (int x = box.left + 5; x < box.right - 5; ++x)
                worst = std::max(worst,
                    Difference(shown.pixel(x - scroll.x, y - scroll.y),
                        expected.pixel(x - box.left, y - box.top)));
        return worst;
    }

    void PrintToFile(const QString& path)
    {
        // Both answers, for the print dialog and for the file dialog, are set up before the
        // command is sent, because the dialogs appear as a result of it.
        test_support::WhenModalShown(
            "Tessaly Print Command", [](QWidget* w) { test_support::Press(w, "OK"); });
        const QString folder = QDir::currentPath();
        // The file dialog is answered with a bare file name, so the file's folder is made the
        // current one for the length of the print and the earlier folder is put back at the end.
        QDir::setCurrent(QFileInfo(path).absolutePath());
        test_support::WhenFileDialogShownType(QFileInfo(path).fileName());
        Command(kFilePrint);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            // The file can exist while it is still being written, so its presence is not enough:
            // the print command must have ended and the application must have stopped printing as
            // well. After 20 seconds the wait ends without a failure of its own, and the caller
            // finds out by checking for the file.
            if (QFile::exists(path) && doc->GetCurrentCommand() == 10000 && !app->IsPrinting())
                break;
        }
        QApplication::processEvents();
        QDir::setCurrent(folder);
    }

    FillEffectDefaults saved;
};

// Follows one gradient through four stages: the object's values after OK, the pixels on screen,
// the drawing saved and read back, and the printed page. The renderer's own picture at the
// matching size is the measure for each set of pixels, so the test needs no stored images.
TEST_F(FillEffectsWindow, TwoColoursAndAStyleChosenShowOnScreenAfterReopeningAndInPrint)
{
    CEntity* box = DrawAndPickRectangle(QPoint(300, 200), QPoint(560, 420));
    ASSERT_TRUE(box);
    ASSERT_TRUE(doc->HasSelection());
    // Starts at the failing value, so the check after the sheet passes only if the code inside has
    // run and set it to false.
    bool changedBeforeOk = true;
    int shown = 0;
    // The action is registered before the command that makes the sheet appear. It captures this
    // function's locals by reference, which holds because it runs while the command and the event
    // rounds after it are handled, before the function returns.
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            ++shown;
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            CGradientPage& page = sheet->GetGradientPage();
            ClickRadio(window, "&Two Colors");
            PickColour(page.GetDlgItem(CGradientPage::IDC_COLOR1), kFirst);
            PickColour(page.GetDlgItem(CGradientPage::IDC_COLOR2), kSecond);
            ClickRadio(window, "Diagonal &up");
            ClickVariant(*sheet, 0);
            // Nothing reaches the drawing or the current settings before OK.
            changedBeforeOk = box->GetFillKind() == 2 || CGradientPage::s_crColor1 == kFirst;
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    EXPECT_FALSE(changedBeforeOk);
    ASSERT_EQ(box->GetFillKind(), 2);
    const CFillEffect& fill = box->GetFillEffect();
    // Only the low 24 bits of a COLORREF are colour channels; the top byte is masked off so that a
    // flag there does not count as a different colour.
    EXPECT_EQ(fill.firstColor & 0xFFFFFF, kFirst);
    EXPECT_EQ(fill.secondColor & 0xFFFFFF, kSecond);
    EXPECT_EQ(fill.colorMode, 1);
    // The number stored for Diagonal up. The other tests here show the rest of the scale they use:
    // 0 Horizontal, 3 Diagonal down, 4 From corner, 6 Custom direction and 7 Radial.
    EXPECT_EQ(fill.gradientStyle, 2);
    EXPECT_EQ(fill.variant, 0);
    EXPECT_EQ(CGradientPage::s_crColor1, kFirst);

    // Off the selection, so that no handle lies over the fill.
    Click(QPoint(760, 110));
    QApplication::processEvents();
    const QImage screen = Shown().convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(WorstInside(screen, *box), 1);
    // C1 in the top-left corner, C2 in the bottom-right.
    CRect r;
    box->GetScreenRegion()->GetRgnBox(&r);
    const CPoint scroll = view->GetScrollPosition();
    EXPECT_LE(
        Difference(screen.pixel(r.left + 4 - scroll.x, r.top + 4 - scroll.y), Rgb(kFirst)), 12);
    // The right and bottom edges of the box lie one past its last pixel, so minus 5 is as far
    // inside as plus 4 is at the left and top. With right = 560 the last column is 559 and column
    // 555 is read. The limit of 12 allows for the way the gradient has already gone there.
    EXPECT_LE(
        Difference(screen.pixel(r.right - 5 - scroll.x, r.bottom - 5 - scroll.y), Rgb(kSecond)),
        12);

    // Saved and opened again: the same gradient.
    const QString file = dir.path() + "/gradient.tsy";
    test_support::WhenFileDialogShownType("gradient.tsy");
    Command(kFileSaveAs);
    QApplication::processEvents();
    ASSERT_TRUE(QFile::exists(file));
    // The object and the fill reference used so far come from the drawing closed here; from this
    // point on the checks use the objects of the reopened one.
    Command(57602); // Close
    QApplication::processEvents();
    test_support::WhenFileDialogShownType("gradient.tsy");
    Command(kFileOpen);
    QApplication::processEvents();
    // The fixture has to turn to the drawing just opened before the objects, the view and the
    // picture are asked for, since those of the closed drawing are no longer the ones to check.
    TakeCurrentDrawing();
    const std::vector<CEntity*> reopened = Entities();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0]->GetFillKind(), 2);
    EXPECT_EQ(reopened[0]->GetFillEffect().firstColor & 0xFFFFFF, kFirst);
    EXPECT_EQ(reopened[0]->GetFillEffect().gradientStyle, 2);
    const QImage again = Shown().convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(WorstInside(again, *reopened[0]), 1);

    // Printed to PDF: pdftoppm's picture has the gradient across the box.
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString pdf = dir.path() + "/gradient.pdf";
    PrintToFile(pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess run;
    // At 48 dots to the inch the page is small enough to scan pixel by pixel. The -singlefile
    // option keeps a page number out of the output name, so the result is exactly page.png.
    run.start("pdftoppm", { "-r", "48", "-png", "-singlefile", pdf, dir.path() + "/page" });
    ASSERT_TRUE(run.waitForFinished(20000));
    const QImage page = QImage(dir.path() + "/page.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // The box: the pixels far from white and grey.
    QRect found;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // Each pixel is compared with its own grey value, so white, black and grey give 0.
            // Pure kFirst has grey 108 and differs by 132, kSecond has grey 71 and differs by 169.
            // An even mix of both, (140, 40, 140), differs by only 50 and is passed over, but the
            // rectangle joined from the stronger pixels on both sides spans it.
            if (Difference(p, qRgb(qGray(p), qGray(p), qGray(p))) > 60)
                found |= QRect(x, y, 1, 1);
        }
    ASSERT_GT(found.width(), 20);
    ASSERT_GT(found.height(), 15);
    // Drawn at the size found on the page and not at the screen size, so that the same relative
    // point has the same pixel coordinates in both pictures.
    const QImage expected = Rendered(reopened[0]->GetFillEffect(), found.width(), found.height());
    int worst = 0;
    // Nine points at 15, 50 and 85 percent of each side, away from the outline and the blurred
    // edges. In a box 100 pixels wide they are columns 15, 50 and 85. The limit of 16 is wider
    // than on screen, as these pixels went through the PDF and another program's drawing.
    for (double fx : { 0.15, 0.5, 0.85 })
        for (double fy : { 0.15, 0.5, 0.85 }) {
            const int x = int(found.width() * fx), y = int(found.height() * fy);
            worst = std::max(worst,
                Difference(page.pixel(found.left() + x, found.top() + y), expected.pixel(x, y)));
        }
    EXPECT_LE(worst, 16) << found.x() << "," << found.y() << " " << found.width() << "x"
                         << found.height();
}

// With nothing selected, OK changes no object: the page's settings become
// the defaults every new object starts from, and Fill Mode becomes 2.
TEST_F(FillEffectsWindow, WithNothingSelectedOkSetsTheDefaults)
{
    ASSERT_FALSE(doc->HasSelection());
    int shown = 0;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            ++shown;
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            PickColour(sheet->GetGradientPage().GetDlgItem(CGradientPage::IDC_COLOR1), kFirst);
            ClickRadio(window, "From c&orner");
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
        },
        "Fill Effects");
    Command(kGradientFill);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(app->GetCurrentFillMode(), 2);
    EXPECT_EQ(app->GetGradient().shadingStyle, 4);
    EXPECT_EQ(app->GetGradient().color1 & 0xFFFFFF, kFirst);
    // The same settings are read a second way: the application's gradient and the defaults for new
    // objects have to agree after OK.
    const FillEffectDefaults defaults = app->GetFillEffectDefaults();
    EXPECT_EQ(defaults.gradientStyle, 4);
    EXPECT_EQ(defaults.firstColor & 0xFFFFFF, kFirst);
    // The sheet that closed forgot the Text Art dialog it had none of.
    EXPECT_EQ(CShapeFillEffectsPropSheet::s_pTextArtDlg, nullptr);
}

// Choosing From center after the fourth variant leaves no variant chosen:
// OK is refused with "Please select a variant type" and the sheet stays
// open. Radial hides the list and takes no variant: OK applies it.
TEST_F(FillEffectsWindow, RadialIsAcceptedWithoutAVariant)
{
    CEntity* box = DrawAndPickRectangle(QPoint(300, 200), QPoint(500, 360));
    ASSERT_TRUE(box);
    bool openAfterRefusal = false;
    int refusals = 0;
    int shown = 0;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            ++shown;
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            // The fourth variant is chosen first on purpose: it is the one that From center does
            // not offer, so changing the style afterwards leaves the page with no variant.
            ClickVariant(*sheet, 3);
            ClickRadio(window, "From &center");
            // The number of messages shown so far is noted, and only those after it are examined,
            // so that an earlier message cannot count as the refusal.
            const std::size_t told = messages.requests().size();
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
            QApplication::processEvents();
            for (std::size_t i = told; i < messages.requests().size(); ++i)
                refusals += messages.requests()[i].text == "Please select a variant type";
            openAfterRefusal = window->isVisible();
            // The refused OK left the sheet open, so it has to be closed here before the command
            // that opened it can finish.
            test_support::UserPressButton(test_support::ButtonOf(window, "Cancel"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_NE(box->GetFillKind(), 2);

    bool listShownForRadial = true;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            ++shown;
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            ClickVariant(*sheet, 3);
            ClickRadio(window, "From &center");
            // The steps up to here are those that were refused above. Radial is added while no
            // variant is chosen, so an accepted OK shows that this style does not ask for one.
            ClickRadio(window, "&Radial");
            CWnd* list = sheet->GetGradientPage().GetDlgItem(CGradientPage::IDC_VARIANTS);
            // Tests the control's own visible bit, which tells whether the page hid this list, and
            // not whether the window around it is on screen.
            listShownForRadial = list && (list->GetStyle() & WS_VISIBLE);
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    ASSERT_EQ(shown, 2);
    EXPECT_FALSE(listShownForRadial);
    EXPECT_EQ(box->GetFillKind(), 2);
    EXPECT_EQ(box->GetFillEffect().gradientStyle, 7);
    // With no variant chosen, -1 is what is stored on the object.
    EXPECT_EQ(box->GetFillEffect().variant, -1);
}

// The angle button turns its gradient to where the drag goes: right of the
// centre 0, below 90, above -90, to the left 180; a press outside its
// central area starts no drag. OK gives the object that angle.
TEST_F(FillEffectsWindow, TheAngleButtonTurnsTheGradientByDragging)
{
    CEntity* box = DrawAndPickRectangle(QPoint(300, 200), QPoint(500, 360));
    ASSERT_TRUE(box);
    std::vector<int> angles;
    int afterOutsidePress = -1;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            ClickRadio(window, "C&ustom direction");
            CGradAngleButton* button = sheet->GetGradientPage().GetAngleButton();
            ASSERT_TRUE(button && button->GetWidget() && button->GetWidget()->isVisible());
            QWidget* w = button->GetWidget();
            const CPoint c = button->GetHotRect().CenterPoint();
            const QPoint centre(c.x, c.y);
            // Window coordinates grow downwards, so (0, 30) is a point below the centre and
            // belongs to 90, and (0, -30) one above it and belongs to -90. Each drag starts from
            // the centre again, inside the area that accepts it.
            for (QPoint to : { QPoint(40, 0), QPoint(0, 30), QPoint(0, -30), QPoint(-40, 0) }) {
                test_support::UserDrag(w, centre, centre + to);
                angles.push_back(button->m_nAngle);
            }
            // From the corner, outside the central area: nothing turns.
            test_support::UserDrag(w, QPoint(2, 2), centre + QPoint(0, 30));
            // The last accepted drag left 180. Had the press in the corner started a drag, its end
            // point below the centre would have given 90, so an unchanged 180 shows that it was
            // ignored.
            afterOutsidePress = button->m_nAngle;
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_EQ(angles, (std::vector<int> { 0, 90, -90, 180 }));
    EXPECT_EQ(afterOutsidePress, 180);
    EXPECT_EQ(box->GetFillEffect().gradientStyle, 6);
    EXPECT_EQ(box->GetFillEffect().angle, 180);
}

// Dragging the radial button's centre far outside stops it at -1 and 2.
TEST_F(FillEffectsWindow, TheRadialCentreStopsAtMinusOneAndTwo)
{
    CEntity* box = DrawAndPickRectangle(QPoint(300, 200), QPoint(500, 360));
    ASSERT_TRUE(box);
    float x = 0, y = 0;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            ClickRadio(window, "&Radial");
            CGradRadialButton* button = sheet->GetGradientPage().GetRadialButton();
            ASSERT_TRUE(button && button->GetWidget() && button->GetWidget()->isVisible());
            QWidget* w = button->GetWidget();
            const QPoint mid = w->rect().center();
            // One drag tries both limits: twenty widths to the left takes x past its lower end and
            // twenty heights down takes y past its upper end. The same two limits are then
            // expected in the object after OK.
            test_support::UserDrag(w, mid, mid + QPoint(-20 * w->width(), 20 * w->height()));
            x = button->m_fCenterX;
            y = button->m_fCenterY;
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(box->GetFillEffect().radialX, -1.0f);
    EXPECT_FLOAT_EQ(box->GetFillEffect().radialY, 2.0f);
}

// The picture page lists the texture folder's BMP, JPG, PNG and GIF files
// in any letter case. With nothing selected, OK without a picture is
// refused (no default of Fill Mode 101 without a name); with one chosen it
// becomes the default. Import copies a picture into the user's texture
// folder under its bare name.
TEST_F(FillEffectsWindow, PicturePageListsTheTextureFolderAndSetsTheDefault)
{
    const QString textures = dir.path() + "/TEXTURE";
    ASSERT_TRUE(QDir().mkpath(textures));
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(qRgb(200, 30, 30));
    ASSERT_TRUE(tile.save(textures + "/bricks.png"));
    ASSERT_TRUE(tile.save(textures + "/Stone.BMP", "BMP"));
    // The name ends in .Gif but the contents are PNG, because Qt does not write GIF files. That is
    // enough for the list, which is checked here for names only; the mixed case of the ending is
    // the point.
    ASSERT_TRUE(tile.save(textures + "/wood.Gif", "PNG"));
    // A file with another ending in the same folder, to show that the list leaves it out.
    QFile notes(textures + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString elsewhere = dir.path() + "/from";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(tile.save(elsewhere + "/marble.png"));
    // The import dialog is answered with the bare name marble.png, so the folder it starts from
    // has to be the one that holds the picture.
    app->paths[kPicFillDir] = elsewhere.toUtf8().constData();

    std::vector<std::string> listed, afterImport;
    int refusals = 0;
    bool openAfterRefusal = false;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            auto* tabs = window->findChild<QTabBar*>();
            ASSERT_TRUE(tabs);
            test_support::UserClick(tabs, tabs->tabRect(1).center());
            QApplication::processEvents();
            CPicturePage& page = sheet->GetPicturePage();
            CWnd* list = page.GetDlgItem(CPicturePage::IDC_PICTURES);
            QListWidget* view = ListOf(list);
            ASSERT_TRUE(view);
            for (int i = 0; i < view->count(); ++i)
                listed.push_back(view->item(i)->text().toStdString());
            const std::size_t told = messages.requests().size();
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
            QApplication::processEvents();
            for (std::size_t i = told; i < messages.requests().size(); ++i)
                refusals += messages.requests()[i].text
                    == "Please select a picture from the list control first.";
            openAfterRefusal = window->isVisible();
            test_support::WhenFileDialogShownType("marble.png");
            test_support::UserPressButton(test_support::ButtonOf(window, "Import"));
            QApplication::processEvents();
            // The same list widget is read again without reopening the sheet, so the import has to
            // have updated it in place.
            for (int i = 0; i < view->count(); ++i)
                afterImport.push_back(view->item(i)->text().toStdString());
            ClickListItem(list, 0);
            test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
        },
        "Fill Effects");
    Command(kGradientFill);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    // The names are in order of character codes, where capitals come before small letters:
    // "Stone.BMP" precedes "bricks.png". Item 0, clicked before OK, is therefore Stone.BMP, both
    // before and after the import.
    EXPECT_EQ(listed, (std::vector<std::string> { "Stone.BMP", "bricks.png", "wood.Gif" }));
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(openAfterRefusal);
    // Into the user's folder, not the program's.
    EXPECT_TRUE(QFile::exists(dir.path() + "/data/tessaly/textures/marble.png"));
    EXPECT_FALSE(QFile::exists(textures + "/marble.png"));
    EXPECT_EQ(afterImport,
        (std::vector<std::string> { "Stone.BMP", "bricks.png", "marble.png", "wood.Gif" }));
    EXPECT_EQ(app->GetCurrentFillMode(), 101);
    EXPECT_EQ(std::string(app->GetFillPictureName().GetString()), "Stone.BMP");
    // The next sheet opens on the picture page.
    EXPECT_EQ(CShapeFillEffectsPropSheet::s_nLastPage, 1);
}

// Fill effects changes only the first selected object, Gradient Fill every
// selected one.
TEST_F(FillEffectsWindow, FillEffectsChangesTheFirstObjectGradientFillAll)
{
    // The three rectangles span x from 200 to 320, 400 to 520 and 600 to 720, with gaps of 80
    // between them, so that a click for one does not touch another.
    for (int i = 0; i < 3; ++i) {
        Command(kRectangle);
        Click(QPoint(200 + 200 * i, 200));
        Click(QPoint(320 + 200 * i, 320));
        QApplication::processEvents();
    }
    Command(10000);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 3u);
    Command(10133); // Select All
    QApplication::processEvents();
    ASSERT_EQ(doc->CountSelected(), 3);
    auto gradients = [&] {
        int n = 0;
        for (CEntity* e : Entities())
            n += e->GetFillKind() == 2;
        return n;
    };
    // The order matters. Fill Effects goes first, while no object has a gradient, and leaves one;
    // Gradient Fill then raises the count to three. The other way round the count would be three
    // after both, and the difference between the commands would not show.
    for (WORD command : { kFillEffects, kGradientFill }) {
        test_support::WhenShown<QWidget>(
            [&](QWidget* window) {
                ClickRadio(window, "&Vertical");
                test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
            },
            "Fill Effects");
        Command(command);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        EXPECT_EQ(gradients(), command == kFillEffects ? 1 : 3) << command;
    }
}

// The page starts from the picked object's gradient; what is changed and
// then cancelled reaches neither the object nor the current settings.
TEST_F(FillEffectsWindow, ThePageStartsFromTheObjectAndCancelKeepsEverything)
{
    CEntity* box = DrawAndPickRectangle(QPoint(300, 200), QPoint(500, 360));
    ASSERT_TRUE(box);
    box->SetFillKind(2);
    // Sets two colours, colour mode 1, style 3 and variant 2. These are the values the page is
    // expected to start from, and they differ from what the test chooses on the sheet afterwards.
    box->SetFillAttributes(kFirst, kSecond, 1, 3, 2, 0, 0, 0, 0.5f, 0.5f, 0);
    const FillEffectDefaults before = app->GetFillEffectDefaults();
    bool startedFromTheObject = false;
    int styleChosen = -1;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            CGradientPage& page = sheet->GetGradientPage();
            QAbstractButton* down = RadioOf(window, "Diagonal &down");
            startedFromTheObject = page.m_nShadingStyle == 3 && page.m_nVariant == 2
                && page.m_crColor1 == kFirst && down && down->isChecked();
            ClickRadio(window, "From c&orner");
            PickColour(page.GetDlgItem(CGradientPage::IDC_COLOR2), RGB(1, 2, 3));
            // Read from the page before Cancel, to show that the click did change it. Without
            // that, an object left as it was would prove nothing about Cancel.
            styleChosen = page.m_nShadingStyle;
            test_support::UserPressButton(test_support::ButtonOf(window, "Cancel"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(startedFromTheObject);
    EXPECT_EQ(styleChosen, 4);
    EXPECT_EQ(box->GetFillEffect().gradientStyle, 3);
    EXPECT_EQ(box->GetFillEffect().secondColor, kSecond);
    const FillEffectDefaults after = app->GetFillEffectDefaults();
    EXPECT_EQ(after.gradientStyle, before.gradientStyle);
    EXPECT_EQ(after.secondColor, before.secondColor);
    EXPECT_EQ(after.firstColor, before.firstColor);
}

// The Darkness bar of one colour moves in steps of 5 at its arrows.
TEST_F(FillEffectsWindow, TheDarknessBarMovesInStepsOfFive)
{
    std::vector<int> steps;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            CGradientPage& page = sheet->GetGradientPage();
            ClickRadio(window, "&One Color");
            CWnd* bar = page.GetDlgItem(CGradientPage::IDC_DARKNESS);
            ASSERT_TRUE(bar && bar->GetWidget());
            // As with the lists, the scroll bar may be a child of the control's widget or that
            // widget itself.
            auto* scroll = bar->GetWidget()->findChild<QScrollBar*>();
            if (!scroll)
                scroll = qobject_cast<QScrollBar*>(bar->GetWidget());
            ASSERT_TRUE(scroll && scroll->isVisible());
            // Three pixels in from either end and at half height, so that the clicks land on the
            // arrows and not on the track, where a click moves the bar by a page.
            const QPoint right(scroll->width() - 3, scroll->height() / 2);
            const QPoint left(3, scroll->height() / 2);
            // The starting value is recorded before the first click, so four clicks give five
            // values: 0, then 5, 10 and 15 to the right, and 10 after one step back to the left.
            steps.push_back(page.m_nDarkness);
            for (QPoint at : { right, right, right, left }) {
                test_support::UserClick(scroll, at);
                QApplication::processEvents();
                steps.push_back(page.m_nDarkness);
            }
            test_support::UserPressButton(test_support::ButtonOf(window, "Cancel"));
        },
        "Fill Effects");
    Command(kGradientFill);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_EQ(steps, (std::vector<int> { 0, 5, 10, 15, 10 }));
}

// The sheet opened from a Text Art dialog works on its sample and forgets
// the dialog when it closes.
TEST_F(FillEffectsWindow, TheSheetForgetsItsTextArtDialogWhenItCloses)
{
    // This dialog is not run; it only supplies the sample document for a sheet constructed
    // directly. The pointer is checked while the sheet is open, from inside its modal loop, and
    // once more after DoModal has returned.
    CTextArtDlg art(doc, nullptr);
    bool heldWhileOpen = false;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            heldWhileOpen = CShapeFillEffectsPropSheet::s_pTextArtDlg == &art;
            test_support::UserPressButton(test_support::ButtonOf(window, "Cancel"));
        },
        "Entity Fill Effects");
    CShapeFillEffectsPropSheet sheet(64438, &art, 0);
    EXPECT_EQ(sheet.GetEditedDocument(), art.GetSampleDocument());
    sheet.DoModal();
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_EQ(CShapeFillEffectsPropSheet::s_pTextArtDlg, nullptr);
}

// Runs `act` on the Text Art dialog once its modal loop runs.
void WhenTextArtOpen(std::function<void(CTextArtDlg&)> act)
{
    // A modal dialog keeps the caller inside its command, so the work is started from a timer that
    // fires in the dialog's own loop. It looks every 5 ms until the dialog exists, its loop runs
    // and its window is visible. The timer and `act` are captured by value, since this function
    // has returned by then.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        CTextArtDlg* dialog = CTextArtDlg::GetOpenDialog();
        if (!dialog || !dialog->IsModalRunning() || !dialog->GetWidget()
            || !dialog->GetWidget()->isVisible())
            return;
        // Stopped before `act` is called, because `act` processes events itself; a running timer
        // would fire inside it and start the work a second time.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
        // If the dialog is still there five seconds later, for instance because an assertion left
        // `act` early, this records a failure and closes it so that the test run does not hang.
        // The dialog's widget is the context object, so the call is dropped when the widget is
        // destroyed first.
        QTimer::singleShot(5000, dialog->GetWidget(), [dialog] {
            ADD_FAILURE() << "the Text Art dialog stayed open";
            dialog->EndDialog(IDCANCEL);
        });
    });
    timer->start();
}

// Gives null for a missing item or one without a widget, so lookups can be passed in unchecked.
// The button may be the item's widget itself or a child of it.
QAbstractButton* ButtonIn(CWnd* item)
{
    QWidget* widget = item ? item->GetWidget() : nullptr;
    if (!widget)
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(widget);
    return button ? button : widget->findChild<QAbstractButton*>();
}

// Types `text` over the field of one of the dialog's combo boxes and leaves
// it.
void TypeIntoCombo(CTextArtDlg& dialog, int id, const QString& text)
{
    CWnd* item = dialog.GetDlgItem(id);
    QWidget* widget = item ? item->GetWidget() : nullptr;
    ASSERT_TRUE(widget);
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        combo = widget->findChild<QComboBox*>();
    // lineEdit() is null for a combo box that cannot be typed into, so this also checks that the
    // field is editable.
    ASSERT_TRUE(combo && combo->lineEdit());
    test_support::UserClickInto(combo->lineEdit());
    test_support::UserTypeOver(combo->lineEdit(), text);
    QApplication::processEvents();
}

// The Text Art dialog's Fill button, then Effects under the colour grid;
// back once the sheet it opens has closed (`closed` tells).
void OpenTextArtFillEffects(CTextArtDlg& dialog, const bool& closed)
{
    test_support::UserPressButton(ButtonIn(dialog.GetDlgItem(CTextArtDlg::IDC_FILL)));
    QApplication::processEvents();
    // The popup is asked for only after events have been processed, as the press on the Fill
    // button is what brings it up.
    auto* popup = dynamic_cast<CFillColorPopup*>(dialog.GetFillPopup());
    ASSERT_TRUE(popup);
    CButton* effects = popup->GetToolButton(CTextArtDlg::ID_FILL_EFFECTS);
    ASSERT_TRUE(effects && effects->IsWindowEnabled());
    test_support::UserPressButton(ButtonIn(effects));
    QElapsedTimer clock;
    clock.start();
    // `closed` is a reference to the caller's flag, which the action on the sheet sets while
    // events are processed here; a copy would not change. The wait gives up after 15 seconds.
    while (!closed && clock.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The flag is set right after the sheet's last button is pressed, so a few more rounds let the
    // sheet finish closing before the sample is examined.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Text Art from the menu; its Fill button's Effects opens the sheet on the
// sample's text: Cancel there changes nothing; two colours, Horizontal and
// the first variant, OK, and the sample's letters take the gradient. OK in
// the dialog and a click place the word, whose letters show the gradient on
// screen as the renderer draws it over their box.
TEST_F(FillEffectsWindow, TextArtsFillEffectsGiveTheLettersTheGradient)
{
    // The flags are examined only after the Text Art command has ended. Each starts at the value
    // that fails its check, so an action that did not run, or stopped half way, is noticed.
    bool onTheSample = false, cancelKeptTheFill = false, changedBeforeOk = true;
    bool sampleTookIt = false;
    WhenTextArtOpen([&](CTextArtDlg& dialog) {
        TypeIntoCombo(dialog, CTextArtDlg::IDC_TEXT, "HOME");
        TypeIntoCombo(dialog, CTextArtDlg::IDC_SIZE, "72");
        CTextEntity* sample = dialog.FindSampleTextEntity();
        ASSERT_TRUE(sample);
        // The sample's kind and first colour are noted before the sheet opens, so that the
        // cancelled change can be compared with them and not with assumed defaults.
        const int kindBefore = sample->GetFillKind();
        const COLORREF firstBefore = sample->GetFillEffect().firstColor;
        bool closed = false;
        test_support::WhenShown<QWidget>(
            [&](QWidget* window) {
                CShapeFillEffectsPropSheet* sheet = SheetOf(window);
                ASSERT_TRUE(sheet);
                onTheSample = CShapeFillEffectsPropSheet::s_pTextArtDlg == &dialog
                    && sheet->GetEditedDocument() == dialog.GetSampleDocument();
                ClickRadio(window, "&Two Colors");
                PickColour(sheet->GetGradientPage().GetDlgItem(CGradientPage::IDC_COLOR1), kFirst);
                test_support::UserPressButton(test_support::ButtonOf(window, "Cancel"));
                closed = true;
            },
            "Entity Fill Effects");
        OpenTextArtFillEffects(dialog, closed);
        cancelKeptTheFill = sample->GetFillKind() == kindBefore
            && sample->GetFillEffect().firstColor == firstBefore;

        // Reset before the sheet is opened a second time; still true from the first, it would end
        // the wait in OpenTextArtFillEffects at once.
        closed = false;
        test_support::WhenShown<QWidget>(
            [&](QWidget* window) {
                CShapeFillEffectsPropSheet* sheet = SheetOf(window);
                ASSERT_TRUE(sheet);
                CGradientPage& page = sheet->GetGradientPage();
                ClickRadio(window, "&Two Colors");
                PickColour(page.GetDlgItem(CGradientPage::IDC_COLOR1), kFirst);
                PickColour(page.GetDlgItem(CGradientPage::IDC_COLOR2), kSecond);
                ClickRadio(window, "Hori&zontal");
                ClickVariant(*sheet, 0);
                changedBeforeOk = sample->GetFillKind() == 2;
                test_support::UserPressButton(test_support::ButtonOf(window, "OK"));
                closed = true;
            },
            "Entity Fill Effects");
        OpenTextArtFillEffects(dialog, closed);
        sampleTookIt = sample->GetFillKind() == 2
            && (sample->GetFillEffect().firstColor & 0xFFFFFF) == kFirst
            && (sample->GetFillEffect().secondColor & 0xFFFFFF) == kSecond
            && CShapeFillEffectsPropSheet::s_pTextArtDlg == nullptr;
        test_support::UserPressButton(ButtonIn(dialog.GetDlgItem(IDOK)));
    });
    Command(kTextArt);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(onTheSample);
    EXPECT_TRUE(cancelKeptTheFill);
    EXPECT_FALSE(changedBeforeOk);
    EXPECT_TRUE(sampleTookIt);
    Click(QPoint(250, 450));
    QApplication::processEvents();
    CTextEntity* word = nullptr;
    for (CEntity* entity : Entities())
        if (auto* text = dynamic_cast<CTextEntity*>(entity))
            word = text;
    ASSERT_TRUE(word);
    ASSERT_EQ(word->GetFillKind(), 2);
    const CFillEffect& fill = word->GetFillEffect();
    EXPECT_EQ(fill.firstColor & 0xFFFFFF, kFirst);
    EXPECT_EQ(fill.secondColor & 0xFFFFFF, kSecond);
    EXPECT_EQ(fill.gradientStyle, 0);
    EXPECT_EQ(fill.variant, 0);

    // View > Zoom > Zoom In about the word, until it is large.
    for (int i = 0; i < 6; ++i) {
        // Measured anew in each round, because the zoom before it moved and enlarged the word.
        // Clicking the middle of its current box keeps it in view as it grows.
        CRect at;
        word->GetScreenRect(&at, view, 1);
        Command(10038);
        Click(QPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2));
        QApplication::processEvents();
        Command(10070);
    }
    // Off the new object, so that no handle lies over the letters.
    Click(QPoint(760, 560));
    QApplication::processEvents();
    const QImage screen = Shown().convertToFormat(QImage::Format_RGB32);
    // The region of a text follows its letters, so it is used in two ways below: its box gives the
    // area the gradient is spread over, and the region itself tells which pixels belong to a
    // letter.
    const CRgn* region = word->GetScreenRegion();
    ASSERT_TRUE(region);
    CRect box;
    region->GetRgnBox(&box);
    // More than 30 pixels of height leave at least six rows in each of the two bands, a fifth of
    // the height, that are examined for their red.
    ASSERT_GT(box.Height(), 30);
    const QImage expected = Rendered(fill, box.Width(), box.Height());
    const CPoint scroll = view->GetScrollPosition();
    // The letters' inside, two pixels clear of their edges.
    int compared = 0, worst = 0;
    // Each extreme starts at its failing end. If no letter pixel falls in a band, topRed stays 0
    // or bottomRed stays 255, and the check at the end fails.
    int topRed = 0, bottomRed = 255;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            bool inside = true;
            // A pixel counts only if the whole square of 25 points around it lies in the region,
            // which keeps the softened edges of the letters out. Both loops stop at the first
            // point outside.
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx)
                    inside = region->PtInRegion(x + dx, y + dy) != FALSE;
            if (!inside)
                continue;
            const QRgb shown = screen.pixel(x - scroll.x, y - scroll.y);
            worst = std::max(worst, Difference(shown, expected.pixel(x - box.left, y - box.top)));
            ++compared;
            if (y < box.top + box.Height() / 5)
                topRed = std::max(topRed, qRed(shown));
            if (y >= box.bottom - box.Height() / 5)
                bottomRed = std::min(bottomRed, qRed(shown));
        }
    // Without a least number of pixels, a comparison that found none would leave `worst` at 0 and
    // pass.
    EXPECT_GT(compared, 500);
    EXPECT_LE(worst, 1);
    // C1 (red) at the top of the letters, C2 (blue) at their bottom.
    EXPECT_GT(topRed, 180);
    // From top to bottom red falls from 240 to 40. The limits of 180 and 100 leave room for the
    // bands not reaching the very ends, and still fail a gradient drawn upside down or a single
    // flat colour.
    EXPECT_LT(bottomRed, 100);
}

// With an object picked, a double click on a picture applies it at once as
// a repeating picture fill; the sheet stays open.
TEST_F(FillEffectsWindow, DoubleClickingAPictureAppliesItAtOnce)
{
    const QString textures = dir.path() + "/TEXTURE";
    ASSERT_TRUE(QDir().mkpath(textures));
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(qRgb(30, 160, 30));
    ASSERT_TRUE(tile.save(textures + "/leaves.png"));
    CEntity* box = DrawAndPickRectangle(QPoint(300, 200), QPoint(500, 360));
    ASSERT_TRUE(box);
    bool openAfterDoubleClick = false;
    BYTE kindMeanwhile = 0;
    test_support::WhenShown<QWidget>(
        [&](QWidget* window) {
            CShapeFillEffectsPropSheet* sheet = SheetOf(window);
            ASSERT_TRUE(sheet);
            auto* tabs = window->findChild<QTabBar*>();
            ASSERT_TRUE(tabs);
            test_support::UserClick(tabs, tabs->tabRect(1).center());
            QApplication::processEvents();
            ClickListItem(sheet->GetPicturePage().GetDlgItem(CPicturePage::IDC_PICTURES), 0, true);
            // Read while the sheet is still open and before any button is pressed, so the new kind
            // can only come from the double click. The sheet is then cancelled, and the picture's
            // name is still expected on the object.
            kindMeanwhile = box->GetFillKind();
            openAfterDoubleClick = window->isVisible();
            test_support::UserPressButton(test_support::ButtonOf(window, "Cancel"));
        },
        "Fill Effects");
    Command(kFillEffects);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_EQ(kindMeanwhile, 101);
    EXPECT_TRUE(openAfterDoubleClick);
    EXPECT_EQ(std::string(box->GetFillName().GetString()), "leaves.png");
    // The picture tiles in the view.
    Click(QPoint(760, 110));
    QApplication::processEvents();
    const QImage screen = Shown().convertToFormat(QImage::Format_RGB32);
    // This point is the middle of the rectangle from (300, 200) to (500, 360). The tile has one
    // colour throughout, so the result does not depend on where the tiling starts.
    EXPECT_EQ(screen.pixel(400, 280), qRgb(30, 160, 30));
}

TEST(TextureNames, OnlyBareNamesAreKept)
{
    EXPECT_EQ(std::string(BareTextureName("tile.bmp").GetString()), "tile.bmp");
    // Names that could lead out of the texture folder come back empty: parent references, either
    // kind of slash and a drive letter. Two dots in a row are refused even inside a name, as in
    // "x..y.png", and an empty name stays empty.
    for (const char* bad :
        { "", "..", "../tile.bmp", "a/tile.bmp", "a\\tile.bmp", "c:tile.bmp", "x..y.png" })
        EXPECT_TRUE(BareTextureName(bad).IsEmpty()) << bad;
    // The filter is a list of description and pattern pairs split by bars and closed by two of
    // them, the form the MFC file dialog takes. With FALSE it offers only bitmaps and all files.
    EXPECT_EQ(
        TextureImportFilter(FALSE).str(), "Windows Bitmap (*.bmp)|*.bmp|All File (*.*)|*.*||");
}

} // namespace
