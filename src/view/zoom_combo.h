// The view's side of the main window's zoom box: a choice from its list and
// a typed percentage change the view's zoom about the centre of its window.
#pragma once

#include <string>

class CKrdView;

// The zoom box's entries: "Last", "All", "Paper", then the factors.
inline constexpr int kZoomComboEntries = 11;

// Entry `index` chosen: "Last" (Zoom Previous, when the view has more than
// one zoom record), "All" (Fit to Window) and "Paper" (Fit Paper to Window)
// go to the main window as commands; the factors 500% to 10% keep the
// drawing point under the window's centre. Nothing for another index.
void ApplyZoomComboChoice(CKrdView& view, int index);
// A typed zoom: a percentage, with or without "%"; a text that is not a
// number from 0 to 1,000,000 gives 100%. The factor in force (the view
// keeps it within 5% to 1200%) is returned; `read` (when given) says
// whether the text was a number in that range.
double ApplyTypedZoom(CKrdView& view, const char* text, bool* read = nullptr);
// What the box shows for a zoom factor: its percentage to a tenth, as the
// list writes it ("1200%", "70.3%").
std::string ZoomComboText(double zoom);
// The least and the most zoom a view shows, in percent.
inline constexpr int kLeastZoomPercent = 5;
inline constexpr int kMostZoomPercent = 1200;
