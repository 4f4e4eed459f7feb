// What CEntity draws through its screen region (fills, picture fills and
// shadows) and the hyperlink it carries into HTML image maps.
#include "entities/entity.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "entities/draw_entity.h"
#include "entities/draw_entity_scratch.h"
#include "entities/html_escape.h"
#include "geometry/texture_info.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "raster/dib_image.h"
#include "raster/gradient_renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegion>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxPath = 260;
// Gradient fills larger than this many pixels square are painted in tiles
// of this size (half of it when the fill is only partly visible).
constexpr int kFillTileSize = 512;
// The longest side of a gradient fill's picture in a metafile.
constexpr int kMetafileFillSide = 1024;
// Larger radii blur nothing more that can be seen.
constexpr int kMaxBlurRadius = 1000;

COLORREF Opaque(COLORREF color)
{
    return color & 0x00FFFFFF;
}

int ClampToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN / 2, INT_MAX / 2));
}

// The part of a region or box that `percent` of its height makes, truncated.
int PercentOf(int height, int percent)
{
    return ClampToInt((long long)height * percent / 100);
}

int RoundHalfUp(double value)
{
    return ClampToInt((long long)std::floor(value + 0.5));
}

QRect ToQRect(const CRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

CRect FromQRect(const QRect& rect)
{
    return CRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
}

// A rectangle given by its edges (right and bottom exclusive), scaled about
// the origin.
QRect ScaledRect(int left, int top, int right, int bottom, double sx, double sy)
{
    const int l = RoundHalfUp(left * sx);
    const int t = RoundHalfUp(top * sy);
    return QRect(l, t, RoundHalfUp(right * sx) - l, RoundHalfUp(bottom * sy) - t);
}

struct ShadowPlan {
    int style = 0;
    int offsetPercent = 0;
    // The fixed offsets and unbanded shear of BuildShadowRegion.
    bool fixedOffsets = false;
};

// The rectangles of a region relative to `origin`, cut into rows one pixel
// high when `bands` is set so that each row shears on its own.
std::vector<QRect> RelativeRects(const QRegion& region, QPoint origin, bool bands)
{
    std::vector<QRect> rects;
    for (const QRect& r : region) {
        const QRect moved = r.translated(-origin);
        if (!bands) {
            rects.push_back(moved);
            continue;
        }
        for (int y = moved.top(); y <= moved.bottom(); ++y)
            rects.emplace_back(moved.left(), y, moved.width(), 1);
    }
    return rects;
}

// The shadow of `region`: moved, scaled, sheared or narrowed by style.
QRegion ShadowOf(const QRegion& region, const ShadowPlan& plan)
{
    const CRect box = FromQRect(region.boundingRect());
    const int h = box.Height();
    const int d = PercentOf(h, plan.offsetPercent);
    switch (plan.style) {
    case 1:
    case 4: {
        const int step = plan.fixedOffsets ? 4 : d;
        return region.translated(plan.style == 1 ? QPoint(step, step) : QPoint(-step, -step));
    }
    case 5: {
        const QPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        QRegion shadow;
        for (const QRect& r : RelativeRects(region, centre, false))
            shadow += ScaledRect(
                r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), 0.8, 0.8);
        return shadow.translated(centre + QPoint(0, plan.fixedOffsets ? 20 : d));
    }
    case 2:
    case 3:
    case 6: {
        const QPoint origin(plan.style == 6 ? (box.left + box.right) / 2 : box.left, box.bottom);
        const double sy = plan.style == 6 ? 0.5 : 0.4;
        QRegion shadow;
        for (const QRect& r : RelativeRects(region, origin, !plan.fixedOffsets)) {
            // Rows lie above the origin: their bottom edge is 0 or less.
            const int bottom = r.top() + r.height();
            int left = r.left();
            int right = r.left() + r.width();
            if (plan.style == 3) {
                left -= bottom;
                right -= bottom;
            } else if (plan.style == 2) {
                left += bottom;
                right += bottom;
            } else {
                left = MulDiv(left, h, h - bottom);
                right = MulDiv(right, h, h - bottom);
            }
            shadow += ScaledRect(left, r.top(), right, bottom, 1.0, sy);
        }
        return shadow.translated(origin);
    }
    default:
        return {};
    }
}

