// The rubber band of the text commands: the frame of the text the command
// would place at the collected points.
#pragma once

#include "geometry/point3d.h"

#include <string>
#include <vector>

class CDC;
class CViewPort;

// The frame of `text` for the view's document's running command. Bearing
// needs three points and turns the text to the direction of the first two
// (the application's text angle is put back whatever happens); the other
// commands use the first two points. An empty text draws nothing.
void PreviewTextCommand(
    CDC* dc, CViewPort* view, std::vector<CPoint3D>& points, int count, const std::string& text);
