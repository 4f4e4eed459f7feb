// The command picture tables and the look-up of a command's picture.
#include "frame/bars/button_tables.h"

#include "context/app_context.h"
#include "frame/bars/bar_support.h"
#include "platform/gdi_objects.h"
#include "platform/resources.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace {

// Finds the picture of a command by searching the rows read from the string table, then the fixed
// image list. The constructor fills the tables and the look-ups only read them, while strip ids
// are worked out at each look-up from the current button setting. A list in the string table is a
// count at its base id with the entries at the ids that follow. A command found in neither place
// can still report its position in the Command bar's list.
constexpr UINT kCommandBarCount = 800;
constexpr int kCommandBarMost = 20;
// Row 1 has its count at 870 and its first command at 871. The bases lie at least 20 apart, which
// leaves room for a count and 18 cells.
constexpr UINT kRowGroups[CommandButtonTables::kRows] = { 850, 870, 890, 910, 930, 950, 970,
    990, 1100, 1120, 1140, 1160, 1180, 1200, 1220, 1240, 1260, 1280 };

// The commands with a picture outside the rows; 57 in the first strip set,
// the rest in the second.
constexpr int kImageList[] = { 10132, 10209, 10855, 10208, 10335, 10336, 10332, 10359, 10340,
    10066, 10354, 10331, 10355, 10126, 10083, 10905, 10320, 10422, 10111, 10371, 10131, 10413,
    10133, 10082, 10167, 10169, 10079, 10302, 10064, 10065, 10437, 10438, 10067, 10050, 10171,
    10192, 10299, 10166, 10196, 10313, 10312, 10337, 10350, 10300, 10210, 10212, 10333, 10334,
    10137, 10045, 10046, 10047, 10314, 10127, 10128, 10129, 10130, 10429, 10425, 10427, 10439,
    10123, 10125, 10124, 10125, 10362, 10363, 10368, 10190, 10188, 10600, 10446, 10452, 10448,
    10447, 10449, 10450, 10353, 10482 };

// A string of the table read as a decimal number; none when missing or not
// a number.
std::optional<int> StringNumber(UINT id)
{
    CString text;
    if (!LoadString(id, text))
        return std::nullopt;
    const char* s = text.GetString();
    // Leading spaces are skipped and text after the digits is ignored, so a string of two spaces,
    // 12 and a word reads as 12. A leading plus sign or a number too large for an int reads as
    // none.
    const char* end = s + std::strlen(s);
    while (s < end && *s == ' ')
        ++s;
    int value = 0;
    const auto [next, error] = std::from_chars(s, end, value);
    if (error != std::errc() || next == s)
        return std::nullopt;
    return value;
}

} // namespace

CommandButtonTables::CommandButtonTables()
{
    // The Command bar's list; an id that does not read uses no place.
    if (const auto count = StringNumber(kCommandBarCount))
        for (int i = 1; i <= *count && int(m_commandBar.size()) < kCommandBarMost; ++i)
            if (const auto id = StringNumber(kCommandBarCount + UINT(i)))
                m_commandBar.push_back(*id);
    for (int r = 0; r < kRows; ++r) {
        const auto count = StringNumber(kRowGroups[r]);
        if (!count)
            continue;
        // i walks the string ids and c the cells, so an unreadable id leaves no gap: if the second
        // of three fails, cells 0 and 1 are filled and the rest stay 0.
        int c = 0;
        for (int i = 1; i <= *count && c < kRowCells; ++i)
            if (const auto id = StringNumber(kRowGroups[r] + UINT(i)))
                m_flyout[std::size_t(r * kRowCells + c++)] = *id;
    }
    m_imageList.assign(std::begin(kImageList), std::end(kImageList));
    // Commands 10230 to 10293 fill the left half of the first eight rows, and all other cells stay
    // 0. Row 2, cell 3 holds 10249.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            m_colourRows[std::size_t(r * 16 + c)] = 10230 + 8 * r + c;
}