// Box blur of a coverage mask (rows of `width`), run along x then y.
void BoxBlur(std::vector<float>& mask, int width, int height, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    std::vector<double> sums(std::size_t(std::max(width, height)) + 1);
    auto pass = [&](int lines, int length, auto at) {
        for (int line = 0; line < lines; ++line) {
            sums[0] = 0.0;
            for (int i = 0; i < length; ++i)
                sums[std::size_t(i) + 1] = sums[std::size_t(i)] + at(line, i);
            for (int i = 0; i < length; ++i) {
                const int first = std::max(i - radius, 0);
                const int last = std::min(i + radius, length - 1);
                at(line, i) = float(sums[std::size_t(last) + 1] - sums[std::size_t(first)]) * scale;
            }
        }
    };
    pass(height, width, [&](int y, int x) -> float& { return mask[std::size_t(y) * width + x]; });
    pass(width, height, [&](int x, int y) -> float& { return mask[std::size_t(y) * width + x]; });
}

// Blends the blurred shadow onto what the context already shows: the pixels
// under it are read back, mixed with the shadow colour by its coverage and
// written again, so nothing around the shadow turns white.
void BlendBlurredShadow(CDC* dc, const QRegion& shadow, int radius, COLORREF color, bool erase)
{
    CRect clip;
    dc->GetClipBox(&clip);
    QRect area = shadow.boundingRect().adjusted(-radius, -radius, radius, radius);
    area &= ToQRect(clip).adjusted(-radius, -radius, radius, radius);
    if (area.isEmpty())
        return;
    const int w = area.width();
    const int h = area.height();
    std::vector<float> mask(std::size_t(w) * std::size_t(h), 0.0f);
    for (const QRect& r : shadow.intersected(area)) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(
                mask.begin() + std::ptrdiff_t(y - area.top()) * w + (r.left() - area.left()),
                r.width(), 1.0f);
    }
    BoxBlur(mask, w, h, radius);

    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, w, h))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.BitBlt(0, 0, w, h, dc, area.left(), area.top(), SRCCOPY);
    if (QImage* pixels = bitmap.GetImage()) {
        const int red = GetRValue(color);
        const int green = GetGValue(color);
        const int blue = GetBValue(color);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels->scanLine(y));
            for (int x = 0; x < w; ++x) {
                float a = mask[std::size_t(y) * w + x];
                if (erase && a > 0.0f)
                    a = 1.0f;
                const QRgb p = row[x];
                const auto mix
                    = [a](int under, int over) { return int(under + (over - under) * a + 0.5f); };
                row[x] = qRgb(mix(qRed(p), red), mix(qGreen(p), green), mix(qBlue(p), blue));
            }
        }
    }
    dc->BitBlt(area.left(), area.top(), w, h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

// The scheme of a URL ("http" in "http://x"), empty when there is none; a
// single letter is a drive, not a scheme.
std::string SchemeOf(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha((unsigned char)text[0]))
        return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!std::isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    std::string scheme = text.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

// A URL the parser accepts: a scheme and something after it; the schemes
// with a server need "//" and, apart from file, a server name.
bool ParsesAsUrl(const std::string& text)
{
    const std::string scheme = SchemeOf(text);
    if (scheme.empty())
        return false;
    const std::string rest = text.substr(scheme.size() + 1);
    const bool hierarchical = scheme == "http" || scheme == "https" || scheme == "ftp"
        || scheme == "gopher" || scheme == "file";
    if (!hierarchical)
        return !rest.empty();
    if (rest.compare(0, 2, "//") != 0)
        return false;
    const std::string server = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    return scheme == "file" ? rest.size() > 2 : !server.empty();
}

// Links an image map may carry: http, https, mailto and names relative to
// the page. Control characters are refused outright, since browsers drop
// some of them from inside a scheme.
bool IsSafeAreaLink(const std::string& link)
{
    for (unsigned char c : link) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    const std::string scheme = SchemeOf(link);
    if (!scheme.empty())
        return scheme == "http" || scheme == "https" || scheme == "mailto";
    const std::size_t first = link.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const std::string trimmed = link.substr(first);
    // A leading space must not hide a scheme, and "//" names another server.
    if (!SchemeOf(trimmed).empty() || link.find(':') < link.find_first_of("/?#"))
        return false;
    return trimmed.compare(0, 2, "//") != 0 && trimmed.compare(0, 2, "\\\\") != 0;
}

} // namespace

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int NormalizeHyperlink(CString& text)
{
    if (ParsesAsUrl(text.str()))
        return 1;
    text = CString("http://") + text;
    return ParsesAsUrl(text.str()) ? 1 : 0;
}

