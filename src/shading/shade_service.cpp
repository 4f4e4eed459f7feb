/*
 * Renders shaded objects on the thread pool for the screen, and at once when a paint is clipped or
 * ShadeRenderNow is active. RenderEntity builds the scene on the user-interface thread; Start
 * enters a job in the Jobs map and sends it to a worker, which queues Finish back to the
 * application's thread to store the image and invalidate the object. The map decides which job is
 * current: a job that has been removed or replaced there leaves no image. Because only the
 * user-interface thread touches the map, it needs no lock.
 */
#include "shading/shade_service.h"

#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/shade_entity.h"
#include "platform/dib.h"
#include "shading/shade_renderer.h"
#include "shading/shade_scene_builder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

// How often a running render looks at the main frame's cancel request.
constexpr int kCancelPollMilliseconds = 25;

struct RenderJob {
    CKrdDoc* document = nullptr;
    int id = 0;
    // Compared with the entity found under the id at the end, and not dereferenced, because the
    // object may have gone by then.
    const CShadeEntity* entity = nullptr;
    std::uint64_t digest = 0;
    ShadeScene scene;
    ShadeImage image;
    bool drawn = false;
    // Set on the user-interface thread while the worker may be reading it, hence atomic.
    std::atomic<bool> cancel { false };
};

using JobKey = std::pair<const CKrdDoc*, int>;

// User-interface thread only.
std::map<JobKey, std::shared_ptr<RenderJob>>& Jobs()
{
    static std::map<JobKey, std::shared_ptr<RenderJob>> jobs;
    return jobs;
}

bool RenderScene(const ShadeScene& scene, ShadeImage& image, const std::atomic<bool>* cancel)
{
    CBackgroundZBuffer buffer;
    if (!buffer.Allocate(scene.left, scene.top, scene.right, scene.bottom))
        return false;
    CShadeRenderer renderer;
    renderer.FillDepthBuffer(scene, buffer);
    return renderer.Render(scene, buffer, image, cancel);
}

// The image becomes the object's cached image: the first picture of its
// image block, rows padded to 4 bytes like the renderer's.
bool KeepImage(CShadeEntity& entity, const ShadeImage& image)
{
    const CRect rect(image.left, image.top, image.left + image.width, image.top + image.height);
    if (!entity.AllocImageBuffer(rect))
        return false;
    BYTE* bits = entity.LockImageBits();
    const std::size_t row = DibRowBytes(image.width, 24);
    // One copy of the whole block works only if both sides pad rows alike: at width 5 a row takes
    // 15 bytes, padded to 16.
    if (!bits || row != std::size_t(image.stride))
        return false;
    std::memcpy(bits, image.bits.data(), image.bits.size());
    return true;
}

void StopAll(const CKrdDoc* document)
{
    auto& jobs = Jobs();
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (!document || it->first.first == document) {
            // The worker's task shares ownership of the job, so removal from the map does not free
            // it under a running render; Finish then no longer finds it.
            it->second->cancel = true;
            it = jobs.erase(it);
        } else {
            ++it;
        }
    }
}

// A cancel request of the main frame stops every render; it is taken only
// while renders run.
bool TakeCancelRequest()
{
    CFrameContext& frame = GetFrameContext();
    // With no render in the map the request is left standing rather than consumed.
    if (Jobs().empty() || !frame.GetCancelRequest())
        return false;
    StopAll(nullptr);
    frame.SetCancelRequest(FALSE);
    return true;
}

void WatchCancel()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kCancelPollMilliseconds);
        QObject::connect(timer, &QTimer::timeout, [] {
            TakeCancelRequest();
            if (Jobs().empty())
                timer->stop();
        });
    }
    if (!timer->isActive())
        timer->start();
}

