// The picture commands of the drawing: Load Bitmap and Insert Picture (the
// file and its size, then the placement), the adjustments of the selected
// picture (brightness, contrast, filters, gray, Reset picture), and
// Acquire and Select Source of the scanner.
#pragma once

#include "platform/types.h"

#include <vector>

class CKrdDoc;
struct CPoint3D;

// 10209 and 10855: the command starts (unless it was started already), the
// command's file, else the chosen one, gives the picture's size, and the
// placement band follows the cursor. A cancelled dialog or a file that is
// not a picture ends the command.
BOOL OnLoadBitmap(CKrdDoc& document, UINT id, void* extra);
BOOL OnInsertPicture(CKrdDoc& document, UINT id, void* extra);

// Automation's Load Bitmap, under the running 10209: the BMP file at
// `path` (the one chosen in the file dialog with `ask` or without a path)
// waits for its placement points; a file that is no BMP file, or a
// cancelled dialog, ends the command. 1 when the picture waits.
int PrepareLoadBitmap(CKrdDoc& document, const char* path, BOOL ask);

// 10878-10881, 10885-10897: the selected picture changed in place; without
// one, the rendered image of the shaded object selected alone, until it is
// rendered again.
BOOL OnAdjustPicture(CKrdDoc& document, UINT id, void* extra);
// 10884: the Filter popup at the cursor.
BOOL OnPictureFilterMenu(CKrdDoc& document, UINT id, void* extra);
// 10882 Transparent color, 11184 Select Color: started above the running
// command; the click on the selected picture is taken by
// RunPictureColourCommand.
BOOL OnPictureColourCommand(CKrdDoc& document, UINT id, void* extra);
// The click of 10882 (the picture's transparent colour, an undo step) or
// 11184 (the current drawing and fill colour) on the selected picture;
// outside its frame nothing changes. 1 when the colour was taken.
int RunPictureColourCommand(CKrdDoc& document, WORD id, const CPoint3D* points, int count);
// 11150 Crop Picture: crop mode on or off, then Object Select Mode, in
// which a frame handle of the selected picture or metafile crops it.
BOOL OnCropPicture(CKrdDoc& document, UINT id, void* extra);
// 10904: the selected picture read back from its storage.
BOOL OnResetPicture(CKrdDoc& document, UINT id, void* extra);

// 10511: one page from the default scanner, then its placement at the
// scan's size on the screen; a scanner that fails says why.
BOOL OnAcquireImage(CKrdDoc& document, UINT id, void* extra);
// 10512: the list of scanners, whose choice becomes the default one.
BOOL OnSelectScanner(CKrdDoc& document, UINT id, void* extra);

// Paste of a bitmap (CF_DIB) on the clipboard. The start leaves the
// picture's size in the placement record: its pixels at the active view's
// scale (device units per world unit), origin and its one reference point
// at 0. 0, with the record as it was, when the bitmap does not read.
int PreparePastePicture(CKrdDoc& document);
// The completion: the clipboard's bitmap as a picture entity, its
// bottom-left corner at the first point, the placement record's size. 1
// when it was made.
int CompletePastePicture(CKrdDoc& document, const CPoint3D* points, int count);

// Update rules (the extra argument is the CCmdUI).
// 10511, 10512: enabled in a build with SANE, except while an acquired
// picture waits for its placement size.
BOOL OnUpdateScanner(CKrdDoc& document, UINT id, void* extra);
// The adjustments: enabled while a picture is selected, else while a
// shaded object alone is (its rendered image is changed then).
BOOL OnUpdateAdjustPicture(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateResetPicture(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdatePictureSelected(CKrdDoc& document, UINT id, void* extra);
// 11150: checked in crop mode; enabled while the selected item entity
// holds a picture or a metafile and is not turned.
BOOL OnUpdateCropPicture(CKrdDoc& document, UINT id, void* extra);
// 11184: enabled while a picture is selected.
BOOL OnUpdateSelectColor(CKrdDoc& document, UINT id, void* extra);
// 10882: greyed without a selected picture, else as the frame leaves it.
BOOL OnUpdateTransparentColor(CKrdDoc& document, UINT id, void* extra);

// Completions of 10209, 10855 and 10511.
int CompleteLoadBitmapCommand(CKrdDoc& document, std::vector<CPoint3D>& points, int& count);
int CompleteInsertPictureCommand(CKrdDoc& document, std::vector<CPoint3D>& points, int& count);
int CompleteAcquireCommand(CKrdDoc& document, std::vector<CPoint3D>& points, int& count);
