// Placing pictures: the sizes Load Bitmap and Insert Picture take from a
// file, and the completions that put a BMP file (a bitmap entity, type 90,
// that keeps the file's path), a picture file or an acquired picture (a
// picture item that keeps the picture itself) at one or two points.
#pragma once

#include "platform/cstring.h"
#include "platform/global_memory.h"
#include "platform/types.h"

class CDrawItemEntity;
class CKrdDoc;
class CViewPort;
struct CPicture;
struct CPoint3D;

// Load Bitmap's size of a BMP file: (0, 0, width, height) in pixels, which
// the placement band shows at the cursor; empty for a file that cannot be
// read, is no BMP file or has no pixels.
CRect BitmapFileSize(const char* path);
// Insert Picture's size: (0, 0, width, height) in pixels of a raster
// picture, of an enhanced metafile's bounds or of a placeable metafile's box
// at the screen's resolution; empty when the file is none of these.
CRect PictureFileSize(const char* path);

// The chosen BMP file for Load Bitmap (the bitmap folder, BMP only) or a
// picture file for Insert Picture (every kind): the path as it was chosen,
// and the picture's size (see above); empty when cancelled or unreadable.
CRect AskBitmapFile(CString& path);
CRect AskPictureFile(CString& path);

// Completion of Load Bitmap: the file of working-path slot 1 (the file
// dialog when there is none) placed as a bitmap entity, its path kept as
// chosen: with one point the picture's bottom-left corner at its pixel
// size (times the zoom), with two the box between them. The new entity's id, 0 on failure.
int CompleteLoadBitmap(CKrdDoc& document, const CPoint3D* points, int count);
// Completion of Insert Picture: the command's file (else working-path slot
// 1) as a picture entity, one point its bottom-left corner at its pixel
// size (times the zoom), two the box between them. 1 on success.
int CompleteInsertPicture(CKrdDoc& document, const CPoint3D* points, int count);
// Completion of Acquire: the document's acquired picture at the pending
// picture rectangle's size, placed as Insert Picture places. 1 on success.
int PlaceAcquiredImage(CKrdDoc& document, const CPoint3D* points, int count);

// A picture entity over the four world corners (top left, top right,
// bottom right, bottom left): of the picture file at `path`, or, with
// `picture` given (the item takes it), of that picture. Null, with nothing
// made, when the file or the picture cannot be used.
CDrawItemEntity* CreatePictureEntity(
    CKrdDoc& document, const char* path, const CPoint3D* corners, CPicture* picture);