CString GetTexturePicturePath(const CString& fillName)
{
    QString name = ToQString(fillName);
    name.replace('\\', '/');
    if (name.isEmpty() || name.startsWith('/') || name.contains(':'))
        return {};
    for (const QString& part : name.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return {};
    }
    // The user's pictures first (imports go there), then the program's.
    const QString user = ToQString(UserTextureFolder()) + name;
    if (QFileInfo(user).isFile())
        return FromQString(user);
    QString folder = ToQString(GetAppContext().GetProgramDirectory());
    while (folder.endsWith('/') || folder.endsWith('\\'))
        folder.chop(1);
    return FromQString(folder + "/TEXTURE/" + name);
}

CRgn* CEntity::BuildScreenRegion(CDC*, CViewPort* view)
{
    const CRuntimeClass* item = DrawItemEntityClass();
    if (!IsClosed() && !(item && IsKindOf(item)))
        return nullptr;
    CRgn& region = EnsureRegion();
    BuildFillRegion(&region, view);
    return &region;
}

void CEntity::ExcludeRegionFromClip(CDC* dc, CViewPort* view)
{
    CRgn* region = BuildScreenRegion(dc, view);
    if (dc && region && region->GetSafeHandle())
        dc->SelectClipRgn(region, RGN_DIFF);
}

void CEntity::DrawFill(CDC* dc, CViewPort* view, int erase)
{
    if (!HasFillEffect())
        return;
    MakeRegionCurrent(view);
    if (m_fillKind == 2)
        DrawFillEffect(dc, view, erase);
    else
        DrawPictureFill(dc, view, erase);
}

namespace {

// The view's device region on a context whose viewport origin moves the
// view's device units (a picture of part of the view): `moved` when it does.
CRgn* RegionOnContext(CPoint origin, CRgn* region, CRgn& moved)
{
    if (!origin.x && !origin.y)
        return region;
    moved.CreateRectRgn(0, 0, 0, 0);
    moved.CopyRgn(region);
    moved.OffsetRgn(origin);
    return &moved;
}

} // namespace

void CEntity::DrawPictureFill(CDC* dc, CViewPort* view, int erase)
{
    CRect box;
    if (!dc || !m_region || m_region->GetRgnBox(&box) == ERROR || box.IsRectEmpty())
        return;
    CRgn moved;
    CRgn* region = RegionOnContext(dc->GetViewportOrg(), m_region.get(), moved);
    region->GetRgnBox(&box);
    if (erase) {
        CBrush paper(GetAppContext().GetPaperColor());
        dc->FillRgn(region, &paper);
        return;
    }
    const CString path = GetTexturePicturePath(m_fillName);
    if (path.IsEmpty())
        return;
    QImage picture(ToQString(path));
    if (picture.isNull())
        return;
    // The picture tiles at the view's zoom, one pixel at least.
    const double zoom = view ? ViewPortOf(view).GetZoomFactor() : 1.0;
    if (zoom > 0.0 && std::fabs(zoom - 1.0) > 1e-6) {
        const int w = std::clamp(RoundHalfUp(picture.width() * zoom), 1, 4096);
        const int h = std::clamp(RoundHalfUp(picture.height() * zoom), 1, 4096);
        picture = picture.scaled(w, h);
    }
    CBitmap tile;
    CBrush brush;
    if (!tile.CreateFromImage(picture) || !brush.CreatePatternBrush(&tile))
        return;
    const CPoint oldOrigin = dc->SetBrushOrg(box.left, box.top);
    dc->FillRgn(region, &brush);
    dc->SetBrushOrg(oldOrigin);
}

