// What the application answers: the settings store, the current document and
// view, and the file-command state. The layers below the application ask
// through this base and never include the application's headers; CKrdApp
// derives from it, tests use a plain instance.
#pragma once

#include "context/auto_properties.h"
#include "geometry/line_style_record.h"
#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

class CDC;
class CEntity;
class CWnd;
class CKrdDoc;
class CViewPort;
struct PrintJobState;
struct PrintSettings;
struct CPictureExportOptions;

// A point typed for one of the point commands 10128-10130: the two values
// (x and y, dx and dy, or distance and angle) in drawing units and degrees.
// `pending` marks a point a typed command line left for the command, which
// then uses it instead of asking; `fromCurrentPoint` says whether relative
// and polar points measure from the cursor rather than the last point.
struct TypedPoint {
    int pending = 0;
    int moveCursorOnly = 0;
    double first = 0.0;
    double second = 0.0;
    int fromCurrentPoint = 0;
};
enum class TypedPointKind { Absolute, Relative, Polar };

// The palette-relative flag every stored colour carries.
inline constexpr COLORREF kPaletteRelative = 0x02000000;

inline constexpr COLORREF PaletteColor(BYTE red, BYTE green, BYTE blue)
{
    return kPaletteRelative | RGB(red, green, blue);
}

// The first five values of an entity's fill-effect block: the fill-effects
// sheet's current gradient settings when the entity is made.
struct FillEffectDefaults {
    int gradientStyle = 0;
    int colorMode = 1; // two colours
    COLORREF firstColor = RGB(255, 255, 255);
    COLORREF secondColor = RGB(0, 0, 255);
    int preset = 0;
};

// The application's file-command state: what its New and Open commands and
// the save commands set for the length of one command.
struct CKrdFileCommandState {
    BOOL fileOpening = FALSE; // while File New or File Open runs
    int saveOption = 0; // non-zero: a save writes a copy, not the file
    int saveDouble = 0;
    BOOL saveSelectedOnly = FALSE;
};

// The dimension kinds with keys of their own, in the order their tables list
// them. The pull-out kind has text keys only.
enum DimKind : int {
    kDimLinear,
    kDimAngular,
    kDimArcLength,
    kDimChamfer,
    kDimCoordinate,
    kDimRadiusProgressive,
    kDimProgressive,
    kDimPullOut,
    kDimDiameter,
    kDimRadius,
    kDimKindCount
};

// Which dimension kind's text settings a dimension command's text parameter
// (41071 format, 41059 precision, 41058 location, else orientation) reads and
// writes, both when a macro is recorded and when it is played.
DimKind DimensionFamily(WORD command, WORD parameter);

struct DimTextKeys {
    int format = 0;
    int location = 0;
    int orientation = 0;
    int precision = 3;
};

struct DimAffixKeys {
    std::array<CString, 6> prefix;
    std::array<CString, 6> suffix;
    int preIndex = 0;
    int sufIndex = 0;
    CString toler1 = "0.01";
    CString toler2U = "+0.01";
    CString toler2D = "-0.01";
    int tolerType = 0;
};

// The "Path Options" folders, in the order the profile is written.
enum PathKey : int {
    kDrawingDir,
    kSymbolDir,
    kClipArtDir,
    kBmpDir,
    kPicFillDir,
    kTextureDir3D,
    kHtmlDir,
    kWmfDir,
    kViewDir,
    kMacroDir,
    kPlexscriptDir,
    kExecutableDir,
    kMatListDir,
    kDxfDir,
    kWpgDir,
    kHpglDir,
    kTextDir,
    kIgesDir,
    kDwgDir,
    kPathKeyCount
};

// A recent-text or keyword list in the layout other code locks: a count, then
// 20 slots of one zero-terminated text each, oldest first.
struct TextListBlock {
    static constexpr int kSlots = 20;
    static constexpr int kSlotSize = 256;
    std::int32_t count = 0;
    char texts[kSlots][kSlotSize] {};
};

// One record of the application's eight-record block that new documents copy.
struct OptionRecord {
    std::int32_t values[3] {};
    float factor = 1.0f;
    char rest[112] {};
};
static_assert(sizeof(OptionRecord) == 128);

// Every setting at its built-in value: what the application holds before any
// file is read. Fields are public so that the loader and tests reach them;
// other code goes through CAppContext's accessors.
struct AppSettings {
    // "Select Mode"
    int pointSelect = 0;
    // "Unit of Measurement": the units-per-inch factor.
    double unitsPerInch = 1.0;
    // "Default Tile"
    int defaultTile = 0;
    // "General Options"
    int saveParam = 1;
    int selectAsCreated = 0;
    int geographicAngle = 0;
    int coordPrec = 2;
    int anglePrec = 0;
    int coordFormat = 0;
    int angleFormat = 0;
    int dragBitmap = 1;
    // "Drawing Options", the application's part
    int dashBeforeFraction = 0;
    int dashAfterFeet = 0;
    // "Cursor Options"
    double fixedCursorSize = 15.0;
    int fixedCursor = 0;
    int crosshair = 0;
    int cursorStepMode = 2;
    double largeCursorStep = 25.0;
    double smallCursorStep = 2.0;
    // "Grid Options"
    double xGridSpaceFixed = 0.5;
    double yGridSpaceFixed = 0.5;
    // "Zoom Setting", "Parallel Lines", "Ruler", "What New Dlg"
    double zoomInOut = 0.25;
    double parallelDistance = 16.0;
    int rulerDivision = 8;
    int whatNewCheck = 1;
    // "Toolbar Button" and the button metrics derived from "Size"
    int largeButtons = 1;
    int colorButtons = 1;
    CSize buttonSize { 31, 30 };
    CSize buttonImageSize { 24, 23 };
    double ribbonHeight = 18.0;

    // "Dimension"
    short dimBaseType = 10326;
    short dimExtendType = 10326;
    short dimProgressType = 10326;
    short dimDiameterType = 10317;
    short dimRadiusType = 10317;
    short dimLineType = 10589;
    int dimLinePosition = 0;
    double dimArrowSize = 1.0;
    int dimArrowType = 4;
    double dimLineOffset = 2.0;
    int dimExtType = 1;
    double dimExtOverShoot = 0.5;
    double dimExtGap = 1.0;
    double dimExtLength = 2.0;
    double dimTextSize = 0.0;
    double dimTolerSize = 0.5;
    std::array<DimTextKeys, kDimKindCount> dimText = MakeDimTextDefaults();
    // Indexed by DimKind; the pull-out entry is unused.
    std::array<DimAffixKeys, kDimKindCount> dimAffix = MakeDimAffixDefaults();
    short dimDirectionMode = 0;
    double balloonSize = 2.0;
    int staticDimension = 0;
    // The pull-out command's text and line spacing (not in the profile).
    CString pulloutText;
    double pulloutLineSpace = 1.0;

    // "Default Font" and the character-set mode chosen at start-up.
    LOGFONT defaultFont = MakeDefaultLogFont();
    int charsetMode = 0;
    // Text command options
    double textSize = 16.0;
    double textAngle = 0.0;
    double textScale = 1.0;
    int textAlign = 0;
    int verticalText = 0;
    int controlLineCount = 2;
    int textArtLineMode = 1;
    int textArtFillOption = 0;
    int bearingReverseText = 0;
    double textLineSpacing = 1.0;
    // Text Block and Auto Sign: the block's text (apart from the single-line
    // text), the sign's space ratio, size and horizontal text scale, and
    // whether nothing changed since the last text placed.
    CString textBlockText;
    double signSpaceRatio = 1.0;
    double signWidth = 10.0;
    double signHeight = 5.0;
    double signTextScale = 1.0;
    int textUnchanged = 0;
    CString textContent;
    int textSaveAsVector = 0;
    // "Text List", "Keyword List"
    TextListBlock textList;
    TextListBlock keywordList;
    // "Path Options" and the texture folders derived from them.
    std::array<CString, kPathKeyCount> paths;
    CString textureFolder;
    CString texture3DFolder;

    // "Smartmouse List": command ids of the snap modes, in priority order.
    std::vector<int> smartMousePriority;

    // "Color Options"
    COLORREF paperColor = PaletteColor(255, 255, 255);
    COLORREF pointColor = PaletteColor(0, 0, 0);
    COLORREF rubberColor = PaletteColor(0, 0, 255);
    COLORREF cursorColor = PaletteColor(0, 0, 0);
    COLORREF selectionColor = PaletteColor(255, 0, 255);
    COLORREF selectPointColor = PaletteColor(0, 0, 255);
    COLORREF gridColor = PaletteColor(192, 192, 192);
    COLORREF inlineColor = PaletteColor(255, 255, 255);
    COLORREF outlineColor = PaletteColor(0, 0, 0);
    COLORREF selectRubberbandColor = PaletteColor(0, 0, 255);
    COLORREF gridSecondColor = RGB(0, 255, 0);
    COLORREF twoColorFill[2] = { PaletteColor(255, 255, 255), PaletteColor(0, 0, 0) };
    COLORREF effectColors[2] = { PaletteColor(255, 255, 255), PaletteColor(0, 0, 0) };
    // "Fill Mode Info"
    COLORREF currentFillColor = PaletteColor(0, 0, 0);
    COLORREF currentColor = PaletteColor(0, 0, 0);
    BOOL cropMode = FALSE; // not a setting: off at every start
    int currentFillMode = 1;
    CString fillPictureName;
    struct Gradient {
        int shadingStyle = 0; // "ShadingStyle"
        int colorType = 0; // "ColorType"
        COLORREF color1 = 0; // "Color1"
        COLORREF color2 = 0; // "Color2"
        int colorPreset = 0; // "ColorPreset"
        int variantType = 0; // "VariantType"
        int darkness = 0; // "Darkness"
    } gradient;
    double patternScale = 1.0;
    // The fill commands' pattern angle and pattern number, and the texture
    // the texture dialog chose with its scale (set or not); none is stored in
    // the profile.
    double patternAngle = 0.0;
    int patternNumber = 0;
    CString textureName;
    double textureScale = 1.0;
    int textureScaleSet = 1;
    // The line-style bar's "Line type", "Scale" and "Width" boxes: which
    // attributes its Apply button gives the selection.
    int applyLineType = 1;
    int applyLineScale = 1;
    int applyLineWidth = 1;
    // Line settings kept without a profile key.
    signed char lineType = 0;
    float lineThickness = 0.0f;
    // The screen's pixels per inch, the drawing unit of a new drawing, and a
    // third of it, the line-type scale.
    double screenPixelsPerInch = 96.0;
    float lineScale = 32.0f;

