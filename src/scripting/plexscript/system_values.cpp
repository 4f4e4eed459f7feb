// The numbered system values of SYS(n) and SYS$(n): settings of the
// application, the program's drawing and the run itself, read and set by
// number. Lengths are seen by programs in drawing units.
#include "scripting/plexscript/script_run_dlg.h"

#include "context/app_context.h"
#include "document/krd_doc.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>
#include <ctime>

namespace plexscript {

namespace {

// Used for SYS(13), where it turns degrees into radians.
constexpr double kPi = 3.1415926535898;
constexpr double kLengthLimit = 10000000.0;
// Sits in the byte above blue, so ColorPart does not see it when reading parts 0 to 2.
constexpr COLORREF kPaletteFlag = 0x02000000;

// Both ends belong to the range. NaN fails, because its comparisons are false.
bool InRange(double v, double low, double high)
{
    return v >= low && v <= high;
}

// Exactly 0 or 1: a value such as 0.5 is refused, not cut down to 0.
bool IsFlag(double v)
{
    return v == 0.0 || v == 1.0;
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinities give 0. The clamp comes
// before the cast because converting a double outside the int range is undefined in C++.
int WholeNumber(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// One byte (0 red, 1 green, 2 blue) of a colour.
double ColorPart(COLORREF color, int part)
{
    // Red is the lowest byte: for 0x00336699, part 0 is 0x99, part 1 is 0x66 and part 2 is 0x33.
    return double((color >> (8 * part)) & 0xFF);
}

// Replaces one byte, keeps the other bits and sets the palette flag. With color 0x00336699, part 1
// and value 255, the mask 0x0000FF00 leaves 0x00330099, the new byte makes it 0x0033FF99, and the
// flag gives 0x0233FF99.
COLORREF WithColorPart(COLORREF color, int part, double value)
{
    const COLORREF mask = COLORREF(0xFF) << (8 * part);
    return ((color & ~mask) | (COLORREF(WholeNumber(value) & 0xFF) << (8 * part))) | kPaletteFlag;
}

// The folder a SYS$ number sets, or -1.
int FolderOf(int number)
{
    // These numbers must stay in step with the folder cases of GetSystemString, or a program would
    // read back another folder than it set. Both 6 and 20 stand for the drawing folder.
    switch (number) {
    case 6:
    case 20:
        return kDrawingDir;
    case 21:
        return kSymbolDir;
    case 22:
        return kBmpDir;
    case 23:
        return kMacroDir;
    case 24:
        return kPlexscriptDir;
    case 25:
        return kViewDir;
    case 27:
        return kDxfDir;
    case 28:
        return kIgesDir;
    case 29:
        return kHpglDir;
    case 30:
        return kTextDir;
    case 33:
        return kWpgDir;
    case 34:
        return kMatListDir;
    case 35:
        return kWmfDir;
    default:
        return -1;
    }
}

// Formats the current local time. The formats passed in this file each give 8 characters, well
// within the 32 of the buffer; a longer format needs a larger one.
std::string Time(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

// The result is UTF-8, as toStdString gives it, and is empty when there is no clipboard object.
// Cutting to one line and limiting the length are left to GetSystemString.
std::string CScriptRunDlg::ReadClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

// Takes the text as UTF-8 and does nothing when there is no clipboard object.
void CScriptRunDlg::WriteClipboardText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
}

// A number with no case here reads as 0. Values that belong to the document also read as 0 while
// no document is set, except the drawing unit, which reads as 1.
double CScriptRunDlg::GetSystemValue(int number)
{
    CAppContext& app = GetAppContext();
    CKrdDoc* doc = m_document;
    // Stored lengths are divided by this on reading and multiplied by it in SetSystemValue: with a
    // unit of 25.4, a stored 50.8 reads as 2. The fallback to 1 covers a missing document and a
    // zero unit, so the divisions below never divide by zero.
    const double unit = doc && doc->GetDrawingUnit() != 0.0 ? doc->GetDrawingUnit() : 1.0;
    // The colours of numbers 300 to 333, three numbers each.
    if (number >= 300 && number <= 333 && number != 330) {
        // Each group of three numbers is one colour in the order red, green, blue: 307 gives group
        // 2 and part 1, the green of the rubber colour.
        const int group = (number - 300) / 3;
        const int part = (number - 300) % 3;
        // The last colour starts at 331, not 330, so the plain division does not fit it: 333 would
        // give group 11. Its three numbers are mapped to group 10 by hand, and 330 is left out of
        // the range and reads as 0.
        const int which = number >= 331 ? 10 : group;
        COLORREF color = 0;
        switch (which) {
        case 0:
            color = app.GetCurrentColor();
            break;
        case 1:
            color = app.GetCurrentFillColor();
            break;
        case 2:
            color = app.GetRubberColor();
            break;
        case 3:
            color = app.GetGridColor();
            break;
        case 4:
            color = app.GetPointColor();
            break;
        case 5:
            color = app.GetSelectionColor();
            break;
        case 6:
            // This colour belongs to the document, unlike the others here, which come from the
            // application. Without a document all three parts read as 0.
            color = doc ? doc->GetDimensionColor() : 0;
            break;
        case 7:
            color = app.GetPaperColor();
            break;
        case 8:
            color = app.GetSelectRubberbandColor();
            break;
        case 9:
            color = app.GetSelectPointColor();
            break;
        default:
            color = app.GetCursorColor();
            break;
        }
        // Numbers 331 to 333 take their part from their distance to 331, since their remainder by
        // 3 is shifted by one: 331 would otherwise read green.
        return ColorPart(color, number >= 331 ? number - 331 : part);
    }
    switch (number) {
    case 1:
        return m_pointList.count;
    case 3:
        return doc ? doc->GetCurrentLayer() : 0.0;
    case 4:
        return app.GetLineType();
    case 5:
        return app.GetLineScale() / unit;
    case 6:
        return app.GetLineThickness() / unit;
    case 7:
        return m_sys7;
    case 9:
        return doc ? doc->GetNextEntityID() : 0.0;
    case 10:
        return app.GetMeasureUnit();
    case 11:
        return app.GetPrintScale();
    case 12:
        return app.GetTextSize() / unit;
    case 13:
        // Kept in degrees and returned in radians: 90 reads as about 1.5708.
        return app.GetTextAngle() * kPi / 180.0;
    case 14:
        return doc ? doc->GetGridType() : 0.0;
    case 15:
        return doc && doc->GetShowGrid() ? 1.0 : 0.0;
    case 17:
        return doc && doc->GetShowSnapGrid() ? 1.0 : 0.0;
    case 19:
        return doc ? doc->GetGridStepLarge() / unit : 0.0;
    case 20:
        return doc ? doc->GetGridStep() / unit : 0.0;
    case 21:
        return doc && doc->GetShowAttribute() ? 1.0 : 0.0;
    case 22:
        return app.GetSaveParameter();
    case 23:
        return app.IsMathematicalAngle() ? 1.0 : 0.0;
    case 24:
        return doc && doc->GetFillWideLine() ? 1.0 : 0.0;
    case 25:
        return app.GetSound();
    case 26:
        // The sense is turned round: 1 means the multiple layer setting is off. SetSystemValue
        // turns it round in the same way.
        return doc && !doc->GetMultipleLayer() ? 1.0 : 0.0;
    case 30:
        return app.GetLCursorStepSize() / unit;
    case 31:
        return app.GetSCursorStepSize() / unit;
    case 32:
        // The factor itself, so a program reads 1 when no document is set or its unit is zero.
        return unit;
    case 34:
        return doc && doc->HasSelection() ? 1.0 : 0.0;
    case 35:
        return app.GetPolygonSides();
    case 36:
        return doc && doc->GetSilentMode() ? 1.0 : 0.0;
    case 37:
        return app.GetCursorStepMode();
    case 39:
        return app.GetPointMarkType();
    case 40:
        return app.GetCrosshair();
    case 42:
        return app.GetParallelDistance() / unit;
    case 60:
        return app.GetTickmarkCount();
    case 61:
        return app.GetTickmarkDivisions();
    case 80:
        return doc ? doc->CountSelected() : 0.0;
    case 92:
        // Reading this number raises an error instead of giving a value; the return serves only if
        // RaiseError comes back.
        RaiseError(92);
        return 0.0;
    case 101:
    // Two numbers for one setting, so a change made through either shows in both.
    case 424:
        return app.GetDimTextFormat();
    case 102:
        return app.GetStaticDimension();
    case 103:
        return m_sys103;
    case 104:
        return app.GetDimArrowType();
    case 106:
        return app.GetDimTextPrecision();
    case 120:
    case 121:
    case 122:
    case 123: {
        // No entity number has been given out yet, so there are no extents to ask for and all four
        // numbers read as 0.
        if (!doc || doc->GetNextEntityID() <= 0)
            return 0.0;
        CPoint3D low;
        CPoint3D high;
        doc->GetDrawingExtents(&low, &high, FALSE, FALSE, FALSE);
        // The order must match the case numbers, since number - 120 is the index: 122 takes entry
        // 2, the high x.
        const double values[] = { low.x, low.y, high.x, high.y };
        return values[number - 120] / unit;
    }
    case 150:
        return m_sys150;
    case 151:
        return m_sys151;
    case 152:
        return app.GetScaleMode();
    case 181:
        // Worked out from the count on each read, so it falls as symbols are added.
        return kMostSymbols - m_symbolCount;
    case 413:
        return doc ? doc->GetDimensionLayer() : 0.0;
    case 415:
        return app.GetDimLinePosition();
    case 416:
        return app.GetDimTextLocation();
    case 417:
        return app.GetDimATextLocation();
    case 418:
        return app.GetDimTextOrientation();
    case 419:
        return app.GetDimATextOrientation();
    case 421:
        return app.GetDimPrTextFormat();
    case 425:
    case 458:
        return app.GetDimPrTextOrientation();
    case 428:
        return app.GetDimATextFormat();
    case 433:
        return app.GetDimATextPrecision();
    // The dimension sizes from 438 to 447 are read and set as stored, without the drawing unit
    // factor used for lengths such as 12 or 42.
    case 438:
        return app.GetDimTextSize();
    case 441:
        return app.GetDimTolerSize();
    case 442:
        return app.GetDimExtOvershoot();
    case 443:
        return app.GetDimExtGap();
    case 444:
        return app.GetDimExtLength();
    case 445:
        return app.GetDimArrowSize();
    case 446:
        return app.GetBalloonSize();
    case 447:
        return app.GetDimLineOffset();
    case 452:
        return app.GetDimArTextLocation();
    case 453:
        return app.GetDimPuTextLocation();
    case 454:
        return app.GetDimPrTextLocation();
    case 455:
        return app.GetDimChTextLocation();
    case 456:
        return app.GetDimArTextOrientation();
    case 457:
        return app.GetDimPuTextOrientation();
    case 459:
        return app.GetDimChTextOrientation();
    case 460:
        return m_sys460;
    case 462:
        return m_sys462;
    case 999:
        // Can only be read: SetSystemValue has no case for it.
        return m_inputCancelled;
    default:
        break;
    }
    // All of these numbers share one setting, as do those of the next test. None of them has a
    // case in the switch, so testing after it loses nothing.
    if ((number >= 401 && number <= 406) || number == 450)
        return app.GetDimPreIndex();
    if ((number >= 407 && number <= 412) || number == 451)
        return app.GetDimSufIndex();
    return 0.0;
}

// A value outside a number's range is dropped silently and the old setting stays. Numbers that can
// only be read, such as 1, 9 or 120, fall through to the default and do nothing.
void CScriptRunDlg::SetSystemValue(int number, double v)
{
    // Must come first: some cases below, such as 444 and 447, have no range test, and the test v >
    // 0.0 of 441 would let infinity through.
    if (!std::isfinite(v))
        return;
    CAppContext& app = GetAppContext();
    CKrdDoc* doc = m_document;
    const double unit = doc && doc->GetDrawingUnit() != 0.0 ? doc->GetDrawingUnit() : 1.0;
    // The range tests below look at v, not at n. For the line type, 2.7 is accepted and stored as
    // 2, but 13.5 is refused although it would be cut to 13.
    const int n = WholeNumber(v);
    if (number >= 300 && number <= 333 && number != 330) {
        // One test for all the colour numbers, so WithColorPart gets a value that fits in a byte.
        if (!InRange(v, 0.0, 255.0))
            return;
        // Must split the numbers as GetSystemValue does: 332 gives group 10 and part 1, the green
        // of the cursor colour.
        const int group = number >= 331 ? 10 : (number - 300) / 3;
        const int part = number >= 331 ? number - 331 : (number - 300) % 3;
        switch (group) {
        case 0:
            // The present colour is read first so that its two other parts survive. A program sets
            // a full colour by three assignments, each of which takes effect at once.
            app.SetCurrentColor(WithColorPart(app.GetCurrentColor(), part, v));
            // Called after the colour is stored, so the document is told when the new colour is
            // already in place.
            if (doc)
                doc->OnColorChanged();
            break;
        case 1:
            app.SetCurrentFillColor(WithColorPart(app.GetCurrentFillColor(), part, v));
            break;
        case 2:
            app.SetRubberColor(WithColorPart(app.GetRubberColor(), part, v));
            break;
        case 3:
            app.SetGridColor(WithColorPart(app.GetGridColor(), part, v));
            break;
        case 4:
            app.SetPointColor(WithColorPart(app.GetPointColor(), part, v));
            break;
        case 5:
            app.SetSelectionColor(WithColorPart(app.GetSelectionColor(), part, v));
            break;
        case 6:
            if (doc)
                doc->SetDimensionColor(WithColorPart(doc->GetDimensionColor(), part, v));
            break;
        case 7:
            app.SetPaperColor(WithColorPart(app.GetPaperColor(), part, v));
            break;
        case 8:
            app.SetSelectRubberbandColor(WithColorPart(app.GetSelectRubberbandColor(), part, v));
            break;
        case 9:
            app.SetSelectPointColor(WithColorPart(app.GetSelectPointColor(), part, v));
            break;
        default:
            app.SetCursorColor(WithColorPart(app.GetCursorColor(), part, v));
            break;
        }
        return;
    }
    // Handled before the switch, with no range test: whatever whole number v gives is passed on.
    if ((number >= 401 && number <= 406) || number == 450) {
        app.SetDimPreIndex(n);
        return;
    }
    if ((number >= 407 && number <= 412) || number == 451) {
        app.SetDimSufIndex(n);
        return;
    }
    switch (number) {
    case 3:
        if (doc && InRange(v, 0.0, 255.0)) {
            // The layer is set before the combo is synchronised, so that the second call works
            // with the new layer.
            doc->SetCurrentLayer(n);
            doc->SyncLayerCombo();
        }
        break;
    case 4:
        // The range also makes sure that n fits in the signed char.
        if (InRange(v, 0.0, 13.0))
            app.SetLineType(static_cast<signed char>(n));
        break;
    case 5:
        // The limits apply to the program's value, before the factor is applied: with a unit of
        // 25.4, a 2 is tested as 2 and stored as 50.8. The lower limit keeps the scale above zero.
        if (InRange(v, 0.0001, kLengthLimit))
            app.SetLineScale(float(v * unit));
        break;
    case 6:
        if (InRange(v, 0.0, 1e10))
            app.SetLineThickness(float(v * unit));
        break;
    case 7:
        if (InRange(v, -7.0, 15.0))
            m_sys7 = n;
        break;
    case 10:
        // The comparison is exact, so only these four values are taken. A result of arithmetic
        // that differs in its last bit is ignored.
        if (v == 1.0 || v == 0.0254 || v == 2.54 || v == 25.4)
            app.SetMeasureUnit(v);
        break;
    case 11:
        if (InRange(v, 0.0, kLengthLimit)) {
            app.SetPrintScale(v);
        }
        break;
    case 12:
        if (InRange(v, 0.0001, kLengthLimit))
            app.SetTextSize(v * unit);
        break;
    case 13:
        if (InRange(v, -360.0, 360.0))
            app.SetTextAngle(v);
        break;
    case 14:
        if (doc && InRange(v, 1.0, 3.0))
            doc->SetGridType(n);
        break;
    case 15:
        if (doc && IsFlag(v))
            doc->SetShowGrid(n);
        break;
    case 19:
        if (doc && InRange(v, 0.0001, kLengthLimit))
            doc->SetGridSpacing(v * unit);
        break;
    case 20:
        if (doc && InRange(v, 0.0001, kLengthLimit))
            doc->SetSnapGridSpacing(v * unit);
        break;
    case 21:
        if (doc && IsFlag(v))
            doc->SetShowAttribute(n, FALSE);
        break;
    case 22:
        if (IsFlag(v))
            app.SetSaveParameter(n);
        break;
    case 23:
        if (IsFlag(v))
            app.SetMathematicalAngle(n);
        break;
    case 24:
        // Unlike the flags tested with IsFlag, fractions are accepted here, and any value above 0,
        // such as 0.4, counts as on.
        if (doc && InRange(v, 0.0, 1.0))
            doc->SetFillWideLine(v != 0.0 ? TRUE : FALSE);
        break;
    case 25:
        if (v == 0.0 || v == 1.0 || v == 2.0)
            app.SetSound(n);
        break;
    case 26:
        // Reversed as in GetSystemValue: 0 switches multiple layers on and 1 switches them off.
        if (doc && IsFlag(v))
            doc->SetMultipleLayer(v == 0.0 ? TRUE : FALSE);
        break;
    case 30:
        if (InRange(v, 0.0001, kLengthLimit))
            app.SetLCursorStepSize(v * unit);
        break;
    case 31:
        if (InRange(v, 0.0001, kLengthLimit))
            app.SetSCursorStepSize(v * unit);
        break;
    case 32:
        // Stored as given, since this is the factor itself. The unit is fetched afresh on each
        // call, so later reads and writes of lengths use the new one. The lower limit keeps a
        // program from setting zero.
        if (doc && InRange(v, 0.0001, kLengthLimit))
            doc->SetDrawingUnit(v);
        break;
    case 34:
        // A program can clear the selection with 0 but cannot make one: other values are ignored,
        // and so is 0 when nothing is selected.
        if (doc && v == 0.0 && doc->HasSelection())
            doc->DeselectAll(1);
        break;
    case 35:
        if (InRange(v, 2.0, 100.0))
            app.SetPolygonSides(n);
        break;
    case 36:
        // Any value other than 0 switches silent mode on; there is no range to fail.
        if (doc)
            doc->SetSilentMode(v == 0.0 ? FALSE : TRUE);
        break;
    case 39:
        if (InRange(v, 1.0, 4.0))
            app.SetPointMarkType(n);
        break;
    case 40:
        if (IsFlag(v))
            app.SetCrosshair(n);
        break;
    case 42:
        // The lower limit is the float nearest to 0.00001, which lies slightly below the double of
        // the same spelling, so 0.00001 itself is accepted.
        if (InRange(v, double(0.00001f), 1e10))
            app.SetParallelDistance(v * unit);
        break;
    case 60:
        app.SetTickmarkCount(n);
        break;
    case 61:
        app.SetTickmarkDivisions(n);
        break;
    case 101:
        if (InRange(v, 1.0, 4.0))
            app.SetDimTextFormat(n);
        break;
    case 103:
        if (InRange(v, 0.0, 1.0))
            m_sys103 = n;
        break;
    case 104:
        if (InRange(v, 1.0, 4.0))
            app.SetDimArrowType(n);
        break;
    case 106:
        if (InRange(v, -7.0, 15.0))
            app.SetDimTextPrecision(n);
        break;
    case 150:
        if (InRange(v, 0.0, 3.0))
            m_sys150 = n;
        break;
    case 151:
        if (InRange(v, 1.0, 3.0))
            m_sys151 = n;
        break;
    case 152:
        app.SetScaleMode(n);
        break;
    case 413:
        // The range keeps the cast to BYTE from losing bits.
        if (doc && InRange(v, 0.0, 255.0))
            doc->SetDimensionLayer(BYTE(n));
        break;
    case 415:
        app.SetDimLinePosition(n);
        break;
    case 416:
        app.SetDimTextLocation(n);
        break;
    case 417:
        app.SetDimATextLocation(n);
        break;
    case 418:
        app.SetDimTextOrientation(n);
        break;
    case 419:
        app.SetDimATextOrientation(n);
        break;
    case 421:
        app.SetDimPrTextFormat(n);
        break;
    case 424:
        app.SetDimTextFormat(n);
        break;
    case 425:
    case 458:
        app.SetDimPrTextOrientation(n);
        break;
    case 428:
        app.SetDimATextFormat(n);
        break;
    case 433:
        if (InRange(v, -15.0, 15.0))
            app.SetDimATextPrecision(n);
        break;
    case 438:
        if (InRange(v, 0.0, 100000.0))
            app.SetDimTextSize(v);
        break;
    case 441:
        // Zero is refused here, while 438, 442 and 443 accept it. There is no upper limit.
        if (v > 0.0)
            app.SetDimTolerSize(v);
        break;
    case 442:
        if (InRange(v, 0.0, 1000.0))
            app.SetDimExtOvershoot(v);
        break;
    case 443:
        if (InRange(v, 0.0, 1000.0))
            app.SetDimExtGap(v);
        break;
    case 444:
        // Any finite number is passed on, negative ones included; the same holds for 446 and 447.
        app.SetDimExtLength(v);
        break;
    case 445:
        if (v > 0.0 && v <= 1000.0)
            app.SetDimArrowSize(v);
        break;
    case 446:
        app.SetBalloonSize(v);
        break;
    case 447:
        app.SetDimLineOffset(v);
        break;
    case 452:
        app.SetDimArTextLocation(n);
        break;
    case 453:
        app.SetDimPuTextLocation(n);
        break;
    case 454:
        app.SetDimPrTextLocation(n);
        break;
    case 455:
        app.SetDimChTextLocation(n);
        break;
    case 456:
        app.SetDimArTextOrientation(n);
        break;
    case 457:
        app.SetDimPuTextOrientation(n);
        break;
    case 459:
        app.SetDimChTextOrientation(n);
        break;
    case 460:
        if (InRange(v, 1.0, 4.0))
            m_sys460 = n;
        break;
    case 462:
        // Assigned from v and not from n, unlike the other values kept in the dialog. Zero is
        // refused and 1000 is still accepted.
        if (v > 0.0 && v <= 1000.0)
            m_sys462 = v;
        break;
    default:
        break;
    }
}

// Gives an empty string for an unknown number, and for number 2 while no document is set.
std::string CScriptRunDlg::GetSystemString(int number)
{
    CAppContext& app = GetAppContext();
    std::string text;
    switch (number) {
    case 2:
        if (m_document)
            text = m_document->GetPathName().GetString();
        break;
    case 6:
    case 20:
        text = app.GetDrawingDir().GetString();
        break;
    case 7:
        // Local time on the 24-hour clock, such as 09:05:00.
        text = Time("%H:%M:%S");
        break;
    case 8:
        // Month, day and two-digit year, in that order whatever the locale.
        text = Time("%m/%d/%y");
        break;
    case 21:
        text = app.GetSymbolDir().GetString();
        break;
    case 22:
        text = app.GetBmpDir().GetString();
        break;
    case 23:
        text = app.GetMacroDir().GetString();
        break;
    case 24:
        text = app.GetPlexscriptDir().GetString();
        break;
    case 25:
        text = app.GetViewDir().GetString();
        break;
    case 27:
        text = app.GetDXFDir().GetString();
        break;
    case 28:
        text = app.GetIGESDir().GetString();
        break;
    case 29:
        text = app.GetHPGLDir().GetString();
        break;
    case 30:
        text = app.GetTextDir().GetString();
        break;
    case 33:
        text = app.GetWPGDir().GetString();
        break;
    case 34:
        text = app.GetMatListDir().GetString();
        break;
    case 35:
        text = app.GetWMFDir().GetString();
        break;
    case 36: {
        // The folder of the program being run, up to its last separator.
        text = m_programFolder;
        // Drops separators from the end but keeps a lone one, so that the root folder does not
        // become an empty string: "/a/b//" gives "/a/b" and "/" stays "/".
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        break;
    }
    case 40: {
        text = ReadClipboardText();
        // Only the first line of the clipboard is given. Text that begins with a line break
        // therefore gives an empty string.
        const std::size_t end = text.find_first_of("\r\n");
        if (end != std::string::npos)
            text.resize(end);
        // The length is tested after the cut, so a long text with a short first line still comes
        // through. A first line of 256 bytes or more gives nothing at all, not a shortened text.
        if (text.size() >= 256)
            text.clear();
        break;
    }
    case 92:
        text = "000000000";
        break;
    default:
        // 5 (drives) and the rest: this system has no drive letters.
        break;
    }
    return text;
}

// Sets the path of the document, the clipboard or a folder. Other numbers, such as 7 and 8 for the
// time and date, are ignored.
void CScriptRunDlg::SetSystemString(int number, const std::string& text)
{
    switch (number) {
    case 2:
        // Without a document the recent file list is left alone too.
        if (m_document) {
            m_document->SetPathName(text.c_str());
            GetAppContext().AddToRecentFileList(text.c_str());
        }
        break;
    case 40:
        // Cut to 255 bytes, the longest line that GetSystemString gives back for this number.
        WriteClipboardText(text.substr(0, 255));
        break;
    default: {
        // The folders: the part of the text before its last separator.
        const int folder = FolderOf(number);
        // Must be tested before the cast below, which would turn -1 into a huge index into paths.
        if (folder < 0)
            break;
        // Both kinds of slash count, and what follows the last one is dropped. "/home/parts/" sets
        // "/home/parts", but "/home/parts" sets "/home", so a program must end a folder with a
        // separator. Text without one clears the folder.
        const std::size_t last = text.find_last_of("/\\");
        GetAppContext().paths[std::size_t(folder)]
            = last == std::string::npos ? CString() : CString(text.substr(0, last).c_str());
        break;
    }
    }
}

} // namespace plexscript
