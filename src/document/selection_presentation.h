// The pictures of the selection that other programs receive with the
// drawing's own data (the clipboard, a drag): the selection drawn by the
// document's drawing pass through the active view, zoomed so that the larger
// side of its box spans 300 device units, with a margin of 4 % of that side
// all round, as a PNG image and (where Qt SVG is built in) an SVG picture.
// The view's zoom and scroll origin and the document's drawing flags change
// only while a picture is drawn.
#pragma once

#include <QByteArray>
#include <QImage>

class CKrdDoc;

// The zoom factor that makes a box of `width` by `height` device units,
// measured at `zoom`, span 300 units on its larger side. A side without
// extent does not count; a box with neither keeps the zoom.
double PresentationZoom(double zoom, double width, double height);
// The margin around a picture of `width` by `height` units: 4 % of the
// larger side, truncated.
int PresentationMargin(int width, int height);

struct SelectionPresentation {
    QImage image; // on white; null when nothing was drawn
    QByteArray png;
    QByteArray svg; // empty without Qt SVG
};
// The selection's pictures; empty (null image, no bytes) without a
// selection or without an active view whose zoom can be changed.
SelectionPresentation PresentSelection(CKrdDoc& document);
// Whether SVG pictures are made (Qt SVG was found when building).
bool HasSvgPresentation();