    // Command option values (none is stored in the profile).
    int arcCreateAs = 0;
    int circleCreateAs = 0;
    double circleRadius = 160.0;
    double automationCircleRadius = 0.0;
    double arcSpanAngle = 30.0;
    double arcRadius = 160.0;
    double arcLength = 83.77580409572781; // a 30-degree arc of radius 160
    double perpendicularLength = 400.0;
    double angleAwayOffset = 0.0; // degrees added by the Angle Away From commands
    int keepCookie = 0; // the cookie cutter leaves a copy of its cutter
    int polygonSides = 6;
    BYTE polygonOrientation = 0;
    int starPointCount = 5;
    int rectangleTwoPoint = 1;
    int arrowHeadType = 4;
    double arrowHeadSize = 4.0;
    int pointMarkType = 1;
    double pointMarkSize = 16.0;
    int tickmarkCount = 10;
    int tickmarkDivisions = 1;
    int tickmarkType = 0;
    // Tick marks: the distance between marks and the two tick lengths.
    double tickmarkDistance = 48.0;
    double largeTickmarkSize = 16.0;
    double smallTickmarkSize = 8.0;
    // The Zoom text and Scale text commands' scales, and the Text Alignment
    // command's distance.
    float textScaleX = 1.0f;
    float textScaleY = 1.0f;
    double textAlignDistance = 0.0;
    int extrudeVaryingScale = 0;
    int extrudeAlongCurve = 0;
    int extrudePerpendicular = 0;
    int effectOption = 0;
    // The effect angle of the shadow and 3-D effect commands (degrees).
    double effectAngle = 0.0;
    double donutRatio = 0.25;
    // The donut's tube radius, which the sweep along an ellipse (10679)
    // shares as its cross-section radius, and the sweep's ellipse.
    double crossSectionRadius = 0.25;
    double ellipseMajorRadius = 6.0;
    double ellipseMinorRadius = 3.0;
    int alongCurve = 0;
    int bearingOptions[4] = { 0, 3, 0, 2 };
    // The Area result's "Show Result in Acres" option, kept from one run of
    // Area to the next (not in the profile).
    int areaInAcres = 0;
    double xyImportPointSize = 0.0;
    int xyImportCreateAs = 0;
    int useSelection = 0;
    int endpointOnly = 1;
    int trimShortEnd = 1;
    double chamferDepth = 24.0;
    double filletRadius = 24.0;
    int leaveOriginalLines = 0;
    // Trim Double Lines finds its four lines in the area (nonzero) or takes
    // them from four more points.
    int trimAreaOnly = 1;
    int mirrorType = 2;
    int mirrorCopy = 1;
    double rotateAngle = 0.0;
    int rotateStepOn = 1;
    double rotateStep = 10.0;
    int slantMode = 0;
    double slantAngle = 0.0;
    float scaleFactorX = 1.0f;
    float scaleFactorY = 1.0f;
    float zoomFactor = 1.0f;
    double orthoTolerance = 10.0;
    int arrayCopies[2] = { 4, 1 };
    int circularArrayCount = 12;
    int circularArrayNoRotate = 1;
    float circularArrayAngle = 360.0f;
    int segmentCount = 10;
    int select2DMode = 0;
    BYTE selectTypeMask[100] {};
    int mergeSelectsNew = 1;
    int scaleMode = 0;
    int zoomStatic = 0;
    int ellipticalArcStage = 0; // Elliptical Arc takes 3 points at stage 0, 4 at 1, else 5
    double zoomCommandFactor = 1.0;
    int relativeFromLastPoint = 0;
    double polarAngle = 0.0;
    double polarDistance = 10.0;
    CPoint3D beginningPoint {};
    // Keystroke-macro recording: the file being written (null when none is
    // open), whether a recording is on and paused, and whether a recorded
    // command has fixed the beginning point of the recorded points.
    struct MacroRecording {
        std::FILE* file = nullptr;
        int recording = 0;
        int paused = 0;
        int beginningPointSet = 0;
    } macroRecording;
    int sound = 0;
    CString mergeFilePath;
    // Print values
    float printerMargins[4] = { 0.5f, 0.5f, 0.5f, 0.5f }; // top, bottom, left, right
    // The mirror-text flag automation reads and writes.
    int mirrorText = 0;
    double printScale = 1.0;
    int paperOrientation = 2; // the print settings' option: 1 portrait, 2 landscape
    int printSelectionOnly = 0;
    // Run-time state
    int commandErrorId = 0;
    // Said after the failure and its reason: what the command knows of why
    // it failed (a file's name and the system's reason).
    CString commandErrorText;
    WORD nextCommand = 0;
    int commandBusy = 0;
    int currentSnapCommand = 0; // the running snap mode's command id, 0 for none
    // The smart-mouse mode that last caught the cursor at a mouse move; -1
    // until one does. Only the next catch overwrites it.
    int lastSnapHit = -1;
    int printing = 0; // 1 while a print job runs
    int hasWordProcessor = 1;
    std::array<OptionRecord, 8> optionRecords {};
    // Options-sheet page numbers, -1 for a page not offered.
    std::array<int, 10> optionPages = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };

    // The program's folder (no trailing separator) and the configuration files
    // in it, in the order ZTDEF.INI, ZTCMD.INI, ZTKEY.INI, ZTKEY.SYS,
    // ZTMENU.SYS, ZTHATCH.SYS.
    CString programDirectory;
    std::array<CString, 6> configPaths;
    CString defaultsPath; // configPaths[0], kept apart for its many readers
    // The smart-line style drawings merged into every new or opened drawing.
    std::vector<CString> smartLineStyles;
    // The application's line styles, looked up by style id.
    std::vector<LineStyleRecord> lineStyles;

    static std::array<DimTextKeys, kDimKindCount> MakeDimTextDefaults();
    static std::array<DimAffixKeys, kDimKindCount> MakeDimAffixDefaults();
    static LOGFONT MakeDefaultLogFont();
};

// The settings with their accessors under the names the rest of the program
// uses, and the questions only a running application answers. The plain
// instance answers them as a program with no document, view or sheet open.
class CAppContext : public AppSettings {
public:
    CAppContext() = default;
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;
    virtual ~CAppContext();

    // The document of the active child frame, the owner of an entity made
    // without one; and that frame's view.
    virtual CKrdDoc* GetActiveDocument() const { return nullptr; }
    virtual CViewPort* GetCurrentView() const { return nullptr; }
    // The automation property members of the active document, or null.
    virtual CDocAutoProperties* GetActiveAutoProperties() const { return nullptr; }
    // The fill-effects sheet's current gradient settings.
    virtual FillEffectDefaults GetFillEffectDefaults() const { return {}; }
    // Appends the tag of the current font to a text that has none (the
    // plain instance has no font and appends nothing).
    virtual void AppendFontTag(CString& text) const { (void)text; }

    // Taking a picked object's style over as the current settings: the font
    // tag inside a text, and a dimension's arrow, extension-line, text,
    // tolerance and prefix/suffix settings from its style string and points
    // (the last two may shorten the string). The plain instance keeps its
    // settings as they are.
    virtual void ApplyFontTag(const CString& text) { (void)text; }
    virtual void TakeDimArrowStyle(const CEntity& dimension, const CString& style)
    {
        (void)dimension, (void)style;
    }
    virtual void TakeDimExtensionStyle(
        const CEntity& dimension, const CString& style, const CPoint3D* points)
    {
        (void)dimension, (void)style, (void)points;
    }
    virtual void TakeDimTextStyle(
        const CEntity& dimension, const CString& style, const CPoint3D* points)
    {
        (void)dimension, (void)style, (void)points;
    }
    virtual void TakeDimTolerance(const CEntity& dimension, CString& style)
    {
        (void)dimension, (void)style;
    }
    virtual void TakeDimAffixes(const CEntity& dimension, CString& style)
    {
        (void)dimension, (void)style;
    }

    CKrdFileCommandState& GetFileCommandState() { return m_fileCommands; }