void CEntity::DrawFillEffect(CDC* dc, CViewPort*, int erase)
{
    CRect box;
    if (!dc || !m_region || m_region->GetRgnBox(&box) == ERROR || box.IsRectEmpty())
        return;
    if (erase) {
        CBrush paper(GetAppContext().GetPaperColor());
        CRgn moved;
        dc->FillRgn(RegionOnContext(dc->GetViewportOrg(), m_region.get(), moved), &paper);
        return;
    }
    const int width = box.Width();
    const int height = box.Height();
    // Device units throughout: the region and its box are in the view's, which
    // the context's viewport origin moves (a picture of part of the view).
    const CPoint origin = dc->GetViewportOrg();
    box.OffsetRect(origin.x, origin.y);
    const int saved = dc->SaveDC();
    CRect visible;
    dc->GetClipBox(&visible);
    dc->LPtoDP(&visible);
    visible.NormalizeRect();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    int tileSize = kFillTileSize;
    bool tiled = std::int64_t(width) * height > std::int64_t(kFillTileSize) * kFillTileSize;
    bool partlyVisible = false;
    if (!dc->IsPrinting()) {
        if (visible.IsRectEmpty()) {
            dc->RestoreDC(saved);
            return;
        }
        if (visible.Width() < width || visible.Height() < height) {
            tileSize = kFillTileSize / 2;
            tiled = true;
            partlyVisible = true;
        }
    }
    // A metafile has no pixels of its own and may be tens of thousands of
    // units across: its fill is one picture of at most kMetafileFillSide
    // pixels a side, stretched over the box.
    int imageWidth = width, imageHeight = height;
    if (!dc->IsPrinting() && !dc->GetImage()) {
        const double scale = std::min(1.0, double(kMetafileFillSide) / std::max(width, height));
        imageWidth = std::max(1, RoundHalfUp(width * scale));
        imageHeight = std::max(1, RoundHalfUp(height * scale));
        tiled = false;
        partlyVisible = false;
    }
    {
        CRgn moved;
        dc->SelectClipRgn(RegionOnContext(origin, m_region.get(), moved), RGN_AND);
    }

    const RECT rect { 0, 0, tiled ? width : imageWidth, tiled ? height : imageHeight };
    CFillEffect& f = m_fill;
    std::unique_ptr<CGradientRenderer> renderer;
    if (f.gradientStyle == 6)
        renderer = std::make_unique<CAngleGradientRenderer>(&f.firstColor, &f.secondColor,
            &f.colorMode, &f.gradientStyle, &f.variant, &f.shade, &f.preset, &f.angle, rect, FALSE);
    else if (f.gradientStyle == 7)
        renderer = std::make_unique<CRadialGradientRenderer>(&f.firstColor, &f.secondColor,
            &f.colorMode, &f.gradientStyle, &f.variant, &f.shade, &f.preset, &f.radialX, &f.radialY,
            &f.radialParameter, rect);
    else
        renderer = std::make_unique<CGradientRenderer>(&f.firstColor, &f.secondColor, &f.colorMode,
            &f.gradientStyle, &f.variant, &f.shade, &f.preset, rect);
    // On pixels, a fill of rows of one colour each is kept one pixel wide and
    // stretched across: the same picture for a row's work.
    const bool column
        = !tiled && dc->GetImage() && !dc->IsPrinting() && renderer->DrawsRowsOfOneValue();
    const CSize kept(column ? 1 : imageWidth, imageHeight);
    const bool cached
        = !tiled && m_fillImage && m_fillImage->IsValid() && m_fillImage->GetSize() == kept;
    if (!cached) {
        m_fillImage.reset();
        auto section = std::make_unique<CDibSection>();
        section->Create(tiled ? tileSize : kept.cx, tiled ? tileSize : kept.cy, 32);
        if (section->IsValid() && renderer->CreateForMemoryDC(section->GetDC())) {
            renderer->Resize(section->GetSize().cx, section->GetSize().cy);
            renderer->InitScene();
            if (tiled) {
                renderer->DrawFill(
                    dc, box.left, box.top, section.get(), partlyVisible ? &visible : nullptr);
            } else {
                renderer->Render();
                m_fillImage = std::move(section);
            }
        }
    }
    if (!tiled && m_fillImage)
        dc->StretchBlt(box.left, box.top, width, height, m_fillImage->GetDC(), 0, 0,
            m_fillImage->GetSize().cx, m_fillImage->GetSize().cy, SRCCOPY);
    dc->RestoreDC(saved);
}

