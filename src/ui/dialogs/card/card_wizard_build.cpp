// The greeting cards and certificates the wizard makes: the page, the
// ready-made drawings and where the texts go, by occasion and design.
#include "ui/dialogs/card/card_wizard_build.h"

#include "ui/dialogs/card/card_page_setup.h"

#include "commands/completion/krd_cmd_save.h"
#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "items/picture_placement.h"
#include "text/rich/formats.h"
#include "ui/dialogs/text_art_dlg.h"
#include "view/krd_view.h"
#include "view/krd_zoom.h"

#include <iterator>
#include <vector>

namespace card {

namespace {

constexpr WORD kFitPaperToWindow = 10089;
// A command value that names no text command: Text Art at the point.
constexpr WORD kPlainTextArt = 1;

// What comes after the template of a card.
enum class Last { None, Merge, Place, Picture };

// One card design, keyed by occasion and design. Coordinates are in the same measure as the page
// size and are scaled to drawing units by Builder::At. Negative x values are meant as they stand.
// For Last::Place the second point is unused and written as 0, 0.
struct CardRow {
    int occasion, design;
    bool landscape;
    const char* templateFile; // into the printable area
    bool doubledMargins; // the template's top and bottom margins doubled
    double messageX, messageY;
    Last last;
    const char* lastFile;
    double x1, y1, x2, y2; // the last item's rectangle, or its point (x1, y1)
};

// BuildCard searches by key, so the order of the rows is free but each pair of occasion and design
// must stay unique. The keys follow the row order of the lists in CWizardOccasionPage and
// CWizardDesignPage. The three landscape rows put their message at height 7.0, the portrait ones
// at 9.75.
constexpr CardRow kCards[] = {
    { 0, 0, false, "greeting card 1.tsy", false, 0.5, 9.75, Last::Merge, "cake.tsy", -2.5, 2.25,
        -1.5, 3.25 },
    { 0, 1, false, "alphabet.tsy", false, 0.5, 9.75, Last::Merge, "cake.tsy", -2.5, 2.25, -1.5,
        3.25 },
    { 0, 2, false, "gifts.tsy", false, 0.5, 9.75, Last::Merge, "cake.tsy", -2.5, 2.25, -1.5, 3.25 },
    { 0, 3, false, "clown.tsy", true, 0.5, 9.75, Last::Merge, "cake.tsy", -2.5, 2.25, -1.5, 3.25 },
    { 1, 0, false, "It's a boy.tsy", false, 0.5, 9.75, Last::Place, "ping.tsy", -2.25, 2.25, 0, 0 },
    { 1, 1, false, "It's a girl.tsy", false, 0.5, 9.75, Last::Place, "ping.tsy", -2.25, 2.25, 0,
        0 },
    { 1, 2, true, "We've moved.tsy", false, 0.5, 7.0, Last::Place, "truck.tsy", -3.05, 2.0, 0, 0 },
    { 1, 3, false, "Engaged.tsy", false, 0.5, 9.75, Last::Picture, "ring.wmf", -2.35, 2.25, -1.7,
        3.0 },
    { 2, 0, false, "Wedding.tsy", false, 0.5, 9.75, Last::Picture, "ring.wmf", -2.35, 2.25, -1.7,
        3.0 },
    { 2, 1, false, "Graduation.tsy", false, 0.5, 9.75, Last::Place, "jump.tsy", -2.2, 2.25, 0, 0 },
    { 2, 2, true, "Fireworks.tsy", false, 0.5, 7.0, Last::Place, "sun.tsy", -3.05, 2.0, 0, 0 },
    { 3, 0, true, "Mother's Day.tsy", false, 0.5, 7.0, Last::Place, "flowers.tsy", -3.05, 2.0, 0,
        0 },
    { 3, 1, false, "Father's Day.tsy", false, 0.5, 9.75, Last::Place, "sun.tsy", -2.32, 2.25, 0,
        0 },
    { 4, 0, false, "Sympathy1.tsy", false, 0.5, 9.75, Last::Place, "blue flowers.tsy", -2.3, 2.25,
        0, 0 },
    { 5, 0, false, "Poem.tsy", false, 0.5, 9.75, Last::Place, "two hearts.tsy", -2.36, 2.25, 0, 0 },
};

// Boxes are two opposite corners, x1, y1, x2, y2, in page measure. A twip is a twentieth of a
// point, so the recipient's name is 40 points high and the presenter's 18.
struct CertificateRow {
    const char* templateFile;
    double name[4]; // the recipient's box, 800 twips
    double presenter[4]; // the presenter's box, 360 twips
};

// Indexed directly by WizardChoices::design, so the order must match the certificate list of
// CWizardDesignPage::Items. Both rows give the recipient a box 6 wide and 1.25 high.
constexpr CertificateRow kCertificates[] = {
    { "certificate.tsy", { 2.5, 3.25, 8.5, 4.5 }, { 7.25, 1.5, 9.5, 2.15 } },
    { "certificate2.tsy", { 2.25, 3.2, 8.25, 4.45 }, { 6.5, 1.5, 8.65, 2.15 } },
};

// Turns page measurements into document operations. Page must be called before MergeIntoPrintable,
// which works from the width and height remembered there; they are 0 until then. The drawing unit,
// the folder and the printer margins are read once, at construction.
class Builder {
public:
    explicit Builder(CKrdDoc& document)
        : m_doc(document)
        , m_save(&document)
        , m_unit(document.GetDrawingUnit())
        , m_folder(WizardFolder())
    {
        // The margins are stored in the order top, bottom, left, right.
        const CAppContext& app = GetAppContext();
        m_top = app.printerMargins[0];
        m_bottom = app.printerMargins[1];
        m_left = app.printerMargins[2];
        m_right = app.printerMargins[3];
    }

