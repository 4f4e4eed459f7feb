// The shading renderer as the shaded entities reach it (SetShadeRenderer,
// entities/shade_entity.h).
//
// On the screen a shaded object is rendered on a worker thread: the paint
// reads the object into a scene (plain values), starts the render and draws
// nothing new; when the image is ready the object keeps it as its cached
// image and is invalidated, and the next paint shows it. The document is
// never touched off the user-interface thread, so the user can edit or close
// the drawing meanwhile: a render whose document closed, whose object went
// or changed, or that the user cancelled (the main frame's cancel request)
// ends without leaving any part of its image. Printing renders at once.
#pragma once

class CKrdDoc;

// Installs the renderer for the whole program.
void InstallShadingRenderer();
// The renders still running (for all documents, or for one).
int RunningShadedRenders(const CKrdDoc* document = nullptr);
// Stops the running renders (of one document, or of all); nothing of
// their images is kept.
void CancelShadedRenders(const CKrdDoc* document = nullptr);
