// The buffers and pens draw entities borrow from one draw to the next.
#include "entities/draw_entity_scratch.h"

#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/object.h"

#include <algorithm>
#include <utility>

namespace {

// Enough idle buffers and pens for the deepest nesting a redraw meets; a
// buffer bigger than the cap is freed rather than kept for everyone.
constexpr std::size_t kIdleBuffers = 16;
constexpr std::size_t kKeptPoints = std::size_t(1) << 16;
constexpr std::size_t kIdlePens = 16;

std::vector<std::vector<CPoint3D>>& IdleBuffers()
{
    thread_local std::vector<std::vector<CPoint3D>> buffers;
    return buffers;
}

struct IdlePen {
    int width;
    COLORREF color;
    std::unique_ptr<CPen> pen;
};

std::vector<IdlePen>& IdlePens()
{
    thread_local std::vector<IdlePen> pens;
    return pens;
}

} // namespace

ScratchPoints::ScratchPoints()
{
    auto& idle = IdleBuffers();
    if (!idle.empty()) {
        m_points = std::move(idle.back());
        idle.pop_back();
    }
}

ScratchPoints::~ScratchPoints()
{
    auto& idle = IdleBuffers();
    if (idle.size() >= kIdleBuffers || m_points.capacity() > kKeptPoints)
        return;
    m_points.clear();
    idle.push_back(std::move(m_points));
}

SolidPenLease::SolidPenLease(int width, COLORREF color)
    : m_width(width)
    , m_color(color)
{
    auto& idle = IdlePens();
    // The pen given back last is the one a run of entities of one colour
    // asks for again.
    if (!idle.empty() && idle.back().width == width && idle.back().color == color) {
        m_pen = std::move(idle.back().pen);
        idle.pop_back();
        return;
    }
    const auto it = std::find_if(idle.begin(), idle.end(),
        [&](const IdlePen& kept) { return kept.width == width && kept.color == color; });
    if (it != idle.end()) {
        m_pen = std::move(it->pen);
        idle.erase(it);
    } else {
        m_pen = std::make_unique<CPen>(PS_SOLID, width, color);
    }
}

SolidPenLease::~SolidPenLease()
{
    auto& idle = IdlePens();
    if (idle.size() >= kIdlePens)
        idle.erase(idle.begin());
    idle.push_back({ m_width, m_color, std::move(m_pen) });
}

namespace {

// The innermost pass of this thread that has a pen.
PassPen*& CurrentPassPen()
{
    thread_local PassPen* pass = nullptr;
    return pass;
}

} // namespace

PassPen::PassPen(CDC* dc)
    : m_dc(dc)
    , m_outer(CurrentPassPen())
{
    CurrentPassPen() = this;
}

PassPen::~PassPen()
{
    Release();
    CurrentPassPen() = m_outer;
}

void PassPen::Use(COLORREF color)
{
    if (m_pen && color == m_color)
        return;
    auto pen = std::make_unique<SolidPenLease>(1, color);
    CPen* old = m_dc->SelectObject(&pen->Get());
    if (!m_pen)
        m_old = old;
    // The pen before is given back once it is no longer selected.
    m_pen = std::move(pen);
    m_color = color;
}

void PassPen::Release()
{
    if (!m_pen)
        return;
    m_dc->SelectObject(m_old);
    m_pen.reset();
    m_old = nullptr;
}

bool PassPen::IsSelected(CDC* dc, COLORREF color)
{
    const PassPen* pass = CurrentPassPen();
    return pass && pass->m_dc == dc && pass->m_pen && pass->m_color == color
        && dc->GetCurrentPen() == &pass->m_pen->Get();
}

const CRuntimeClass* DrawItemEntityClass()
{
    // Classes register while the program starts, before anything asks.
    static const CRuntimeClass* const itemClass = CRuntimeClass::FromName("CDrawItemEntity");
    return itemClass;
}
