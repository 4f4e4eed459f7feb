// The values an automation client wrote into the parameter object go into
// the settings of the command its call starts; each value is taken once.
#include "app/krd_app.h"

#include "commands/dispatch/auto_parameter.h"
#include "document/krd_doc.h"

#include <cstdio>
#include <string>

namespace {

// The dimension family whose text settings a dimension command reads.
DimKind FamilyOf(WORD id)
{
    // An id not listed here falls to the linear family: 10069, for instance, uses kDimLinear. The
    // result picks the dimText slot that takeDimension writes, so an id given its own family must
    // have its case here too.
    switch (id) {
    case 10121:
        return kDimAngular;
    case 10161:
        return kDimProgressive;
    case 10162:
        return kDimRadiusProgressive;
    case 10172:
        return kDimArcLength;
    case 10178:
        return kDimChamfer;
    case 10179:
        return kDimDiameter;
    case 10180:
        return kDimRadius;
    case 10181:
        return kDimCoordinate;
    default:
        return kDimLinear;
    }
}

} // namespace

// No value is read here. The pointer is kept until StartCommand, on an automation start, calls
// ApplyAutomationParameters. Null is accepted and makes that call return without touching a
// setting.
void CKrdApp::SetAutomationParameter(CAutoParameter* parameter)
{
    m_automationParameter = parameter;
}

