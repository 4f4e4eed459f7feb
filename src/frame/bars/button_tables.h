// Which strip and cell hold the picture of a command: the rows of related
// commands (each row's strips in four variants: large or small, colour or
// monochrome buttons), the list of commands outside the rows, and the
// Command bar's list of the commands that head the rows. Built once from
// the string table and fixed values.
#pragma once

#include "platform/types.h"

#include <array>
#include <vector>

class CBitmap;

class CommandButtonTables {
public:
    static constexpr int kRows = 18;
    static constexpr int kRowCells = 18;
    static constexpr int kImageListRow = 18; // the row a picture of the image list reports
    static constexpr int kColourRows = 16;

    CommandButtonTables();

    // The command's picture: the strip loaded into `bitmap` (colours mapped
    // to the user's), its row and cell. Not found: FALSE, row := the
    // command's place in the Command-bar list (-1 when not there), cell
    // untouched. Command 0 has no picture.
    BOOL GetCommandImage(UINT command, CBitmap* bitmap, int* row, int* cell) const;
    // The same without loading: the strip id of the current button set.
    BOOL FindCommandImage(UINT command, int* strip, int* row, int* cell) const;
    // The strip of row r (or of the image list's two sets) for a button set.
    static int RowStrip(int row, BOOL large, BOOL colour);
    static int ImageListStrip(int entry, BOOL large, BOOL colour);

    void GetFlyoutRow(int row, int cells[kRowCells]) const;
    int GetFlyoutRowLength(int row) const;
    void GetColorRow(int row, int cells[16]) const;
    const std::vector<int>& GetCommandBarList() const { return m_commandBar; }
    const std::array<int, kRows * kRowCells>& GetFlyoutTable() const { return m_flyout; }
    const std::vector<int>& GetCommandImageList() const { return m_imageList; }
    static constexpr int kImageListSplit = 57;

private:
    std::vector<int> m_commandBar;
    std::array<int, kRows * kRowCells> m_flyout {};
    std::vector<int> m_imageList;
    std::array<int, kColourRows * 16> m_colourRows {};
};
