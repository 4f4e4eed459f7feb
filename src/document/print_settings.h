// The print settings every drawing carries (the application holds a working
// copy of the same record around the Print command). Lengths are inches.
#pragma once

struct PrintSettings {
    double scale = 1.0; // printed size / drawing size; 0 forces fit to paper
    double unitsPerInch = 1.0; // what the print dialogs multiply inches by
    int centreDrawing = 0;
    int fitToPaper = 0;
    int considerHiddenLayers = 0;
    int markPanelNumber = 0;
    int printToFile = 0;
    int printSelection = 0;
    int panelOverlap = 0;
    int reserved = 1;
    int weedBorder = 0;
    float marginTop = 0.5f;
    float marginLeft = 0.5f;
    float marginBottom = 0.5f;
    float marginRight = 0.5f;
    float printedHeight = 0.0f;
    float printedWidth = 0.0f;
    float usableWidth = 0.0f;
    float usableHeight = 0.0f;
    float printerOffsetX = 0.0f;
    float printerOffsetY = 0.0f;
    int panelMarkKind = 0; // 0 none, 1 corner marks, 2 frame
    int orientation = 2; // 1 portrait, 2 landscape
    int copies = 1;
    int printQuality = 0; // 0..3: high, medium, low, draft

    bool operator==(const PrintSettings&) const = default;
};

// What the Print command settles for the page loop: the panel grid, which
// panels print, and where the drawing lies on them. Lengths are inches.
struct PrintJobState {
    int panelsAcross = 1;
    int panelsDown = 1;
    int driverDoesCopies = 0;
    int panelSelectionKind = 0; // 0 none, 1 all panels, 2 the chosen panel
    int chosenColumn = 1; // 1-based
    int chosenRow = 1;
    float firstPanelOffsetX = 0.0f;
    float firstPanelOffsetY = 0.0f;
    // The drawing's top-left corner from the top-left corner of the first
    // panel's usable area (x right, y down).
    float drawingOffsetX = 0.0f;
    float drawingOffsetY = 0.0f;
    double visibleRect[4] = { 0, 0, 0, 0 }; // preview pixels
    double previewScale = 1.0; // inches per preview pixel
    int panelMode = 1; // 1 all panels, 2 one panel
    int previewDrawing = 0;
    int promptBetweenPanels = 0;
    int previewRendering = 0;
    int viewFlag = 0;
    // The application's cutter-path option: the page loop orders the
    // drawing for a cutter before it prints (on from start-up).
    int cutterPathOption = 1;
};