    // Commands. The start gate makes a command the running command of a
    // document (1) or refuses it (0); the plain instance refuses every
    // command. ReadCommandRibbon takes the running command's ribbon values
    // into the settings and, when the completion-id and points outputs are
    // given, hands out the command's input entries; the plain instance has no
    // ribbons and leaves the outputs alone.
    virtual int StartCommand(CKrdDoc& document, WORD id, int flags);
    virtual int ReadCommandRibbon(CKrdDoc& document, WORD id, WORD* completionId, int* points,
        int query, WORD* completionFlags, int* mostPoints);
    // Sets the mouse cursor for a command (0 is the arrow).
    virtual void UpdateCursor(WORD id, int force);
    // Writes the active drawing's grid display to the profile; the plain
    // instance keeps no profile.
    virtual void SaveGridOptions() const { }
    // Writes the cursor step sizes to the profile (as the General page
    // commits them); the plain instance keeps no profile.
    virtual void SaveCursorSteps() const { }
    // "Command failed!" with the recorded failure text.
    virtual void ReportCommandFailure();
    // Keystroke-macro recording is on and not paused.
    virtual BOOL IsMacroRecording() const
    {
        return macroRecording.file && macroRecording.recording && !macroRecording.paused;
    }
    // Starts recording into `file` (the context owns it from now on), and
    // closes the recording's file.
    void StartMacroRecording(std::FILE* file);
    void StopMacroRecording();
    // The run window of a macro program that waits for commands: whether
    // it exists as a window, a command handed to the program instead of
    // the message queue, a command message posted to the window (10361:
    // the awaited command has ended). The plain instance runs no programs.
    virtual BOOL HasMacroRunWindow() const { return FALSE; }
    virtual void RunMacroProgramCommand(WORD command) { (void)command; }
    virtual void PostToMacroRunWindow(WORD command) { (void)command; }
    // Loads a Plexscript program (or a keystroke macro) into a new run
    // window for `document`, which runs it once the starting command has
    // ended: 1, or 0 when it did not load. Ends and removes the run window.
    // The plain instance runs no programs.
    virtual int StartProgramRun(CKrdDoc& document, const CString& path, BOOL macro)
    {
        (void)document, (void)path, (void)macro;
        return 0;
    }
    virtual void EndProgramRun() { }

    // The running command's ribbon and macro runs. The angle field of the
    // document's command ribbon takes `degrees` and the ribbon is repainted;
    // the plain instance has no ribbons. A macro program runs while its run
    // dialog is up; the plain instance runs none.
    virtual void SetCommandRibbonAngle(CKrdDoc& document, double degrees);
    virtual BOOL IsScriptRunning() const { return FALSE; }
    // A value given to the command posted next (the parameter store of the
    // application); the plain instance keeps none and answers 0.
    virtual int AddCommandParameter(WORD id, const char* text)
    {
        (void)id, (void)text;
        return 0;
    }
    // Starts a program file with no shell; a missing or non-executable file
    // is reported. The plain instance starts nothing and answers FALSE.
    virtual BOOL RunExecutableFile(const CString& path)
    {
        (void)path;
        return FALSE;
    }

    // The modal dialogs commands below the windows ask for. The point entry
    // of a point command (10128-10130) shows `point` and takes the values
    // back: IDOK or IDCANCEL. A dialog command of a drawing (10093 Custom
    // Angle, 10099 Custom Distance, 10159 the typed-command box) runs: TRUE
    // when it was carried out. The plain instance has no windows: it
    // answers IDCANCEL and FALSE.
    virtual int RunPointEntryDialog(WORD command, TypedPoint& point);
    virtual BOOL RunDialogCommand(CKrdDoc& document, WORD command);
    // The "Image File Output Setup" dialog of a picture format (1 BMP, 2
    // GIF, 4 JPEG, 8 PNG), opened on its defaults: IDOK with `options`
    // filled, or IDCANCEL (also for any other format).
    virtual int RunPictureOptionsDialog(UINT format, CPictureExportOptions& options)
    {
        (void)format, (void)options;
        return 2; // IDCANCEL
    }
    // The Graphics Format dialog of the HTML image map: IDOK with `format`
    // ("GIF", "JPG" or "PNG") and `options` (the program's picture options
    // of that format), or IDCANCEL, nothing changed.
    virtual int RunImageMapFormatDialog(CString& format, CPictureExportOptions& options)
    {
        (void)format, (void)options;
        return 2; // IDCANCEL
    }

    // Printing: the Print command (10017) on a drawing, the working print
    // settings and the job it settled for the view's page loop, the
    // printer's context and names, the printing window's progress line and
    // the printer-changed notice. The plain instance prints nothing and has
    // no printer.
    virtual void RunPrintCommand(CKrdDoc& document) { (void)document; }
    // While the Print dialog is up, another Print command waits for it.
    virtual BOOL IsPrintDialogOpen() const { return FALSE; }
    virtual PrintSettings* GetPrintWorkingCopy() { return nullptr; }
    virtual PrintJobState* GetPrintJob() { return nullptr; }
    virtual BOOL CreateCurrentPrinterDC(CDC& dc, const CString& outputFile)
    {
        (void)dc, (void)outputFile;
        return FALSE;
    }
    virtual void GetPrinterLines(CString& device, CString& port) const
    {
        device.Empty();
        port.Empty();
    }
    // The paper of the current printer as it lies in portrait, inches
    // (width <= height): what a new drawing's page is. The plain instance
    // has no printer and answers FALSE (the drawing keeps Letter).
    virtual BOOL GetPrinterPaperSize(double* width, double* height)
    {
        (void)width, (void)height;
        return FALSE;
    }
    // Before a job prints: the PDF back end asks the file its pages go to;
    // a printer prints on what the Print dialog chose. FALSE when the user
    // cancelled.
    virtual BOOL PreparePrintJob(CString& outputFile)
    {
        (void)outputFile;
        return FALSE;
    }
    virtual int NotifyPrinterChanged(BOOL refreshFirst)
    {
        (void)refreshFirst;
        return 0;
    }
    // A window that lays text out for the printer joins (aware set) or
    // leaves the list of windows that hear the printer-changed notice.
    virtual void SetPrinterAware(CWnd* window, BOOL aware) { (void)window, (void)aware; }

    // File life cycle: the drawing open and save dialogs (the title is a
    // string id; `path` brings the proposed name and takes the choice; FALSE
    // when cancelled), whether one of them is up, the recent-file list, the
    // foreign-format writer of copy saves and the reader of the sibling
    // product's symbol records (`handle` -1 reads the document's symbol-file
    // table). The plain instance shows no dialog, keeps no list, writes no
    // foreign copy and reads no record.
    virtual BOOL PromptOpenDrawing(CString& path, UINT titleId, DWORD flags);
    virtual BOOL PromptSaveDrawing(CString& path, UINT titleId, DWORD flags);
    virtual BOOL IsFileDialogOpen() const { return FALSE; }
    // Opens the drawing file in a window of its own (File Open's way); FALSE
    // when it cannot be read. The plain instance opens nothing.
    virtual BOOL OpenDroppedDrawing(const char* path) { return (void)path, FALSE; }
    virtual void AddToRecentFileList(const char* path);
    virtual BOOL SaveForeignCopy(CKrdDoc& document, const char* path);
    virtual int ReadSymbolRecords(CDC* dc, CViewPort* view, std::intptr_t handle,
        const char* fileName, CPoint3D* points, int count, int mode);
    int GetCommandErrorId() const { return commandErrorId; }
    const CString& GetCommandErrorText() const { return commandErrorText; }
    WORD GetNextCommand() const { return nextCommand; }
    int GetSelectAsCreated() const { return selectAsCreated; }

    // Create-as options of the ellipse commands, kept with the application's
    // command settings: 1 makes ellipses (elliptical arcs) polylines. The
    // plain instance makes ellipses.
    virtual int GetEllipseCreateAs() const { return 0; }
    virtual int GetEllipticalArcCreateAs() const { return 0; }
    // The Save in Vector Form option of the arc ribbons.
    virtual int GetArcCreateAsFlag() const { return 0; }
    // The open dialog of pictures, started in the bitmap folder (which then
    // takes the chosen file's folder): BMP files only, or with
    // `allPictures` every picture kind the program reads. `path` takes the
    // choice as it was chosen; FALSE when cancelled. The plain instance
    // shows no dialog.
    virtual BOOL PromptOpenPicture(CString& path, BOOL allPictures)
    {
        (void)path, (void)allPictures;
        return FALSE;
    }
    // Hands the drawings to the desktop's mail tool as the attachments of
    // one message; the plain instance sends no mail.
    virtual BOOL SendDrawingsByMail(const std::vector<CKrdDoc*>& drawings)
    {
        (void)drawings;
        return FALSE;
    }
    virtual BOOL CanSendMail() const { return FALSE; }
    // Whether the last save dialog was confirmed with OK.
    virtual BOOL IsSaveDialogConfirmed() const { return FALSE; }

    // Selection and units
    int GetPointSelectMode() const { return pointSelect; }
    void SetPointSelect(int mode) { pointSelect = mode; }
    int GetUnitCode() const;
    void SetUnitCode(int code);
    double GetMeasureUnit() const { return unitsPerInch; }
    void SetMeasureUnit(double factor) { unitsPerInch = factor; }
    int GetSaveParameter() const { return saveParam; }
    void SetSaveParameter(int value) { saveParam = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->SaveParameter = value;
    }
    BOOL IsMathematicalAngle() const { return geographicAngle == 0; }
    int GetAnglePrecision() const { return anglePrec; }
    void SetMathematicalAngle(int mathematical) { geographicAngle = mathematical == 0 ? 1 : 0;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->MathematicalAngle = mathematical;
    }
    int GetNumberPrecision() const { return coordPrec; }
    int GetCoordFormat() const { return coordFormat; }
    int GetDragBitmap() const { return dragBitmap; }
    int GetDashBeforeFraction() const { return dashBeforeFraction; }
    int GetDashAfterFeet() const { return dashAfterFeet; }
    int GetCrosshair() const { return crosshair; }
    void SetCrosshair(int on) { crosshair = on;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->EnableCrosshair = on;
    }
    int GetCursorStepMode() const { return cursorStepMode; }
    double GetLCursorStepSize() const { return largeCursorStep; }
    void SetLCursorStepSize(double size) { largeCursorStep = size;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->LCursorStepSize = size;
    }
    double GetSCursorStepSize() const { return smallCursorStep; }
    void SetSCursorStepSize(double size) { smallCursorStep = size;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->SCursorStepSize = size;
    }
    double GetParallelDistance() const { return parallelDistance; }
    void SetParallelDistance(double distance) { parallelDistance = distance; }
    int GetRulerDivision() const { return rulerDivision; }
    void SetRulerDivision(int division) { rulerDivision = division; }
    // The smallest spacing of a fixed grid, in drawing units (kept for x and y).
    double GetMinGridSpacing() const { return xGridSpaceFixed; }
    void SetMinGridSpacing(double spacing) { xGridSpaceFixed = yGridSpaceFixed = spacing; }