void Finish(const std::shared_ptr<RenderJob>& job)
{
    // The request is looked at here too, since an image may arrive between two ticks of the timer.
    if (TakeCancelRequest())
        return;
    auto& jobs = Jobs();
    const auto it = jobs.find(JobKey(job->document, job->id));
    // A newer render of the object, or a document that closed, took its
    // place.
    if (it == jobs.end() || it->second != job)
        return;
    jobs.erase(it);
    if (job->cancel || !job->drawn)
        return;
    // The id may by now belong to another object, so the address must match as well. Using the
    // document pointer relies on ReleaseDepthBuffers having dropped a document's jobs before it is
    // destroyed.
    auto* entity = dynamic_cast<CShadeEntity*>(job->document->GetEntity(job->id));
    if (!entity || entity != job->entity)
        return;
    if (KeepImage(*entity, job->image))
        entity->InvalidateInViews(nullptr, 0);
    else
        entity->FreeShadeBitmap();
}

void Start(CKrdDoc& document, CShadeEntity& entity, ShadeScene&& scene, std::uint64_t digest)
{
    auto job = std::make_shared<RenderJob>();
    job->document = &document;
    job->id = entity.GetID();
    job->entity = &entity;
    job->digest = digest;
    job->scene = std::move(scene);
    auto& slot = Jobs()[JobKey(&document, job->id)];
    // The older job must be flagged before the slot is overwritten, since the map is the only way
    // to reach it here.
    if (slot)
        slot->cancel = true;
    slot = job;
    QObject* application = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([job, application] {
        job->drawn = RenderScene(job->scene, job->image, &job->cancel);
        QMetaObject::invokeMethod(
            application, [job] { Finish(job); }, Qt::QueuedConnection);
    });
    WatchCancel();
}

int IsRendering(CKrdDoc&)
{
    return 0;
}

int PrepareDepthBuffer(CKrdDoc& document, CViewPort* view)
{
    // Each render fills a depth buffer of its object's own rectangle.
    if (!view)
        return 0;
    document.SetDepthBufferValid(TRUE);
    return 1;
}

int RenderEntity(CDC* dc, CViewPort* view, CKrdDoc& document, int id, int erase, int clipped)
{
    auto* entity = dynamic_cast<CShadeEntity*>(document.GetEntity(id));
    if (!entity || !view)
        return 0;
    if (erase) {
        // What the object covered is painted again without it.
        entity->InvalidateInViews(nullptr, 0);
        return 0;
    }
    ShadeScene scene;
    if (!BuildShadeScene(*entity, view, scene))
        return 0;
    // A picture larger than the object can keep is not rendered at all.
    if (ImageBlockBytes(scene.right - scene.left + 1, scene.bottom - scene.top + 1) == 0)
        return 0;
    if (clipped || ShadeRenderNow::Active()) {
        ShadeImage image;
        if (!RenderScene(scene, image, nullptr) || !KeepImage(*entity, image))
            return 0;
        return entity->DrawCachedImage(dc, view);
    }
    if (!QCoreApplication::instance())
        return 0;
    const std::uint64_t digest = SceneDigest(scene);
    const auto it = Jobs().find(JobKey(&document, id));
    // Repaints during a render would otherwise cancel and restart it each time. A changed digest
    // falls through to Start, which replaces the running job.
    if (it != Jobs().end() && it->second->digest == digest && it->second->entity == entity)
        return 0; // on its way
    Start(document, *entity, std::move(scene), digest);
    return 0;
}

void ReleaseDepthBuffers(CKrdDoc& document)
{
    StopAll(&document);
}

const ShadeRenderer kRenderer { IsRendering, PrepareDepthBuffer, RenderEntity,
    ReleaseDepthBuffers };

} // namespace

void InstallShadingRenderer()
{
    SetShadeRenderer(&kRenderer);
}

// Counts the jobs still in the map; a cancelled one has already left it, even if its worker has
// not returned yet.
int RunningShadedRenders(const CKrdDoc* document)
{
    int count = 0;
    for (const auto& [key, job] : Jobs())
        if (!document || key.first == document)
            ++count;
    return count;
}

void CancelShadedRenders(const CKrdDoc* document)
{
    StopAll(document);
}