    // Page orientation, card kind and size (inches).
    void Page(int orientation, int kind, double width, double height)
    {
        m_doc.SetPaperOrientation(orientation);
        m_doc.SetPageLayoutKind(kind);
        m_doc.SetPageSize(width, height);
        m_width = width;
        m_height = height;
    }
    // The printable area of the page, shrunk by `inset` and with the top
    // and bottom margins times `marginTimes`.
    void MergeIntoPrintable(const char* file, double inset, double marginTimes)
    {
        // The y axis runs upwards, so the bottom margin gives the first corner and the top margin
        // the second. Example with margins of 0.25 all round: a 4.25 by 5.5 card with doubled
        // margins is filled from (0.25, 0.5) to (4.0, 5.0), and an 11 by 8.5 certificate with
        // inset 0.1 from (0.35, 0.35) to (10.65, 8.15).
        Merge(file, m_left + inset, m_bottom * marginTimes + inset, m_width - m_right - inset,
            m_height - m_top * marginTimes - inset);
    }
    void Merge(const char* file, double x1, double y1, double x2, double y2)
    {
        CPoint3D corners[2] = { At(x1, y1), At(x2, y2) };
        // The merge takes its file from the running command's record, so the path has to be set
        // immediately before each merge. Two corners give it a rectangle, where Place below passes
        // a single point.
        m_doc.SetCommandFilePath(Path(file).c_str());
        m_doc.MergeAndReleaseStorage(corners, 2);
    }
    void Place(const char* file, double x, double y)
    {
        CPoint3D point[1] = { At(x, y) };
        m_doc.SetCommandFilePath(Path(file).c_str());
        m_doc.MergeAndReleaseStorage(point, 1);
    }
    void Picture(const char* file, double x1, double y1, double x2, double y2)
    {
        const CPoint3D corners[2] = { At(x1, y1), At(x2, y2) };
        m_doc.SetCommandFilePath(Path(file).c_str());
        CompleteInsertPicture(m_doc, corners, 2);
    }
    void TextArt(const std::string& text, double x, double y)
    {
        std::vector<CPoint3D> points { At(x, y) };
        // The letter height is not an argument: it is the application's text size, which the
        // caller sets beforehand inside a TextSettingsScope. The last value is the character
        // spacing, 1.0 here.
        m_save.SaveTextCommand(points, 1, text, kPlainTextArt, 0, 0, 1.0f);
    }
    // A box of centred text; `twips` 0 for the box's own height.
    void TextBox(const std::string& text, const double (&box)[4], LONG twips)
    {
        std::vector<CPoint3D> points { At(box[0], box[1]), At(box[2], box[3]) };
        CTCharFormat format;
        // The mask says that only the height in `format` is meant; the other fields are to be
        // ignored. With 0 twips no format is passed at all.
        format.dwMask = CFM_SIZE;
        format.yHeight = twips;
        m_save.SaveTextBox(points, 2, text, twips ? &format : nullptr);
    }
    double Unit() const { return m_unit; }

private:
    CPoint3D At(double x, double y) const { return CPoint3D(x * m_unit, y * m_unit, 0); }
    std::string Path(const char* file) const { return m_folder + file; }