    // Dimensions
    int GetDimLinePosition() const { return dimLinePosition; }
    void SetDimLinePosition(int value) { dimLinePosition = value; }
    double GetDimArrowSize() const { return dimArrowSize; }
    void SetDimArrowSize(double value) { dimArrowSize = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->DimArrowheadScale = value;
    }
    int GetDimArrowType() const { return dimArrowType; }
    void SetDimArrowType(int value) { dimArrowType = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->DimArrowheadType = short(value);
    }
    double GetDimLineOffset() const { return dimLineOffset; }
    void SetDimLineOffset(double value) { dimLineOffset = value; }
    double GetDimExtOvershoot() const { return dimExtOverShoot; }
    void SetDimExtOvershoot(double value) { dimExtOverShoot = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->DimensionOvershoot = value;
    }
    double GetDimExtGap() const { return dimExtGap; }
    void SetDimExtGap(double value) { dimExtGap = value; }
    double GetDimExtLength() const { return dimExtLength; }
    void SetDimExtLength(double value) { dimExtLength = value; }
    double GetDimTextSize() const { return dimTextSize; }
    void SetDimTextSize(double value) { dimTextSize = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->DimensionTextSize = value;
    }
    double GetDimTolerSize() const { return dimTolerSize; }
    void SetDimTolerSize(double value) { dimTolerSize = value; }
    int GetDimTextFormat() const { return dimText[kDimLinear].format; }
    void SetDimTextFormat(int value) { dimText[kDimLinear].format = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->DimensionType = short(value);
    }
    int GetDimTextLocation() const { return dimText[kDimLinear].location; }
    void SetDimTextLocation(int value) { dimText[kDimLinear].location = value; }
    int GetDimTextOrientation() const { return dimText[kDimLinear].orientation; }
    void SetDimTextOrientation(int value) { dimText[kDimLinear].orientation = value; }
    int GetDimTextPrecision() const { return dimText[kDimLinear].precision; }
    void SetDimTextPrecision(int value) { dimText[kDimLinear].precision = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->nDimPrecision = short(value);
    }
    int GetDimPreIndex() const { return dimAffix[kDimLinear].preIndex; }
    void SetDimPreIndex(int value) { dimAffix[kDimLinear].preIndex = value; }
    int GetDimSufIndex() const { return dimAffix[kDimLinear].sufIndex; }
    void SetDimSufIndex(int value) { dimAffix[kDimLinear].sufIndex = value; }
    int GetDimCoordPrefixIndex() const { return dimAffix[kDimCoordinate].preIndex; }
    void SetDimCoordPrefixIndex(int value) { dimAffix[kDimCoordinate].preIndex = value; }
    short GetDimDirectionMode() const { return dimDirectionMode; }
    double GetBalloonSize() const { return balloonSize; }
    void SetBalloonSize(double value) { balloonSize = value; }
    int GetStaticDimension() const { return staticDimension; }
    void SetStaticDimension(int value) { staticDimension = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->StaticDimension = value;
    }
    // Dimension settings under their profile keys. Lists are handed out
    // whole (six entries each, changed in place by the style pages);
    // tolerance texts are copies.
    int GetDimExtType() const { return dimExtType; }
    void SetDimExtType(int value) { dimExtType = value; }
    short GetDimBaseType() const { return dimBaseType; }
    void SetDimBaseType(short value) { dimBaseType = value; }
    short GetDimExtendType() const { return dimExtendType; }
    void SetDimExtendType(short value) { dimExtendType = value; }
    short GetDimProgressType() const { return dimProgressType; }
    void SetDimProgressType(short value) { dimProgressType = value; }
    short GetDimDiameterType() const { return dimDiameterType; }
    void SetDimDiameterType(short value) { dimDiameterType = value; }
    short GetDimRadiusType() const { return dimRadiusType; }
    void SetDimRadiusType(short value) { dimRadiusType = value; }
    short GetDimLineType() const { return dimLineType; }
    void SetDimLineType(short value) { dimLineType = value; }
    void SetDimDirectionMode(short mode) { dimDirectionMode = mode; }
    int GetDimATextFormat() const { return dimText[kDimAngular].format; }
    void SetDimATextFormat(int value) { dimText[kDimAngular].format = value; }
    int GetDimATextLocation() const { return dimText[kDimAngular].location; }
    void SetDimATextLocation(int value) { dimText[kDimAngular].location = value; }
    int GetDimATextOrientation() const { return dimText[kDimAngular].orientation; }
    void SetDimATextOrientation(int value) { dimText[kDimAngular].orientation = value; }
    int GetDimATextPrecision() const { return dimText[kDimAngular].precision; }
    void SetDimATextPrecision(int value) { dimText[kDimAngular].precision = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->AngDimPrecision = short(value);
    }
    int GetDimArTextFormat() const { return dimText[kDimArcLength].format; }
    void SetDimArTextFormat(int value) { dimText[kDimArcLength].format = value; }
    int GetDimArTextLocation() const { return dimText[kDimArcLength].location; }
    void SetDimArTextLocation(int value) { dimText[kDimArcLength].location = value; }
    int GetDimArTextOrientation() const { return dimText[kDimArcLength].orientation; }
    void SetDimArTextOrientation(int value) { dimText[kDimArcLength].orientation = value; }
    int GetDimArTextPrecision() const { return dimText[kDimArcLength].precision; }
    void SetDimArTextPrecision(int value) { dimText[kDimArcLength].precision = value; }
    int GetDimChTextFormat() const { return dimText[kDimChamfer].format; }
    void SetDimChTextFormat(int value) { dimText[kDimChamfer].format = value; }
    int GetDimChTextLocation() const { return dimText[kDimChamfer].location; }
    void SetDimChTextLocation(int value) { dimText[kDimChamfer].location = value; }
    int GetDimChTextOrientation() const { return dimText[kDimChamfer].orientation; }
    void SetDimChTextOrientation(int value) { dimText[kDimChamfer].orientation = value; }
    int GetDimChTextPrecision() const { return dimText[kDimChamfer].precision; }
    void SetDimChTextPrecision(int value) { dimText[kDimChamfer].precision = value; }
    int GetDimCoTextFormat() const { return dimText[kDimCoordinate].format; }
    void SetDimCoTextFormat(int value) { dimText[kDimCoordinate].format = value; }
    int GetDimCoTextOrientation() const { return dimText[kDimCoordinate].orientation; }
    void SetDimCoTextOrientation(int value) { dimText[kDimCoordinate].orientation = value; }
    int GetDimCoTextPrecision() const { return dimText[kDimCoordinate].precision; }
    void SetDimCoTextPrecision(int value) { dimText[kDimCoordinate].precision = value; }
    int GetDimRpTextFormat() const { return dimText[kDimRadiusProgressive].format; }
    void SetDimRpTextFormat(int value) { dimText[kDimRadiusProgressive].format = value; }
    int GetDimRpTextOrientation() const { return dimText[kDimRadiusProgressive].orientation; }
    void SetDimRpTextOrientation(int value) { dimText[kDimRadiusProgressive].orientation = value; }
    int GetDimRpTextPrecision() const { return dimText[kDimRadiusProgressive].precision; }
    void SetDimRpTextPrecision(int value) { dimText[kDimRadiusProgressive].precision = value; }
    int GetDimPrTextFormat() const { return dimText[kDimProgressive].format; }
    void SetDimPrTextFormat(int value) { dimText[kDimProgressive].format = value; }
    int GetDimPrTextLocation() const { return dimText[kDimProgressive].location; }
    void SetDimPrTextLocation(int value) { dimText[kDimProgressive].location = value; }
    int GetDimPrTextOrientation() const { return dimText[kDimProgressive].orientation; }
    void SetDimPrTextOrientation(int value) { dimText[kDimProgressive].orientation = value; }
    int GetDimPrTextPrecision() const { return dimText[kDimProgressive].precision; }
    void SetDimPrTextPrecision(int value) { dimText[kDimProgressive].precision = value; }
    int GetDimPuTextLocation() const { return dimText[kDimPullOut].location; }
    void SetDimPuTextLocation(int value) { dimText[kDimPullOut].location = value; }
    int GetDimPuTextOrientation() const { return dimText[kDimPullOut].orientation; }
    void SetDimPuTextOrientation(int value) { dimText[kDimPullOut].orientation = value; }
    int GetDimDiTextFormat() const { return dimText[kDimDiameter].format; }
    void SetDimDiTextFormat(int value) { dimText[kDimDiameter].format = value; }
    int GetDimDiTextLocation() const { return dimText[kDimDiameter].location; }
    void SetDimDiTextLocation(int value) { dimText[kDimDiameter].location = value; }
    int GetDimDiTextOrientation() const { return dimText[kDimDiameter].orientation; }
    void SetDimDiTextOrientation(int value) { dimText[kDimDiameter].orientation = value; }
    int GetDimDiTextPrecision() const { return dimText[kDimDiameter].precision; }
    void SetDimDiTextPrecision(int value) { dimText[kDimDiameter].precision = value; }
    int GetDimRaTextFormat() const { return dimText[kDimRadius].format; }
    void SetDimRaTextFormat(int value) { dimText[kDimRadius].format = value; }
    int GetDimRaTextLocation() const { return dimText[kDimRadius].location; }
    void SetDimRaTextLocation(int value) { dimText[kDimRadius].location = value; }
    int GetDimRaTextOrientation() const { return dimText[kDimRadius].orientation; }
    void SetDimRaTextOrientation(int value) { dimText[kDimRadius].orientation = value; }
    int GetDimRaTextPrecision() const { return dimText[kDimRadius].precision; }
    void SetDimRaTextPrecision(int value) { dimText[kDimRadius].precision = value; }
    CString* GetDimPrefixList() { return dimAffix[kDimLinear].prefix.data(); }
    CString* GetDimSuffixList() { return dimAffix[kDimLinear].suffix.data(); }
    int GetDimTolerType() const { return dimAffix[kDimLinear].tolerType; }
    void SetDimTolerType(int value) { dimAffix[kDimLinear].tolerType = value; }
    CString GetDimToler1() const { return dimAffix[kDimLinear].toler1; }
    void SetDimToler1(CString value) { dimAffix[kDimLinear].toler1 = value; }
    CString GetDimToler2U() const { return dimAffix[kDimLinear].toler2U; }
    void SetDimToler2U(CString value) { dimAffix[kDimLinear].toler2U = value; }
    CString GetDimToler2D() const { return dimAffix[kDimLinear].toler2D; }
    void SetDimToler2D(CString value) { dimAffix[kDimLinear].toler2D = value; }
    CString* GetDimAPrefixList() { return dimAffix[kDimAngular].prefix.data(); }
    CString* GetDimASuffixList() { return dimAffix[kDimAngular].suffix.data(); }
    int GetDimAPreIndex() const { return dimAffix[kDimAngular].preIndex; }
    void SetDimAPreIndex(int value) { dimAffix[kDimAngular].preIndex = value; }
    int GetDimASufIndex() const { return dimAffix[kDimAngular].sufIndex; }
    void SetDimASufIndex(int value) { dimAffix[kDimAngular].sufIndex = value; }
    int GetDimATolerType() const { return dimAffix[kDimAngular].tolerType; }
    void SetDimATolerType(int value) { dimAffix[kDimAngular].tolerType = value; }
    CString GetDimAToler1() const { return dimAffix[kDimAngular].toler1; }
    void SetDimAToler1(CString value) { dimAffix[kDimAngular].toler1 = value; }
    CString GetDimAToler2U() const { return dimAffix[kDimAngular].toler2U; }
    void SetDimAToler2U(CString value) { dimAffix[kDimAngular].toler2U = value; }
    CString GetDimAToler2D() const { return dimAffix[kDimAngular].toler2D; }
    void SetDimAToler2D(CString value) { dimAffix[kDimAngular].toler2D = value; }
    CString* GetDimARPrefixList() { return dimAffix[kDimArcLength].prefix.data(); }
    CString* GetDimARSuffixList() { return dimAffix[kDimArcLength].suffix.data(); }
    int GetDimARPreIndex() const { return dimAffix[kDimArcLength].preIndex; }
    void SetDimARPreIndex(int value) { dimAffix[kDimArcLength].preIndex = value; }
    int GetDimARSufIndex() const { return dimAffix[kDimArcLength].sufIndex; }
    void SetDimARSufIndex(int value) { dimAffix[kDimArcLength].sufIndex = value; }
    int GetDimARTolerType() const { return dimAffix[kDimArcLength].tolerType; }
    void SetDimARTolerType(int value) { dimAffix[kDimArcLength].tolerType = value; }
    CString GetDimARToler1() const { return dimAffix[kDimArcLength].toler1; }
    void SetDimARToler1(CString value) { dimAffix[kDimArcLength].toler1 = value; }
    CString GetDimARToler2U() const { return dimAffix[kDimArcLength].toler2U; }
    void SetDimARToler2U(CString value) { dimAffix[kDimArcLength].toler2U = value; }
    CString GetDimARToler2D() const { return dimAffix[kDimArcLength].toler2D; }
    void SetDimARToler2D(CString value) { dimAffix[kDimArcLength].toler2D = value; }
    CString* GetDimCHPrefixList() { return dimAffix[kDimChamfer].prefix.data(); }
    CString* GetDimCHSuffixList() { return dimAffix[kDimChamfer].suffix.data(); }
    int GetDimCHPreIndex() const { return dimAffix[kDimChamfer].preIndex; }
    void SetDimCHPreIndex(int value) { dimAffix[kDimChamfer].preIndex = value; }
    int GetDimCHSufIndex() const { return dimAffix[kDimChamfer].sufIndex; }
    void SetDimCHSufIndex(int value) { dimAffix[kDimChamfer].sufIndex = value; }
    int GetDimCHTolerType() const { return dimAffix[kDimChamfer].tolerType; }
    void SetDimCHTolerType(int value) { dimAffix[kDimChamfer].tolerType = value; }
    CString GetDimCHToler1() const { return dimAffix[kDimChamfer].toler1; }
    void SetDimCHToler1(CString value) { dimAffix[kDimChamfer].toler1 = value; }
    CString GetDimCHToler2U() const { return dimAffix[kDimChamfer].toler2U; }
    void SetDimCHToler2U(CString value) { dimAffix[kDimChamfer].toler2U = value; }
    CString GetDimCHToler2D() const { return dimAffix[kDimChamfer].toler2D; }
    void SetDimCHToler2D(CString value) { dimAffix[kDimChamfer].toler2D = value; }
    CString* GetDimCOPrefixList() { return dimAffix[kDimCoordinate].prefix.data(); }
    CString* GetDimCOSuffixList() { return dimAffix[kDimCoordinate].suffix.data(); }
    int GetDimCOSufIndex() const { return dimAffix[kDimCoordinate].sufIndex; }
    void SetDimCOSufIndex(int value) { dimAffix[kDimCoordinate].sufIndex = value; }
    int GetDimCOTolerType() const { return dimAffix[kDimCoordinate].tolerType; }
    void SetDimCOTolerType(int value) { dimAffix[kDimCoordinate].tolerType = value; }
    CString GetDimCOToler1() const { return dimAffix[kDimCoordinate].toler1; }
    void SetDimCOToler1(CString value) { dimAffix[kDimCoordinate].toler1 = value; }
    CString GetDimCOToler2U() const { return dimAffix[kDimCoordinate].toler2U; }
    void SetDimCOToler2U(CString value) { dimAffix[kDimCoordinate].toler2U = value; }
    CString GetDimCOToler2D() const { return dimAffix[kDimCoordinate].toler2D; }
    void SetDimCOToler2D(CString value) { dimAffix[kDimCoordinate].toler2D = value; }
    CString* GetDimRPPrefixList() { return dimAffix[kDimRadiusProgressive].prefix.data(); }
    CString* GetDimRPSuffixList() { return dimAffix[kDimRadiusProgressive].suffix.data(); }
    int GetDimRPPreIndex() const { return dimAffix[kDimRadiusProgressive].preIndex; }
    void SetDimRPPreIndex(int value) { dimAffix[kDimRadiusProgressive].preIndex = value; }
    int GetDimRPSufIndex() const { return dimAffix[kDimRadiusProgressive].sufIndex; }
    void SetDimRPSufIndex(int value) { dimAffix[kDimRadiusProgressive].sufIndex = value; }
    int GetDimRPTolerType() const { return dimAffix[kDimRadiusProgressive].tolerType; }
    void SetDimRPTolerType(int value) { dimAffix[kDimRadiusProgressive].tolerType = value; }
    CString GetDimRPToler1() const { return dimAffix[kDimRadiusProgressive].toler1; }
    void SetDimRPToler1(CString value) { dimAffix[kDimRadiusProgressive].toler1 = value; }
    CString GetDimRPToler2U() const { return dimAffix[kDimRadiusProgressive].toler2U; }
    void SetDimRPToler2U(CString value) { dimAffix[kDimRadiusProgressive].toler2U = value; }
    CString GetDimRPToler2D() const { return dimAffix[kDimRadiusProgressive].toler2D; }
    void SetDimRPToler2D(CString value) { dimAffix[kDimRadiusProgressive].toler2D = value; }
    CString* GetDimPRPrefixList() { return dimAffix[kDimProgressive].prefix.data(); }
    CString* GetDimPRSuffixList() { return dimAffix[kDimProgressive].suffix.data(); }
    int GetDimPRPreIndex() const { return dimAffix[kDimProgressive].preIndex; }
    void SetDimPRPreIndex(int value) { dimAffix[kDimProgressive].preIndex = value; }
    int GetDimPRSufIndex() const { return dimAffix[kDimProgressive].sufIndex; }
    void SetDimPRSufIndex(int value) { dimAffix[kDimProgressive].sufIndex = value; }
    int GetDimPRTolerType() const { return dimAffix[kDimProgressive].tolerType; }
    void SetDimPRTolerType(int value) { dimAffix[kDimProgressive].tolerType = value; }
    CString GetDimPRToler1() const { return dimAffix[kDimProgressive].toler1; }
    void SetDimPRToler1(CString value) { dimAffix[kDimProgressive].toler1 = value; }
    CString GetDimPRToler2U() const { return dimAffix[kDimProgressive].toler2U; }
    void SetDimPRToler2U(CString value) { dimAffix[kDimProgressive].toler2U = value; }
    CString GetDimPRToler2D() const { return dimAffix[kDimProgressive].toler2D; }
    void SetDimPRToler2D(CString value) { dimAffix[kDimProgressive].toler2D = value; }
    CString* GetDimDPrefixList() { return dimAffix[kDimDiameter].prefix.data(); }
    CString* GetDimDSuffixList() { return dimAffix[kDimDiameter].suffix.data(); }
    int GetDimDPreIndex() const { return dimAffix[kDimDiameter].preIndex; }
    void SetDimDPreIndex(int value) { dimAffix[kDimDiameter].preIndex = value; }
    int GetDimDSufIndex() const { return dimAffix[kDimDiameter].sufIndex; }
    void SetDimDSufIndex(int value) { dimAffix[kDimDiameter].sufIndex = value; }
    int GetDimDTolerType() const { return dimAffix[kDimDiameter].tolerType; }
    void SetDimDTolerType(int value) { dimAffix[kDimDiameter].tolerType = value; }
    CString GetDimDToler1() const { return dimAffix[kDimDiameter].toler1; }
    void SetDimDToler1(CString value) { dimAffix[kDimDiameter].toler1 = value; }
    CString GetDimDToler2U() const { return dimAffix[kDimDiameter].toler2U; }
    void SetDimDToler2U(CString value) { dimAffix[kDimDiameter].toler2U = value; }
    CString GetDimDToler2D() const { return dimAffix[kDimDiameter].toler2D; }
    void SetDimDToler2D(CString value) { dimAffix[kDimDiameter].toler2D = value; }
    CString* GetDimRPrefixList() { return dimAffix[kDimRadius].prefix.data(); }
    CString* GetDimRSuffixList() { return dimAffix[kDimRadius].suffix.data(); }
    int GetDimRPreIndex() const { return dimAffix[kDimRadius].preIndex; }
    void SetDimRPreIndex(int value) { dimAffix[kDimRadius].preIndex = value; }
    int GetDimRSufIndex() const { return dimAffix[kDimRadius].sufIndex; }
    void SetDimRSufIndex(int value) { dimAffix[kDimRadius].sufIndex = value; }
    int GetDimRTolerType() const { return dimAffix[kDimRadius].tolerType; }
    void SetDimRTolerType(int value) { dimAffix[kDimRadius].tolerType = value; }
    CString GetDimRToler1() const { return dimAffix[kDimRadius].toler1; }
    void SetDimRToler1(CString value) { dimAffix[kDimRadius].toler1 = value; }
    CString GetDimRToler2U() const { return dimAffix[kDimRadius].toler2U; }
    void SetDimRToler2U(CString value) { dimAffix[kDimRadius].toler2U = value; }
    CString GetDimRToler2D() const { return dimAffix[kDimRadius].toler2D; }
    void SetDimRToler2D(CString value) { dimAffix[kDimRadius].toler2D = value; }
    // The pull-out command's text and line spacing, and the Balloon text
    // (the text commands' current text) copied into a caller's buffer.
    void CopyTextContent(char* buffer, int size) const;
    void CopyPulloutText(char* buffer, int size) const;
    CString GetPulloutText() const { return pulloutText; }
    void SetPulloutText(CString text) { pulloutText = text; }
    double GetPulloutLineSpace() const { return pulloutLineSpace; }
    void SetPulloutLineSpace(double spacing) { pulloutLineSpace = spacing; }