// StartCommand calls this after ApplyCommandParameters and before OpenCommandRibbon, so that
// LoadSettings can prime the ribbon from what is stored here. Each Take tells whether it delivered
// a value; when it did not, the current setting stays as it was. Fields the command has no use for
// are not taken by this call.
void CKrdApp::ApplyAutomationParameters(CKrdDoc& doc, WORD id)
{
    CAutoParameter* p = m_automationParameter;
    if (!p)
        return;
    BOOL incomplete = FALSE;
    // Unlike the settings below, this one falls back to 0 when the client gave no value, so that
    // one call's answer does not carry over to the next.
    m_incomplete = p->incomplete.Take(&incomplete) ? incomplete : 0;
    // Lengths measured on the drawing are multiplied by this factor before they are stored: with a
    // factor of 2.0, a radius of 3 becomes 6. Angles, counts and scale factors are passed on as
    // they come.
    const double u = doc.GetDrawingUnit();

    // Scratch variables shared by the lambdas and the cases, one for each field type. Each may be
    // read only after a Take into it has succeeded, since it may still hold the value of an
    // earlier field.
    float f = 0.0f;
    short s = 0;
    BOOL b = FALSE;
    double d = 0.0;
    std::int32_t l = 0;
    CString text;

    const auto takeFileName = [&] {
        if (p->fileName.Take(&text)) {
            std::string path = CutUtf8(text, 260).GetString();
            doc.SetCommandFilePathExpanded(path);
        }
    };
    // An empty name is taken but not applied, so the current font face stays.
    const auto takeFont = [&] {
        if (p->font.Take(&text) && !text.IsEmpty())
            SetFaceNameParameter(text);
    };
    const auto takeTextStyle = [&] {
        if (p->textStyle.Take(&s))
            SetDefaultFontStyle(s);
    };
    // The text commands' options after their text.
    const auto takeTextOptions = [&] {
        takeFont();
        if (p->textSize.Take(&f))
            SetTextSize(f * u);
        takeTextStyle();
        if (p->textJust.Take(&s))
            SetTextJustification(s);
        // Only 1 selects the second form; other values, such as 2 or -1, are stored as 0.
        if (p->createAs.Take(&s))
            SetTextCreateAs(s == 1 ? 1 : 0);
    };
    // The text goes to two places: whole into the text setting, and cut to the 260 limit into the
    // command's file path. StartCommand may later fill that path again from GetTextContent, so
    // both must be set from the same text.
    const auto takeTextContent = [&] {
        if (p->textContent.Take(&text)) {
            SetTextContent(text);
            doc.SetCommandFilePath(CutUtf8(text, 260).GetString());
        }
    };
    const auto takeCircleCreateAs = [&] {
        if (p->createAs.Take(&s))
            SetCircleCreateAs(s == 1 ? 1 : 0);
    };
    // The value is passed on as it came, without the reduction to 0 or 1 that the circle and text
    // variants make.
    const auto takeArcCreateAs = [&] {
        if (p->createAs.Take(&s))
            m_commandSettings.SetArcCreateAsFlag(s);
    };
    const auto takeSelectOnly = [&] {
        if (p->selectOnly.Take(&b))
            SetSelectOnly(b ? 1 : 0);
    };
    const auto takeHatch = [&] {
        if (p->angle.Take(&f))
            SetPatternAngle(f);
        if (p->scale.Take(&f))
            patternScale = f;
        if (p->patternType.Take(&s))
            SetPatternNumber(s);
    };
    // The dimension commands: their family's text settings.
    const auto takeDimension = [&](DimKind family, bool location, DimKind locationFamily) {
        // Font, text size, text style, gap and overshoot go into settings that do not depend on
        // the family. Orientation, precision, format and location go into a dimText slot, so they
        // change that family alone.
        takeFont();
        if (p->textSize.Take(&f))
            SetDimTextSize(f);
        takeTextStyle();
        if (p->orientation.Take(&b))
            dimText[family].orientation = b;
        if (p->precision.Take(&s))
            dimText[family].precision = s;
        if (p->dimFormat.Take(&s))
            dimText[family].format = s;
        // The flag is tested before Take, so with location false a supplied text location is not
        // even taken. The slot is named separately because it can differ from the family's own.
        if (location && p->textLocation.Take(&s))
            dimText[locationFamily].location = s;
        if (p->gapSize.Take(&f))
            SetDimExtGap(f);
        if (p->overSize.Take(&f))
            SetDimExtOvershoot(f);
    };

    switch (id) {
    case 10137:
        if (p->distance.Take(&f)) {
            char number[64];
            // A precision with no digits after the point counts as zero, so 2.6 is written as "3".
            // The largest float needs 39 digits, which with sign and terminator fits the 64
            // characters.
            std::snprintf(number, sizeof number, "%.lf", double(f));
            doc.SetCommandFilePath(number);
        }
        break;
    case 10122:
        if (p->list.Take(&text))
            MarkTypeList(text, m_commandSettings.GetTypeMask());
        break;
    case 10020:
        takeFileName();
        if (p->saveDouble.Take(&b))
            GetFileCommandState().saveDouble = b;
        break;
    case 10037:
    case 10066:
    case 10083:
    case 10123:
    case 10124:
    case 10126:
    case 10186:
    case 10208:
    case 10209:
    case 10228:
    case 10331:
    case 10332:
    case 10335:
    case 10336:
    case 10340:
    case 10355:
    case 10359:
    case 10905:
    case 10912:
        takeFileName();
        break;
    case 10043:
    case 10132:
    case 10357:
        takeFileName();
        if (p->fixedScale.Take(&b))
            SetScaleMode(b);
        if (p->selectLoad.Take(&b))
            SetSelectLoaded(b);
        break;
    case 10354:
        takeFileName();
        if (p->pointSize.Take(&f))
            xyImportPointSize = f * u;
        if (p->createAs.Take(&s))
            xyImportCreateAs = s;
        break;
    case 10068:
        takeArcCreateAs();
        if (p->angle.Take(&f))
            SetArcAngle(f);
        break;
    case 10076:
    case 10220:
    case 10221:
    case 10303:
    case 10304:
        takeArcCreateAs();
        break;
    case 10219:
    case 10311:
        takeArcCreateAs();
        if (p->radius.Take(&f))
            SetArcRadius(f * u);
        // The id test comes first, so for 10219 a supplied arc length stays untaken.
        if (id == 10311 && p->arcLength.Take(&f))
            SetArcLength(f * u);
        break;
    case 10305:
        if (p->createAs.Take(&s))
            SetEllipticalArcCreateAs(s);
        break;
    case 10200:
        if (p->createAs.Take(&s))
            SetEllipseCreateAs(s);
        break;
    case 10030:
    case 10074:
    case 10075:
    case 10202:
        takeCircleCreateAs();
        break;
    case 10201:
    case 10306:
        takeCircleCreateAs();
        // The radius the circle's ribbon shows and its completion reads.
        if (p->radius.Take(&f))
            SetTangentCircleRadius(f * u);
        if (id == 10201)
            takeSelectOnly();
        break;
    case 10204:
        if (p->length.Take(&f))
            SetPerpendicularLength(f * u);
        break;
    case 10026:
        if (p->createAs.Take(&s))
            SetArcCreateAs(s);
        break;
    case 10323:
    case 10623:
        if (p->distance.Take(&f))
            SetParallelDistance(f * u);
        break;
    case 10155:
    case 10156:
        // Only 0 and 1 are accepted. Another value, such as -1, is taken but leaves the setting
        // alone.
        if (p->trimShortEnd.Take(&b) && (b == 0 || b == 1))
            SetTrimShortEnd(b);
        break;
    case 10077:
    case 10078:
        if (p->nSide.Take(&s))
            SetPolygonSides(s);
        // Reducing to 0 or 1 before the cast matters: 256 narrowed straight to a BYTE would turn
        // into 0.
        if (p->orientation.Take(&b))
            SetPolygonOrientation(BYTE(b ? 1 : 0));
        break;
    case 10086:
        takeTextOptions();
        break;
    case 10110:
    case 10114:
        takeTextContent();
        takeTextOptions();
        break;
    case 10314:
        // Text Block's own current text is not kept yet: its content waits
        // for it, set.
        takeTextOptions();
        break;
    case 10113:
        takeTextContent();
        if (p->textScale.Take(&f))
            SetTextScale(f);
        takeTextOptions();
        break;
    case 10069:
    case 10120:
    case 10316:
    case 10590:
        takeDimension(kDimLinear, true, kDimLinear);
        if (id == 10590 && p->offset.Take(&f))
            SetDimLineOffset(f);
        break;
    case 10121:
    case 10161:
    case 10172:
    case 10178:
    case 10179:
    case 10180:
        takeDimension(FamilyOf(id), true, FamilyOf(id));
        break;
    case 10181:
        // Orientation, precision and format go to the coordinate family's own slot, but the text
        // location goes to the linear family's.
        takeDimension(kDimCoordinate, true, kDimLinear);
        break;
    case 10162:
        // This family takes no text location; the last argument is then not used.
        takeDimension(kDimRadiusProgressive, false, kDimRadiusProgressive);
        break;
    case 10014:
        takeFont();
        takeTextStyle();
        if (p->textContent.Take(&text))
            doc.SetCommandFilePath(CutUtf8(text, 260).GetString());
        if (p->balloonSize.Take(&f))
            SetBalloonSize(f * u);
        break;
    case 10015:
        takeFont();
        if (p->textSize.Take(&f))
            SetTextSize(f * u);
        takeTextStyle();
        if (p->textContent.Take(&text))
            doc.SetCommandFilePath(CutUtf8(text, 260).GetString());
        break;
    case 10134:
        if (p->nCopy.Take(&s))
            SetCircularArrayCopies(s);
        if (p->angle.Take(&f))
            SetCircularArrayAngle(f);
        // The sense is reversed here: createAs 0 gives mode 1, and any other value gives mode 0.
        if (p->createAs.Take(&s))
            SetCircularArrayMode(s == 0 ? 1 : 0);
        break;
    case 10392: {
        int first = 0;
        int second = 0;
        // Both counts are stored by one call, so the current pair is read first. With 4 and 3 set
        // and only a first count of 6 supplied, the result is 6 and 3.
        GetArrayCopies(&first, &second);
        if (p->nRepCopy1.Take(&s))
            first = s;
        if (p->nRepCopy2.Take(&s))
            second = s;
        SetArrayCopies(first, second);
        break;
    }
    case 10021:
        if (p->pointSize.Take(&f))
            SetPointMarkSize(f * u);
        if (p->pointType.Take(&s))
            SetPointMarkType(s);
        break;
    case 10018:
        if (p->arrowSize.Take(&f))
            SetArrowSize(f);
        if (p->arrowType.Take(&s))
            SetArrowType(s);
        break;
    case 10029:
        if (p->regularBox.Take(&b))
            SetRegularBox(b);
        break;
    case 10195:
        if (p->endpointOnly.Take(&b))
            SetEndpointOnly(b);
        takeSelectOnly();
        break;
    case 10016:
    case 10196:
    case 10312:
    case 10313:
    case 10428:
        // For 10016 and 10196, ResetStartSettings clears this again when the ribbon is opened and
        // nothing is selected.
        takeSelectOnly();
        break;
    case 10045:
    case 10046:
        takeHatch();
        break;
    case 10047:
        takeSelectOnly();
        takeHatch();
        break;
    case 10324:
        if (p->depth.Take(&f))
            SetChamferDepth(f * u);
        break;
    case 10325:
        if (p->radius.Take(&f))
            SetFilletRadius(f * u);
        break;
    case 10052:
        if (p->nSegment.Take(&s))
            SetSegmentCount(s);
        break;
    case 10229:
    case 10329:
        if (p->zoomFactor.Take(&f))
            SetZoomFactor(f);
        if (p->zoomStatic.Take(&b) && (b == 0 || b == 1))
            SetZoomStatic(b);
        break;
    case 10171:
        if (p->angle.Take(&f))
            SetRotateAngle(f);
        if (p->stepAngle.Take(&f))
            rotateStep = f;
        break;
    case 10192:
    case 10462:
    case 10463:
        if (p->xScale.Take(&f))
            SetScaleX(f);
        if (p->yScale.Take(&f))
            SetScaleY(f);
        break;
    case 10193:
        // The same zoomFactor field that 10229 and 10329 use goes here into a different setting,
        // the ortho scale factor.
        if (p->zoomFactor.Take(&f))
            SetScaleOrthoFactor(f);
        break;
    case 10194:
        if (p->mirrorType.Take(&s))
            SetMirrorType(s);
        if (p->makeCopy.Take(&b))
            SetMirrorCopy(b);
        break;
    case 10299:
        if (p->angle.Take(&f))
            slantAngle = f;
        // Only 1 and 2 are kept; a direction of 3, for example, is stored as 0.
        if (p->direction.Take(&s))
            slantMode = s == 1 || s == 2 ? s : 0;
        break;
    case 10215:
        if (p->rulerDivision.Take(&l))
            rulerDivision = l;
        break;
    case 10480:
        // The 32-bit value is used as a COLORREF unchanged, with red in the lowest byte: 255 is
        // pure red.
        if (p->ColorStart.Take(&l))
            SetGradientColor1(COLORREF(l));
        if (p->ColorEnd.Take(&l))
            SetGradientColor2(COLORREF(l));
        break;
    case 10481:
        // Angle and scale come from double fields here, but they end in the same pattern settings
        // that takeHatch fills from float ones.
        if (p->fillAngle.Take(&d))
            SetPatternAngle(d);
        if (p->fillScale.Take(&d))
            patternScale = d;
        if (p->patternType.Take(&s))
            SetPatternNumber(s);
        break;
    case 10484:
        if (p->ColorStart.Take(&l))
            effectColors[0] = COLORREF(l);
        if (p->ColorEnd.Take(&l))
            effectColors[1] = COLORREF(l);
        // 10484 takes its two colors and then also the option it shares with the three commands
        // below.
        [[fallthrough]];
    case 10471:
    case 10482:
    case 10483:
        if (p->persPective.Take(&b))
            effectOption = b;
        break;
    default:
        break;
    }
}

// Returns null when there is no current document, so callers must check. The object is reached
// through the document and should not be held past its life.
CDocAutoProperties* CKrdApp::GetActiveAutoProperties() const
{
    CKrdDoc* doc = GetCurrentDocument();
    return doc ? &doc->GetAutoProperties() : nullptr;
}
