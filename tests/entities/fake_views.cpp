// The fake views' answers.
#include "fake_views.h"

// With identity matrices, a view whose test sets no transform gives points back unchanged.
FakeView::FakeView()
{
    forward.SetIdentity();
    inverse.SetIdentity();
    cached.SetIdentity();
    cameraMatrix.SetIdentity();
}

// Answers with the same list for every document, in the order the test filled it; the handles
// point at the test's own views.
std::vector<CViewPort*> FakeViewServices::GetViews(const CKrdDoc&) const
{
    std::vector<CViewPort*> handles;
    for (FakeView* view : views)
        handles.push_back(view->handle());
    return handles;
}

void FakeViewServices::ApplyCamera(CViewPort* view, CViewCamera camera, CMatrix4& matrix) const
{
    Of(view).cameras.push_back(camera);
    matrix = Of(view).cameraMatrix;
}

void FakeViewServices::WorldToDeviceCached(
    const CViewPort* view, const CPoint3D* in, CPoint3D* out, int count) const
{
    for (int i = 0; i < count; ++i) {
        CPoint3D p(in[i].x, in[i].y, in[i].z);
        // The flag member serves as w: 1 going in, the divisor coming out. A product of (10, 4, 0)
        // with w 2 gives (5, 2, 0).
        p.flag = 1.0;
        p = Of(view).cached * p;
        out[i] = CPoint3D(p.x / p.flag, p.y / p.flag, p.z / p.flag);
    }
}

void FakeViewServices::PushMatrices(
    CViewPort* view, const CMatrix4& forward, const CMatrix4& inverse) const
{
    // Both stacks grow and shrink together, so the forward stack's size stands for the depth of
    // both.
    Of(view).forwardStack.push_back(forward);
    Of(view).inverseStack.push_back(inverse);
}

void FakeViewServices::PopMatrices(CViewPort* view) const
{
    FakeView& fake = Of(view);
    if (!fake.forwardStack.empty()) {
        fake.forwardStack.pop_back();
        fake.inverseStack.pop_back();
    }
}

void FakeViewServices::TrimMatrixStacks(CViewPort* view, int depth) const
{
    FakeView& fake = Of(view);
    // Five entries trimmed to depth 2 lose the last three.
    while (int(fake.forwardStack.size()) > depth) {
        fake.forwardStack.pop_back();
        fake.inverseStack.pop_back();
    }
}
