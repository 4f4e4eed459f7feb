// Insert Clip Art (10856): the Clip Art Organizer chooses a clip, then the
// user clicks where its bottom-left corner goes; the clip becomes a picture
// entity (a metafile item for ".wmf" and ".emf", else a picture item) at its
// natural size on the screen.
#pragma once

#include "platform/types.h"

#include <span>

class CKrdDoc;
class CString;
class CViewPort;
struct CPoint3D;
struct RECT;

// 10856 from a menu, key or button: starts the command unless it was
// started already, runs the organizer; on OK the chosen clip waits for its
// placement, on Cancel (or a clip that is no picture) the command ends.
BOOL OnInsertClipArt(CKrdDoc& document, UINT id, void* extra);
// The picture's size in screen pixels (0, 0, width, height): a raster
// picture's pixels, a metafile's box at the screen's resolution; empty when
// the file is none of them.
RECT GetPictureFileSize(const CString& path);
// The completion: the command's file placed at the first point (its
// bottom-left corner) at its screen size, or stretched between two points.
// 0 when the file is no picture or the view is gone.
int CompleteInsertClipArt(CKrdDoc& document, std::span<const CPoint3D> points);
