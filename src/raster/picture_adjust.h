// Changes of a picture's pixels in place: brightness and contrast steps,
// 5 x 5 image filters and conversion to gray. Each leaves the picture at 32
// bits a pixel (opaque) and drops its prepared pixels, so that the next
// paint shows the change.
#pragma once

struct CPicture;

// A 5 x 5 filter: the coefficients row by row, the divisor of their sum
// and the offset added afterwards (both as given; a divisor of 0 is 1).
struct ImageFilter5x5 {
    int coefficients[25];
    int divisor;
    int offset;
};

// Brightness is added to each channel (-255 to 255); contrast stretches
// the channels about the middle grey by (100 + contrast) percent.
void AdjustBrightnessContrast(CPicture* picture, int brightness, int contrast);
// Kinds: 1 Smooth, 2 Smooth+, 3 Blur, 4 Sharpen, 5 Detail, 6 Edge Enhance,
// 7 Edge Enhance+, 8 Find Edges, 9 Contour, 10 Emboss; 0 the custom filter.
// An unknown kind, or kind 0 without a filter, changes nothing. FALSE then.
bool ApplyImageFilter(CPicture* picture, int kind, const ImageFilter5x5* custom);
// Each pixel becomes the grey of its luminance.
void ConvertPictureToGray(CPicture* picture);