int CommandButtonTables::RowStrip(int row, BOOL large, BOOL colour)
{
    const UINT base = large ? (colour ? 1340 : 1380) : (colour ? 1360 : 1400);
    const int fallback = large ? (colour ? 4520 : 4540) : (colour ? 4500 : 4560);
    // The strip id is itself the text of a string: row 3 of the small monochrome set is read from
    // string 1403, and 4560 serves when that gives no number.
    const auto id = StringNumber(base + UINT(row));
    return id ? *id : fallback;
}

int CommandButtonTables::ImageListStrip(int entry, BOOL large, BOOL colour)
{
    const bool first = entry < kImageListSplit;
    if (large)
        return colour ? (first ? 5304 : 5314) : (first ? 5312 : 5316);
    return colour ? (first ? 5055 : 5313) : (first ? 5308 : 5315);
}

BOOL CommandButtonTables::FindCommandImage(UINT command, int* strip, int* row, int* cell) const
{
    const CAppContext& app = GetAppContext();
    const BOOL large = app.largeButtons != 0;
    const BOOL colour = app.colorButtons != 0;
    // An empty cell is no picture: command 0 matches nothing.
    if (command != 0) {
        // The rows are searched before the image list, so a command present in both takes the
        // row's picture.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kRowCells; ++c)
                if (m_flyout[std::size_t(r * kRowCells + c)] == int(command)) {
                    if (strip)
                        *strip = RowStrip(r, large, colour);
                    if (row)
                        *row = r;
                    if (cell)
                        *cell = c;
                    return TRUE;
                }
        const auto it = std::find(m_imageList.begin(), m_imageList.end(), int(command));
        if (it != m_imageList.end()) {
            // The place in the list decides the cell, so dropping or inserting an entry shifts the
            // pictures of those after it. 10429 at place 57 is cell 0 of the second set. 10125
            // stands at places 62 and 64, and the search stops at 62, which is cell 5.
            const int k = int(it - m_imageList.begin());
            if (strip)
                *strip = ImageListStrip(k, large, colour);
            if (row)
                *row = kImageListRow;
            if (cell)
                *cell = k < kImageListSplit ? k : k - kImageListSplit;
            return TRUE;
        }
    }
    if (row) {
        const auto it = std::find(m_commandBar.begin(), m_commandBar.end(), int(command));
        *row = it == m_commandBar.end() ? -1 : int(it - m_commandBar.begin());
    }
    return FALSE;
}

BOOL CommandButtonTables::GetCommandImage(UINT command, CBitmap* bitmap, int* row, int* cell) const
{
    int strip = 0;
    if (!FindCommandImage(command, &strip, row, cell))
        return FALSE;
    if (bitmap) {
        CKdBitmapBar loader;
        // When the strip cannot be loaded the caller's bitmap stays as it was and the answer is
        // still TRUE, because row and cell were found.
        if (loader.LoadBitmap(UINT(strip))) {
            bitmap->DeleteObject();
            if (bitmap->CreateFromImage(loader.GetStrip()))
                loader.CopyButtonBitmap(bitmap);
        }
    }
    return TRUE;
}

void CommandButtonTables::GetFlyoutRow(int row, int cells[kRowCells]) const
{
    for (int c = 0; c < kRowCells; ++c)
        cells[c] = row >= 0 && row < kRows ? m_flyout[std::size_t(row * kRowCells + c)] : 0;
}

int CommandButtonTables::GetFlyoutRowLength(int row) const
{
    if (row < 0 || row >= kRows)
        return 0;
    // The constructor packs cells from the left, so the first 0 ends the row. The bound is tested
    // first, which keeps a full row from reading into the next one.
    int n = 0;
    while (n < kRowCells && m_flyout[std::size_t(row * kRowCells + n)] != 0)
        ++n;
    return n;
}

void CommandButtonTables::GetColorRow(int row, int cells[16]) const
{
    for (int c = 0; c < 16; ++c)
        cells[c] = row >= 0 && row < kColourRows ? m_colourRows[std::size_t(row * 16 + c)] : 0;
}
