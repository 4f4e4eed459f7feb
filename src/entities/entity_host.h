// The few things the entity classes ask of the application, the main frame
// and the fill-effects sheet, behind one narrow interface so that entities
// never include their headers.
#pragma once

#include "platform/types.h"

class CKrdDoc;
class CViewPort;

// The first five values of an entity's fill-effect block: the fill-effects
// sheet's current gradient settings when the entity is made.
struct FillEffectDefaults {
    int gradientStyle = 0;
    int colorMode = 1; // two colours
    COLORREF firstColor = RGB(255, 255, 255);
    COLORREF secondColor = RGB(0, 0, 255);
    int preset = 0;
};

// The program installs its own host; until then (and in tests without a
// fake) the defaults answer: no current document, the fill-effects sheet's
// initial gradient settings, and the built-in rubber-band and paper
// colours.
class EntityHost {
public:
    virtual ~EntityHost() = default;

    // CMainFrame::GetCurrentDocument: the document of the active child frame,
    // the owner of an entity made without one.
    virtual CKrdDoc* GetCurrentDocument() const { return nullptr; }
    // CMainFrame::GetCurrentView: the view of the active child frame, asked
    // when a document has no view that takes input.
    virtual CViewPort* GetCurrentView() const { return nullptr; }
    // The fill-effects sheet's current gradient settings.
    virtual FillEffectDefaults GetFillEffectDefaults() const { return {}; }
    // CKrdApp::GetRubberColor: palette-relative blue until the profile says
    // otherwise.
    virtual COLORREF GetRubberColor() const { return 0x02000000 | RGB(0, 0, 255); }
    // CKrdApp::GetPaperColor: what erasing draws in.
    virtual COLORREF GetPaperColor() const { return RGB(255, 255, 255); }
    // CKrdApp::GetPointSelectMode: handles mark the selection's reference
    // points instead of the frame.
    virtual int GetPointSelectMode() const { return 0; }
    // CKrdApp::GetSelectPointColor: the outline of selection handles.
    virtual COLORREF GetSelectPointColor() const { return RGB(0, 0, 0); }
};

// Installs the host entities ask from now on; null restores the defaults.
// The host is not owned and must outlive its installation.
void SetEntityHost(const EntityHost* host);
const EntityHost& GetEntityHost();