void CEntity::DrawShadow(CDC* dc, CViewPort* view, int erase)
{
    if (!m_shadowStyle)
        return;
    MakeRegionCurrent(view);
    RenderShadow(dc, view, erase, nullptr);
}

void CEntity::RenderShadow(CDC* dc, CViewPort*, int erase, CRect* bounds)
{
    if (!m_shadowStyle || !m_region || !m_region->GetRegion() || m_region->GetRegion()->isEmpty())
        return;
    const QRegion shadow
        = ShadowOf(*m_region->GetRegion(), { m_shadowStyle, m_shadowOffset, false });
    if (bounds) {
        *bounds = FromQRect(shadow.boundingRect());
        return;
    }
    if (!dc || shadow.isEmpty())
        return;
    const COLORREF color = erase ? GetAppContext().GetPaperColor() : m_shadowColor;
    const int radius = m_shadowStyle == 1 || m_shadowStyle == 4
        ? 0
        : std::clamp(
            PercentOf(shadow.boundingRect().height(), m_shadowSoftness), 0, kMaxBlurRadius);
    if (radius > 0) {
        BlendBlurredShadow(dc, shadow, radius, Opaque(color), erase != 0);
        return;
    }
    CRgn region;
    region.CreateFromRegion(shadow);
    CBrush brush(color);
    dc->FillRgn(&region, &brush);
}

int CEntity::BuildShadowRegion(CRect* bounds, CRgn* region)
{
    if (!m_shadowStyle)
        return 0;
    QRegion shadow;
    if (m_region && m_region->GetRegion())
        shadow = ShadowOf(*m_region->GetRegion(), { m_shadowStyle, m_shadowOffset, true });
    if (bounds)
        *bounds = FromQRect(shadow.boundingRect());
    if (region) {
        region->DeleteObject();
        region->CreateFromRegion(shadow);
    }
    return 1;
}

int CEntity::IsFileHyperlink() const
{
    return ParsesAsUrl(m_hyperlink.str()) && SchemeOf(m_hyperlink.str()) == "file" ? 1 : 0;
}

CString CEntity::GetHyperlinkTarget() const
{
    if (!IsFileHyperlink())
        return m_hyperlink;
    const std::string& link = m_hyperlink.str();
    const std::size_t slash = link.find_last_of("/\\");
    const std::string name = link.substr(slash == std::string::npos ? 0 : slash + 1);
    return CString(name.substr(0, kMaxPath).c_str());
}

int CEntity::CopyHyperlinkFile(const char* destination) const
{
    if (!destination || m_hyperlink.IsEmpty())
        return 0;
    const QString link = ToQString(m_hyperlink);
    const QString source = IsFileHyperlink() ? QUrl(link).toLocalFile() : link;
    return !source.isEmpty() && QFile::copy(source, QString::fromUtf8(destination)) ? 1 : 0;
}

void CEntity::WriteImageMapLine(
    CStdioFile* file, const char* shape, const CString& coords, const CString& link)
{
    if (!file || !IsSafeAreaLink(link.str()))
        return;
    const std::string line = std::string("<area shape=\"") + shape + "\" coords=\"" + coords.str()
        + " \" href = \"" + EscapeHtml(link.str()) + "\">\n";
    file->WriteString(line.c_str());
}

void CEntity::WriteImageMapArea(CStdioFile* file, int xOrigin, int yOrigin, CViewPort* view)
{
    const CString link = GetHyperlinkTarget();
    if (!file || link.IsEmpty())
        return;
    CRect rect(0, 0, 0, 0);
    GetScreenRect(&rect, view, 0);
    CString coords;
    coords.Format(" %d, %d, %d, %d", rect.left - xOrigin, rect.top - yOrigin, rect.right - xOrigin,
        rect.bottom - yOrigin);
    WriteImageMapLine(file, "rect", coords, link);
}