    // Font and text
    void GetCurrentFont(LOGFONT& font) const { font = defaultFont; }
    void SetDefaultFont(const LOGFONT& font) { defaultFont = font; }
    void SetDefaultFontStyle(int style);
    void GetTextFontName(CString& name) const { name = defaultFont.lfFaceName; }
    void CopyTextFontName(char* buffer, int size) const;
    double GetTextSize() const { return textSize; }
    void SetTextSize(double size) { textSize = size;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->TextSize = size;
    }
    double GetTextAngle() const { return textAngle; }
    void SetTextAngle(double angle) { textAngle = angle;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->TextAngle = angle;
    }
    // The scale the size command 10796 gives the selected text.
    double GetTextScale() const { return textScale; }
    void SetTextScale(double scale) { textScale = scale; }
    int GetTextAlign() const { return textAlign; }
    void SetTextJustification(int align) { textAlign = align; }
    int GetVerticalText() const { return verticalText; }
    void SetVerticalText(int on) { verticalText = on; }
    int GetControlLineCount() const { return controlLineCount; }
    void SetControlLineCount(int count) { controlLineCount = count; }
    // Text Art: whether lines picked as base lines are marked so in the
    // object (1 at start), and whether new objects are left unfilled.
    int GetTextArtLineMode() const { return textArtLineMode; }
    void SetTextArtLineMode(int mode) { textArtLineMode = mode; }
    int GetTextArtFillOption() const { return textArtFillOption; }
    void SetTextArtFillOption(int option) { textArtFillOption = option; }
    // The Bearing ribbon's Reverse Text: the text runs from the second
    // point to the first.
    int GetBearingReverseText() const { return bearingReverseText; }
    void SetBearingReverseText(int on) { bearingReverseText = on; }
    double GetTextLineSpacing() const { return textLineSpacing; }
    void SetTextLineSpacing(double spacing) { textLineSpacing = spacing; }
    const CString& GetTextBlockText() const { return textBlockText; }
    void SetTextBlockText(const CString& text) { textBlockText = text; }
    double GetSignSpaceRatio() const { return signSpaceRatio; }
    void SetSignSpaceRatio(double ratio) { signSpaceRatio = ratio; }
    double GetSignWidth() const { return signWidth; }
    void SetSignWidth(double width) { signWidth = width; }
    double GetSignHeight() const { return signHeight; }
    void SetSignHeight(double height) { signHeight = height; }
    double GetSignTextScale() const { return signTextScale; }
    void SetSignTextScale(double scale) { signTextScale = scale; }
    int GetTextUnchanged() const { return textUnchanged; }
    void SetTextUnchanged(int unchanged) { textUnchanged = unchanged; }
    CString GetTextContent() const { return textContent; }
    void SetTextContent(const CString& text) { textContent = text; }
    int GetTextSaveAsVector() const { return textSaveAsVector; }
    void SetTextCreateAs(int asVector) { textSaveAsVector = asVector; }
    TextListBlock* LockTextList() { return &textList; }
    void UnlockTextList() { }
    TextListBlock* LockKeywordList() { return &keywordList; }
    void UnlockKeywordList() { }