    CKrdDoc& m_doc;
    CKrdCmdSave m_save;
    double m_unit;
    std::string m_folder;
    double m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
    double m_width = 0, m_height = 0;
};

// Looks up the row for the choices, then merges the template, writes the message and adds the last
// item, in that order. Example: occasion 1, design 2 turns the page to 5.5 by 4.25, merges "We've
// moved.tsy" into the printable area, writes the message at (0.5, 7.0) and places "truck.tsy" at
// (-3.05, 2.0). Without a row only the maker's text box can follow.
void BuildCard(Builder& build, CKrdDoc& document, const WizardChoices& choices)
{
    const CardRow* row = nullptr;
    for (const CardRow& r : kCards)
        if (r.occasion == choices.occasion && r.design == choices.design)
            row = &r;
    // A birthday card of an unknown design still has its message and cake.
    static constexpr CardRow kOtherBirthday = { 0, -1, false, nullptr, false, 0.5, 9.75,
        Last::Merge, "cake.tsy", -2.5, 2.25, -1.5, 3.25 };
    if (!row && choices.occasion == 0)
        row = &kOtherBirthday;
    if (row) {
        // Replaces the portrait page set by BuildWizardDrawing. It must come before the template,
        // whose rectangle is worked out from the page size.
        if (row->landscape)
            build.Page(2, kSideFold, 5.5, 4.25);
        {
            // The scope ends before the maker's text box is written, so the small text size set
            // here applies to the Text Art message and is already put back by then.
            TextSettingsScope settings;
            GetAppContext().SetTextSize(0.16 * build.Unit());
            if (row->templateFile)
                build.MergeIntoPrintable(row->templateFile, 0.0, row->doubledMargins ? 2.0 : 1.0);
            build.TextArt(choices.message, row->messageX, row->messageY);
            switch (row->last) {
            case Last::Merge:
                build.Merge(row->lastFile, row->x1, row->y1, row->x2, row->y2);
                break;
            case Last::Place:
                build.Place(row->lastFile, row->x1, row->y1);
                break;
            case Last::Picture:
                build.Picture(row->lastFile, row->x1, row->y1, row->x2, row->y2);
                break;
            case Last::None:
                break;
            }
        }
    }
    if (!choices.secondText.empty()) {
        static constexpr double kPortraitBox[4] = { -2.5, 0.75, -1.5, 2.0 };
        static constexpr double kLandscapeBox[4] = { -3.2, 0.5, -2.2, 1.75 };
        // The orientation is read back from the document because `row` may be null here. Both
        // boxes are 1 wide and 1.25 high and differ only in position.
        build.TextBox("Created especially for you by " + choices.secondText,
            document.GetPaperOrientation() == 1 ? kPortraitBox : kLandscapeBox, 0);
    }
}

void BuildCertificate(Builder& build, const WizardChoices& choices)
{
    build.Page(2, kPrinterSheet, 11.0, 8.5);
    // The design is -1 when nothing was selected. The page has already become a landscape sheet by
    // then, and it stays empty.
    if (choices.design < 0 || choices.design >= int(std::size(kCertificates)))
        return;
    const CertificateRow& row = kCertificates[choices.design];
    build.MergeIntoPrintable(row.templateFile, 0.1, 1.0);
    if (!choices.message.empty())
        build.TextBox(choices.message, row.name, 800);
    if (!choices.secondText.empty())
        build.TextBox(choices.secondText, row.presenter, 360);
}

} // namespace

// Strips trailing separators of either kind so that just one stands before "Wizard": "/opt/app//"
// gives "/opt/app/Wizard/". The result ends in a slash because Builder::Path simply appends the
// file name.
std::string WizardFolder()
{
    std::string folder = GetAppContext().GetProgramPath().GetString();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder + "/Wizard/";
}

// Copies the five settings on entry and the destructor writes them back, also when an exception
// leaves the scope. Whoever changes the text size must create the scope first, or the changed
// value is what gets kept.
TextSettingsScope::TextSettingsScope()
    : m_size(GetAppContext().GetTextSize())
    , m_lineMode(GetAppContext().GetTextArtLineMode())
    , m_fillOption(GetAppContext().GetTextArtFillOption())
    , m_spacing(GetTextArtCharSpacing())
    , m_threeD(IsTextArt3D())
{
}

TextSettingsScope::~TextSettingsScope()
{
    CAppContext& app = GetAppContext();
    app.SetTextSize(m_size);
    app.SetTextArtLineMode(m_lineMode);
    app.SetTextArtFillOption(m_fillOption);
    SetTextArtCharSpacing(m_spacing);
    SetTextArt3D(m_threeD);
}

// Sets up a portrait side-fold card as the starting page, lets the chosen kind change and fill it,
// then refreshes the view. A kind other than 0 or 1 still gets the page change but no contents.
void BuildWizardDrawing(CKrdDoc& document, const WizardChoices& choices)
{
    // The merges read the running command's file path; an idle document
    // lends them a record for the while.
    struct LentRecord {
        // A command depth of 0 means no command is running. Inside a running command its own
        // record is used and nothing is pushed.
        explicit LentRecord(CKrdDoc& d)
            : doc(d)
            , own(d.GetCommandDepth() == 0)
        {
            if (own)
                doc.PushCommandRecord(WORD(doc.GetCurrentCommand()), 0);
        }
        // Pops only what the constructor pushed, so the command stack is balanced on every way
        // out. `record` is declared before `build` and therefore outlives it.
        ~LentRecord()
        {
            if (own)
                doc.PopCommandRecord();
        }
        CKrdDoc& doc;
        bool own;
    } record(document);
    Builder build(document);
    build.Page(1, kSideFold, 4.25, 5.5);
    document.SetCardPage(1);
    if (choices.kind == 0)
        BuildCard(build, document, choices);
    else if (choices.kind == 1)
        BuildCertificate(build, choices);

    document.DeselectAll(1);
    if (auto* view = dynamic_cast<CKrdView*>(document.GetActiveView())) {
        // The page may have a new size and orientation, so the transform is renewed before the
        // zoom fits the page to the window, and the rulers follow the final zoom.
        view->UpdateViewTransform();
        CKrdZoom(&document).FitToWindow(view, kFitPaperToWindow, 1);
        view->UpdateRulers();
    } else {
        // Without an active CKrdView there is nothing to zoom, so every view is simply redrawn.
        for (CViewPort* port : document.GetViews())
            ViewPortOf(port).RedrawAllAndFeedback();
    }
}

} // namespace card
