// What the document asks of the main frame about its views: a view made for
// a section of a view-parameter text read back, and the client rectangle of
// the frame's MDI client. What a view itself answers is CViewPort
// (geometry/view_port.h).
#pragma once

#include "geometry/view_port.h"
#include "platform/types.h"

class CKrdDoc;

// The defaults stand for a program without a main frame: no view is made.
class ViewServices {
public:
    virtual ~ViewServices() = default;

    // ApplyViewState gives section `section` of a text read back to its
    // view, made for it when the section is not the first (the active
    // view's), and returns that view, null when none could be made. A text
    // written for tiled views gives section -1 and names the view by the
    // state's tile index.
    virtual CViewPort* ApplyViewState(
        CKrdDoc& document, int section, const CViewState& state) const;
    // The client rectangle of the main frame's MDI client.
    virtual CRect GetMdiClientRect() const;
};

// Installs the services from now on; null restores the defaults. The
// services are not owned and must outlive their installation.
void SetViewServices(const ViewServices* services);
const ViewServices& GetViewServices();