    // Folders
    const CString& GetDrawingDir() const { return paths[kDrawingDir]; }
    const CString& GetFolder(PathKey key) const { return paths[std::size_t(key)]; }
    void SetFolder(PathKey key, const CString& folder) { paths[std::size_t(key)] = folder; }
    const CString& GetViewDir() const { return paths[kViewDir]; }
    const CString& GetBmpDir() const { return paths[kBmpDir]; }
    const CString& GetSymbolDir() const { return paths[kSymbolDir]; }
    const CString& GetMacroDir() const { return paths[kMacroDir]; }
    const CString& GetPlexscriptDir() const { return paths[kPlexscriptDir]; }
    const CString& GetProgramPath() const { return paths[kExecutableDir]; }
    const CString& GetMatListDir() const { return paths[kMatListDir]; }
    const CString& GetDXFDir() const { return paths[kDxfDir]; }
    const CString& GetWPGDir() const { return paths[kWpgDir]; }
    const CString& GetHPGLDir() const { return paths[kHpglDir]; }
    const CString& GetIGESDir() const { return paths[kIgesDir]; }
    const CString& GetTextDir() const { return paths[kTextDir]; }
    const CString& GetWMFDir() const { return paths[kWmfDir]; }
    const CString& GetDefaultsPath() const { return defaultsPath; }
    // ZTCMD.INI: the names of the commands typed command lines use.
    const CString& GetCommandNamesPath() const { return configPaths[1]; }
    const CString& GetProgramDirectory() const { return programDirectory; }
    const std::vector<CString>& GetSmartLineStyles() const { return smartLineStyles; }
    // The style whose id is the line type, else the last one. Without any
    // style the current line settings stand in: the current colour, white
    // bands, and a smart type's pattern at scale 1.
    LineStyleRecord GetCustomLineStyle(int lineType) const;
    // Replaces the style whose id is `lineType`; nothing when none has it.
    void SetCustomLineStyle(const LineStyleRecord& style, int lineType);

    // Colours, fills and lines
    COLORREF GetPaperColor() const { return paperColor; }
    void SetPaperColor(COLORREF color) { paperColor = color; }
    COLORREF GetPointColor() const { return pointColor; }
    void SetPointColor(COLORREF color) { pointColor = color;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->PointColor = std::int32_t(color);
    }
    COLORREF GetRubberColor() const { return rubberColor; }
    void SetRubberColor(COLORREF color) { rubberColor = color;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->RubberbandColor = std::int32_t(color);
    }
    COLORREF GetCursorColor() const { return cursorColor; }
    void SetCursorColor(COLORREF color) { cursorColor = color;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->CursorColor = std::int32_t(color);
    }
    COLORREF GetSelectionColor() const { return selectionColor; }
    void SetSelectionColor(COLORREF color) { selectionColor = color;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->HiliteColor = std::int32_t(color);
    }
    COLORREF GetSelectPointColor() const { return selectPointColor; }
    void SetSelectPointColor(COLORREF color) { selectPointColor = color;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->HandleColor = std::int32_t(color);
    }
    COLORREF GetGridColor() const { return gridColor; }
    void SetGridColor(COLORREF color) { gridColor = color;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->GridColor = std::int32_t(color);
    }
    COLORREF GetInlineColor() const { return inlineColor; }
    void SetInlineColor(COLORREF color) { inlineColor = color; }
    COLORREF GetOutlineColor() const { return outlineColor; }
    void SetOutlineColor(COLORREF color) { outlineColor = color; }
    COLORREF GetSelectRubberbandColor() const { return selectRubberbandColor; }
    void SetSelectRubberbandColor(COLORREF color) { selectRubberbandColor = color; }
    COLORREF GetCurrentFillColor() const { return currentFillColor; }
    void SetCurrentFillColor(COLORREF color) { currentFillColor = color; }
    COLORREF GetCurrentColor() const { return currentColor; }
    void SetCurrentColor(COLORREF color) { currentColor = color; }
    // Picture crop mode (Crop Picture): a frame handle dragged on a picture
    // or metafile crops it instead of scaling it.
    BOOL IsCropMode() const { return cropMode; }
    void SetCropMode(BOOL on) { cropMode = on; }
    int GetCurrentFillMode() const { return currentFillMode; }
    const CString& GetFillPictureName() const { return fillPictureName; }
    const Gradient& GetGradient() const { return gradient; }
    double GetPatternScale() const { return patternScale; }
    void SetPatternScale(double scale) { patternScale = scale; }
    // The two colours of the gradient fill.
    COLORREF GetGradientColor1() const { return twoColorFill[0]; }
    void SetGradientColor1(COLORREF color) { twoColorFill[0] = color; }
    COLORREF GetGradientColor2() const { return twoColorFill[1]; }
    void SetGradientColor2(COLORREF color) { twoColorFill[1] = color; }
    double GetPatternAngle() const { return patternAngle; }
    void SetPatternAngle(double degrees) { patternAngle = degrees; }
    int GetPatternNumber() const { return patternNumber; }
    void SetPatternNumber(int number) { patternNumber = number; }
    const CString& GetTextureName() const { return textureName; }
    void SetTextureName(const CString& name) { textureName = name; }
    // The texture scale and whether one was set.
    double GetTextureScale() const { return textureScale; }
    int IsTextureScaleSet() const { return textureScaleSet; }
    void SetTextureScale(double scale, int set)
    {
        textureScale = scale;
        textureScaleSet = set;
    }
    int GetApplyLineType() const { return applyLineType; }
    void SetApplyLineType(int on) { applyLineType = on; }
    int GetApplyLineScale() const { return applyLineScale; }
    void SetApplyLineScale(int on) { applyLineScale = on; }
    int GetApplyLineWidth() const { return applyLineWidth; }
    void SetApplyLineWidth(int on) { applyLineWidth = on; }
    signed char GetLineType() const { return lineType; }
    void SetLineType(signed char type) { lineType = type;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->LineType = short(type);
    }
    float GetLineThickness() const { return lineThickness; }
    void SetLineThickness(float thickness) { lineThickness = thickness;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->LineThickness = thickness;
    }
    float GetLineScale() const { return lineScale; }
    void SetLineScale(float scale) { lineScale = scale;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->LineScale = scale;
    }

    // Command option values
    void SetArcCreateAs(int value) { arcCreateAs = value; }
    void SetCircleCreateAs(int value) { circleCreateAs = value; }
    // Circles and arcs, and curves, made as polylines; the curve ribbon and
    // the automation createAs of the curve and arc methods share one value.
    int GetCircleCreateAs() const { return circleCreateAs; }
    int GetCurveCreateAs() const { return arcCreateAs; }
    double GetCircleRadius() const { return circleRadius; }
    void SetTangentCircleRadius(double radius) { circleRadius = radius; }
    void SetCircleRadius(double radius) { automationCircleRadius = radius; }
    double GetArcSpanAngle() const { return arcSpanAngle; }
    void SetArcAngle(double degrees) { arcSpanAngle = degrees; }
    double GetArcRadius() const { return arcRadius; }
    void SetArcRadius(double radius) { arcRadius = radius; }
    double GetArcLength() const { return arcLength; }
    void SetArcLength(double length) { arcLength = length; }
    void SetPerpendicularLength(double length) { perpendicularLength = length; }
    double GetPerpendicularLength() const { return perpendicularLength; }
    double GetAngleAwayOffset() const { return angleAwayOffset; }
    void SetAngleAwayOffset(double degrees) { angleAwayOffset = degrees; }
    int GetKeepCookie() const { return keepCookie; }
    void SetKeepCookie(int value) { keepCookie = value; }
    int GetPolygonSides() const { return polygonSides; }
    void SetPolygonSides(int sides) { polygonSides = sides;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->nPolygonSide = short(sides);
    }
    BYTE GetPolygonOrientation() const { return polygonOrientation; }
    void SetPolygonOrientation(BYTE orientation) { polygonOrientation = orientation; }
    int GetStarPointCount() const { return starPointCount; }
    void SetStarPointCount(int count) { starPointCount = count; }
    int GetRectangleTwoPoint() const { return rectangleTwoPoint; }
    void SetRegularBox(int value) { rectangleTwoPoint = value; }
    int GetArrowHeadType() const { return arrowHeadType; }
    void SetArrowType(int type) { arrowHeadType = type; }
    double GetArrowHeadSize() const { return arrowHeadSize; }
    void SetArrowSize(double size) { arrowHeadSize = size;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->ArrowSize = size;
    }
    int GetPointMarkType() const { return pointMarkType; }
    void SetPointMarkType(int type) { pointMarkType = type; }
    double GetPointMarkSize() const { return pointMarkSize; }
    void SetPointMarkSize(double size) { pointMarkSize = size; }
    int GetTickmarkCount() const { return tickmarkCount; }
    void SetTickmarkCount(int count) { tickmarkCount = count; }
    int GetTickmarkDivisions() const { return tickmarkDivisions; }
    // Marks per section (at least 1).
    void SetTickmarkDivisions(int divisions) { tickmarkDivisions = divisions; }
    int GetTickmarkType() const { return tickmarkType; }
    // Tick marks by mark distance (nonzero) or by a number of sections (0).
    void SetTickmarkType(int type) { tickmarkType = type; }
    double GetTickmarkDistance() const { return tickmarkDistance; }
    void SetTickmarkDistance(double distance) { tickmarkDistance = distance; }
    double GetLargeTickmarkSize() const { return largeTickmarkSize; }
    void SetLargeTickmarkSize(double length) { largeTickmarkSize = length; }
    double GetSmallTickmarkSize() const { return smallTickmarkSize; }
    void SetSmallTickmarkSize(double length) { smallTickmarkSize = length; }
    float GetTextScaleX() const { return textScaleX; }
    void SetTextScaleX(float scale) { textScaleX = scale; }
    float GetTextScaleY() const { return textScaleY; }
    void SetTextScaleY(float scale) { textScaleY = scale; }
    double GetTextAlignDistance() const { return textAlignDistance; }
    void SetTextAlignDistance(double distance) { textAlignDistance = distance; }
    int GetExtrudeVaryingScale() const { return extrudeVaryingScale; }
    void SetExtrudeVaryingScale(int flag) { extrudeVaryingScale = flag; }
    int GetExtrudeAlongCurve() const { return extrudeAlongCurve; }
    void SetExtrudeAlongCurve(int flag) { extrudeAlongCurve = flag; }
    int GetExtrudePerpendicular() const { return extrudePerpendicular; }
    void SetExtrudePerpendicular(int flag) { extrudePerpendicular = flag; }
    int Get3DEffectOption() const { return effectOption; }
    // The start and end colours of the gradient 3-D effect and the effect
    // angle; the effect ribbon and macro parameters set them.
    COLORREF GetEffectColor1() const { return effectColors[0]; }
    COLORREF GetEffectColor2() const { return effectColors[1]; }
    double GetEffectAngle() const { return effectAngle; }
    void SetEffectColor1(COLORREF color) { effectColors[0] = color; }
    void SetEffectColor2(COLORREF color) { effectColors[1] = color; }
    void Set3DEffectOption(int option) { effectOption = option; }
    void SetEffectAngle(double degrees) { effectAngle = degrees; }
    double GetDonutRatio() const { return donutRatio; }
    int GetUseSelectionOption() const { return useSelection; }
    void SetSelectOnly(int value) { useSelection = value; }
    int GetEndpointOnly() const { return endpointOnly; }
    void SetEndpointOnly(int value) { endpointOnly = value; }
    int GetTrimShortEnd() const { return trimShortEnd; }
    void SetTrimShortEnd(int value) { trimShortEnd = value; }
    double GetChamferDepth() const { return chamferDepth; }
    void SetChamferDepth(double depth) { chamferDepth = depth; }
    double GetFilletRadius() const { return filletRadius; }
    void SetFilletRadius(double radius) { filletRadius = radius; }
    int GetLeaveOriginalLines() const { return leaveOriginalLines; }
    void SetLeaveOriginalLines(int leave) { leaveOriginalLines = leave; }
    int GetTrimAreaOnly() const { return trimAreaOnly; }
    void SetTrimAreaOnly(int value) { trimAreaOnly = value; }
    double GetCrossSectionRadius() const { return crossSectionRadius; }
    void SetCrossSectionRadius(double radius) { crossSectionRadius = radius; }
    double GetEllipseMajorRadius() const { return ellipseMajorRadius; }
    void SetEllipseMajorRadius(double radius) { ellipseMajorRadius = radius; }
    double GetEllipseMinorRadius() const { return ellipseMinorRadius; }
    void SetEllipseMinorRadius(double radius) { ellipseMinorRadius = radius; }
    int GetAlongCurve() const { return alongCurve; }
    void SetAlongCurve(int along) { alongCurve = along; }
    int GetMirrorMode() const { return mirrorType; }
    void SetMirrorType(int type) { mirrorType = type; }
    int GetMirrorCopy() const { return mirrorCopy; }
    void SetMirrorCopy(int copy) { mirrorCopy = copy; }
    double GetRotateAngle() const { return rotateAngle; }
    void SetRotateAngle(double degrees) { rotateAngle = degrees; }
    BOOL IsRotateStepOn() const { return rotateStepOn != 0; }
    double GetRotateStep() const { return rotateStep; }
    int GetSlantMode() const { return slantMode; }
    double GetSlantAngle() const { return slantAngle; }
    float GetScaleFactorX() const { return scaleFactorX; }
    void SetScaleX(float factor) { scaleFactorX = factor; }
    float GetScaleFactorY() const { return scaleFactorY; }
    void SetScaleY(float factor) { scaleFactorY = factor; }
    float GetZoomFactor() const { return zoomFactor; }
    void SetScaleOrthoFactor(float factor) { zoomFactor = factor; }
    double GetOrthoTolerance() const { return orthoTolerance; }
    void GetArrayCopies(int* first, int* second) const
    {
        *first = arrayCopies[0];
        *second = arrayCopies[1];
    }
    void SetArrayCopies(int first, int second)
    {
        arrayCopies[0] = first;
        arrayCopies[1] = second;
    }
    int GetCircularArrayCount() const { return circularArrayCount; }
    void SetCircularArrayCopies(int count) { circularArrayCount = count; }
    int GetCircularArrayNoRotate() const { return circularArrayNoRotate; }
    void SetCircularArrayMode(int noRotate) { circularArrayNoRotate = noRotate; }
    float GetCircularArrayAngle() const { return circularArrayAngle; }
    void SetCircularArrayAngle(float degrees) { circularArrayAngle = degrees; }
    int GetSegmentCount() const { return segmentCount; }
    void SetSegmentCount(int count) { segmentCount = count; }
    // The command settings of the select commands: the 2-D select mode and
    // the select-by-type mask (100 bytes, one per entity type code). The
    // application keeps them with its command tables and answers these;
    // the plain instance keeps its own.
    virtual void SetSelect2DMode(int mode) { select2DMode = mode; }
    virtual int GetSelect2DMode() const { return select2DMode; }
    // The mouse key state the 2-D select mode stands for: Shift (4) for
    // mode 1, Ctrl (8) for 2, both for 3, none for any other mode.
    virtual int GetSelect2DKeyFlags() const;
    virtual BYTE* GetSelectTypeMask() { return selectTypeMask; }
    virtual void ClearTypeMask();
    // Whether a recorded keystroke-macro command carries the line of an
    // attribute (`kind` 1 colour, 2 layer, 3 line style); the plain
    // instance records no macros.
    virtual int IsMacroAttributeRecorded(int kind, int command) const
    {
        (void)kind, (void)command;
        return 0;
    }
    int GetMergeSelectsNew() const { return mergeSelectsNew; }
    void SetSelectLoaded(int value) { mergeSelectsNew = value; }
    int GetScaleMode() const { return scaleMode; }
    // The printer margins (inches), top, bottom, left, right.
    void SetPrinterTopMargin(float value) { SetPrinterMargin(0, value); }
    void SetPrinterBottomMargin(float value) { SetPrinterMargin(1, value); }
    void SetPrinterLeftMargin(float value) { SetPrinterMargin(2, value); }
    void SetPrinterRightMargin(float value) { SetPrinterMargin(3, value); }
    void SetPrinterMargin(int side, float value)
    {
        printerMargins[side] = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties()) {
            double* members[4]
                = { &p->PrinterTopMargin, &p->PrinterBottomMargin, &p->PrinterLeftMargin, &p->PrinterRightMargin };
            *members[side] = value;
        }
    }
    void SetScaleMode(int mode) { scaleMode = mode;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->ScaleMode = short(mode);
    }
    void SetZoomStatic(int value) { zoomStatic = value; }
    int GetZoomStatic() const { return zoomStatic; }
    int GetEllipticalArcStage() const { return ellipticalArcStage; }
    void SetEllipticalArcStage(int stage) { ellipticalArcStage = stage; }
    double GetZoomFactorSetting() const { return zoomCommandFactor; }
    void SetZoomFactor(double factor) { zoomCommandFactor = factor; }
    // The typed points waiting for the point commands, one per kind.
    TypedPoint& GetPendingTypedPoint(TypedPointKind kind)
    {
        return m_pendingTypedPoints[static_cast<size_t>(kind)];
    }
    int GetRelativeFromLastPoint() const { return relativeFromLastPoint; }
    void SetRelativeFromLastPoint(int value) { relativeFromLastPoint = value; }
    double GetPolarAngle() const { return polarAngle; }
    double GetPolarDistance() const { return polarDistance; }
    void SetPolarDistance(double distance) { polarDistance = distance; }
    void SetBeginningPoint(CPoint3D point) { beginningPoint = point; }
    int GetSound() const { return sound; }
    void SetSound(int value) { sound = value;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->Sound = short(value);
    }
    void SetMergeFilePath(const CString& path) { mergeFilePath = path; }
    double GetPrintScale() const { return printScale; }
    void SetPrintScale(double scale) { printScale = scale; }
    int GetDrawingPrintOption() const { return paperOrientation; }
    int GetPrintSelectionOnly() const { return printSelectionOnly; }
    void SetCommandErrorId(int id) { commandErrorId = id; }
    void SetCommandErrorText(const CString& text) { commandErrorText = text; }
    void SetNextCommand(WORD command) { nextCommand = command; }
    void SetCommandBusy(int busy) { commandBusy = busy; }
    int GetCurrentSnapCommand() const { return currentSnapCommand; }
    void SetLastSnapHit(int id) { lastSnapHit = id; }
    int GetLastSnapHit() const { return lastSnapHit; }
    BOOL IsPrinting() const { return printing != 0; }
    void SetPrinting(int flag) { printing = flag; }
    BOOL HasWordProcessor() const { return hasWordProcessor; }
    // The 1-based page of an optional Options-sheet page (0-9), -1 when the
    // page is not offered.
    int GetOptionPageNumber(int page) const
    {
        return page >= 0 && page < int(optionPages.size()) ? optionPages[size_t(page)] : -1;
    }

    // The last formats of the measuring results: distance format (1),
    // angle format (2), angle precision (3, zero-based), distance precision
    // (4).
    int GetBearingOption1() const { return bearingOptions[0]; }
    int GetBearingOption2() const { return bearingOptions[1]; }
    int GetBearingOption3() const { return bearingOptions[2]; }
    int GetBearingOption4() const { return bearingOptions[3]; }
    void SetBearingDistanceFormat(int value) { bearingOptions[0] = value; }
    void SetBearingAngleFormat(int value) { bearingOptions[1] = value; }
    void SetBearingAnglePrecision(int value) { bearingOptions[2] = value; }
    void SetBearingDistancePrecision(int value) { bearingOptions[3] = value; }
    int GetAreaInAcres() const { return areaInAcres; }
    void SetAreaInAcres(int value) { areaInAcres = value; }

    // The measuring results, each in its modal dialog: Area (an area in
    // square drawing units; the dialog's acres option is stored back),
    // Angle and Distance (degrees, drawing units), Angle Between Two Lines
    // (degrees). The plain instance, with no dialogs, shows nothing.
    virtual void ShowAreaResult(double area) { (void)area; }
    virtual void ShowAngleDistanceResult(double degrees, double distance)
    {
        (void)degrees, (void)distance;
    }
    virtual void ShowLineAngleResult(double degrees) { (void)degrees; }

    // The drawing cursor's nudge step (view commands 10397-10400 and 15061)
    // and its stored point (command 10339). Nothing gives them values yet: a
    // step of 0 leaves the cursor where it is.
    double GetCursorNudgeStep() const { return m_cursorNudgeStep; }
    void SetCursorNudgeStep(double step) { m_cursorNudgeStep = step; }
    CPoint3D GetStoredCursorPoint() const { return m_storedCursorPoint; }
    void SetStoredCursorPoint(const CPoint3D& point) { m_storedCursorPoint = point; }
    // The cursor step mode: 1 steps by screen distances, any other value by
    // drawing units.
    void SetCursorStepMode(int mode) { cursorStepMode = mode;
        if (CDocAutoProperties* p = GetActiveAutoProperties())
            p->CursorMoveMode = short(mode);
    }

private:
    CKrdFileCommandState m_fileCommands;
    std::array<TypedPoint, 3> m_pendingTypedPoints {};
    double m_cursorNudgeStep = 0.0;
    CPoint3D m_storedCursorPoint;
};

// The application every layer asks; null restores the built-in instance,
// which answers for code that runs with no application (tests of the lower
// layers, the fuzz targets). Not owned; must outlive its installation.
void SetAppContext(CAppContext* context);
CAppContext& GetAppContext();

// The file-command state of the installed application.
inline CKrdFileCommandState& GetFileCommandState()
{
    return GetAppContext().GetFileCommandState();
}
