/*
 * Copies a shaded object and the entities nested in it into plain values, so that rendering needs
 * no access to the document. BuildShadeScene resets the scene, passes the eye vector through
 * RotateViewVector and hands it to Walk, which adds an entry for each non-group entity it accepts;
 * FacePolygon and AddGrid fill in the geometry through EntityPoints and Project. LoadShadeTexture
 * supplies the picture from a cache held between calls, one reason why building belongs on the
 * user-interface thread. SceneDigest reduces a finished scene to one number for comparison with
 * another.
 */
#include "shading/shade_scene_builder.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/material_table.h"
#include "entities/grid_entity.h"
#include "entities/shade_entity.h"
#include "geometry/texture_info.h"
#include "shading/texture_map.h"

#include "platform/cstring_qt.h"
#include "platform/dib.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>

#include <map>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr BYTE kGroupType = 92;
constexpr BYTE kFaceType = 31;
constexpr BYTE kGridType = 32;
constexpr BYTE kVisibleLayer = 2;
// The material whose lighting every textured surface takes.
constexpr int kTextureMaterial = 10;

std::vector<CPoint3D> EntityPoints(const CEntity& entity)
{
    std::vector<CPoint3D> points;
    if (entity.GetPointCount() <= 0)
        return points;
    points.resize(std::size_t(entity.GetPointCount()));
    int count = 0;
    entity.GetAllPoints(points.data(), &count);
    // The entity reports how many points it wrote, so a reported 3 in a buffer of 5 leaves 3. The
    // clamp keeps a negative count from turning into a huge size in the cast.
    points.resize(std::size_t(std::clamp(count, 0, int(points.size()))));
    return points;
}

std::vector<CPoint3D> Project(CGroup& through, const std::vector<CPoint3D>& world, CViewPort* view)
{
    std::vector<CPoint3D> device(world.size());
    if (!world.empty())
        through.WorldToDevice(world.data(), device.data(), int(world.size()), view);
    return device;
}

bool SameWorldPoint(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

ShadePolygon FacePolygon(CShadeEntity& face, CViewPort* view, const CPoint3D& eye)
{
    ShadePolygon polygon;
    polygon.world = EntityPoints(face);
    polygon.points = Project(face, polygon.world, view);
    polygon.material = face.GetTextureCode();
    polygon.record = ShadeMaterialOf(polygon.material);
    polygon.fillKind = face.GetFillKind();
    const CPoint3D& n = face.GetFaceNormal();
    // Positive while the normal and the eye vector are less than 90 degrees apart, zero at right
    // angles.
    polygon.facing = n.x * eye.x + n.y * eye.y + n.z * eye.z;
    return polygon;
}

void AddGrid(C3DGridEntity& grid, CViewPort* view, const CPoint3D& eye, ShadeWalkEntry& entry)
{
    const int profiles = grid.GetProfileCount();
    std::vector<std::vector<CPoint3D>> world;
    for (int position = 1; position <= profiles; ++position) {
        const CEntity* profile = grid.GetProfile(position);
        // A missing profile leaves an empty row, so that the later rows keep their numbers; no
        // cells arise on either side of it.
        world.push_back(profile ? EntityPoints(*profile) : std::vector<CPoint3D> {});
    }
    std::vector<std::vector<CPoint3D>> device;
    for (const std::vector<CPoint3D>& row : world)
        device.push_back(Project(grid, row, view));
    // The first row limits the stored rows: with 4 points in row 1, a row of 6 is cut to 4 and a
    // row of 3 stays at 3. The cells below are built from the uncut rows.
    const std::size_t columns = device.empty() ? 0 : device[0].size();
    for (const std::vector<CPoint3D>& row : device)
        entry.rows.emplace_back(row.begin(), row.begin() + std::min(columns, row.size()));
    for (const std::vector<CPoint3D>& row : world)
        entry.worldRows.emplace_back(row.begin(), row.begin() + std::min(columns, row.size()));
    const ShadeMaterial record = ShadeMaterialOf(grid.GetTextureCode());
    for (std::size_t r = 0; r + 1 < world.size(); ++r) {
        const std::size_t n = std::min(world[r].size(), world[r + 1].size());
        for (std::size_t c = 0; c + 1 < n; ++c) {
            const std::pair<std::size_t, std::size_t> corners[5]
                = { { r, c }, { r, c + 1 }, { r + 1, c + 1 }, { r + 1, c }, { r, c } };
            ShadePolygon cell;
            cell.row = int(r) + 1;
            cell.column = int(c);
            cell.material = grid.GetTextureCode();
            cell.record = record;
            const CPoint3D* last = nullptr;
            for (const auto& [row, column] : corners) {
                const CPoint3D& p = world[row][column];
                // Corners are compared in world coordinates, so two that merely project to the
                // same device point both stay. Four distinct corners give 5 points with the
                // closing one; if one side has collapsed, 4 remain, a closed triangle; if two
                // opposite sides have collapsed, 3 remain and the cell is dropped.
                if (last && SameWorldPoint(*last, p))
                    continue;
                last = &p;
                cell.points.push_back(device[row][column]);
                cell.world.push_back(p);
            }
            // A cell of more than four corners is not a grid cell.
            if (cell.points.size() >= 4 && cell.points.size() <= 5)
                entry.cells.push_back(std::move(cell));
        }
    }
    for (int position = 1; position <= grid.GetElementCount(); ++position)
        if (auto* face = dynamic_cast<CShadeEntity*>(grid.GetFace(position)))
            entry.faces.push_back(FacePolygon(*face, view, eye));
}

void Walk(CEntity& entity, CKrdDoc& document, CViewPort* view, const CPoint3D& eye,
    ShadeScene& scene, std::set<const CEntity*>& seen)
{
    // The set stops groups that contain each other from recursing forever, and an entity reached
    // by two paths is added once, at its first place in the walk.
    if (!seen.insert(&entity).second || entity.IsErased())
        return;
    const BYTE type = entity.GetTypeCode();
    if (type != kGroupType) {
        ShadeWalkEntry entry;
        entry.typeCode = type;
        entry.fillKind = entity.GetFillKind();
        entry.visibleLayer = (document.GetLayerFlags(entity.GetLayer()) & kVisibleLayer) != 0;
        entry.color = entity.GetColor();
        auto* shaded = dynamic_cast<CShadeEntity*>(&entity);
        entry.record = ShadeMaterialOf(shaded ? shaded->GetTextureCode() : 0);
        if (auto* grid = dynamic_cast<C3DGridEntity*>(&entity); grid && type == kGridType)
            AddGrid(*grid, view, eye, entry);
        else if (shaded && type == kFaceType)
            entry.face = FacePolygon(*shaded, view, eye);
        scene.walk.push_back(std::move(entry));
        // Anything but a shaded entity ends the render: no need to read on.
        if (!shaded)
            return;
    }
    // A shaded entity can be a group as well, so its members follow its own entry, in the order of
    // the id list. Ids the document does not resolve are skipped.
    if (auto* group = dynamic_cast<CGroup*>(&entity))
        for (int id : group->GetMemberIDs())
            if (CEntity* member = document.GetEntity(id); member && member != &entity)
                Walk(*member, document, view, eye, scene, seen);
}

template <class T> void Mix(std::uint64_t& h, const T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
}

void MixPoints(std::uint64_t& h, const std::vector<CPoint3D>& points)
{
    // The count goes in first so that rows of 2 and 3 points differ from rows of 3 and 2 holding
    // the same coordinates.
    Mix(h, points.size());
    for (const CPoint3D& p : points) {
        Mix(h, p.x);
        Mix(h, p.y);
        Mix(h, p.z);
    }
}

void MixPolygon(std::uint64_t& h, const ShadePolygon& polygon)
{
    MixPoints(h, polygon.points);
    Mix(h, polygon.record.bytes);
    Mix(h, polygon.fillKind);
    // Only the sign counts here: facing may go from 0.8 to 0.7 without effect, but not from 0.1 to
    // -0.1.
    Mix(h, polygon.facing > 0);
}

} // namespace

ShadeMaterial ShadeMaterialOf(int number)
{
    MaterialRecord record;
    if (!GetMaterialRecord(number, record))
        return DefaultShadeMaterial();
    ShadeMaterial material;
    material.bytes = record.bytes;
    return material;
}

bool BuildShadeScene(CShadeEntity& object, CViewPort* view, ShadeScene& scene)
{
    // A fresh scene keeps the entries of an earlier build out of the walk, and a false return
    // leaves an empty one.
    scene = ShadeScene {};
    CKrdDoc* document = object.GetDocument();
    if (!document || !view)
        return false;
    CRect rect;
    object.GetScreenRect(&rect, view, 0);
    scene.left = rect.left;
    scene.top = rect.top;
    scene.right = rect.right;
    scene.bottom = rect.bottom;
    scene.lightPreset = object.GetLightPosition();
    scene.lightIntensity = object.GetLightIntensity();
    CPoint3D eye(0, 0, 1);
    object.RotateViewVector(eye);
    std::set<const CEntity*> seen;
    Walk(object, *document, view, eye, scene, seen);
    scene.drawingUnit = document->GetDrawingUnit();
    scene.textureMaterial = ShadeMaterialOf(kTextureMaterial);
    scene.texture = LoadShadeTexture(object);
    return true;
}

std::shared_ptr<const TextureImage> LoadShadeTexture(const CShadeEntity& object)
{
    auto image = std::make_shared<TextureImage>();
    const CString& name = object.GetTextureFile();
    if (!name.IsEmpty()) {
        const CString path = FindTextureFile(name, GetAppContext().texture3DFolder);
        // A texture file that is named but not found ends the search; the built-in texture is
        // tried only when the name is empty.
        if (path.IsEmpty())
            return nullptr;
        // Every paint reads the scene: a picture is read again only when
        // its file changed. User-interface thread only.
        struct Kept {
            QDateTime modified;
            qint64 size = -1;
            std::shared_ptr<const TextureImage> image;
        };
        static std::map<QString, Kept> kept;
        const QFileInfo info(ToQString(path));
        Kept& k = kept[info.absoluteFilePath()];
        if (k.image && k.modified == info.lastModified() && k.size == info.size())
            return k.image;
        // The old entry is cleared before reading, so a failed load leaves no outdated picture and
        // the next call tries again. Scenes still rendering with the old picture hold their own
        // share of it.
        k = Kept {};
        if (!LoadTextureFile(path, *image))
            return nullptr;
        k.modified = info.lastModified();
        k.size = info.size();
        k.image = image;
        return image;
    }
    TextureInfo info;
    if (object.GetEffectType() != 0 && GetTextureInfo(object.GetEffectType(), &info)) {
        // The built-in textures are bitmap resources of their ids.
        const QImage picture(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(info.bitmapId));
        const std::vector<BYTE> dib
            = picture.isNull() ? std::vector<BYTE> {} : PackedDibFromImage(picture, 24);
        if (!dib.empty() && TextureFromPackedDib(dib.data(), dib.size(), *image))
            return image;
    }
    return nullptr;
}

std::uint64_t SceneDigest(const ShadeScene& scene)
{
    std::uint64_t h = 0xCBF29CE484222325ull;
    Mix(h, scene.left);
    Mix(h, scene.top);
    Mix(h, scene.right);
    Mix(h, scene.bottom);
    Mix(h, scene.lightPreset);
    Mix(h, scene.lightIntensity);
    Mix(h, scene.palette);
    Mix(h, scene.drawingUnit);
    Mix(h, scene.textureMaterial.bytes);
    // The texture goes in by content rather than by pointer, so the same picture loaded a second
    // time gives the same digest.
    if (scene.texture) {
        Mix(h, scene.texture->width);
        Mix(h, scene.texture->height);
        Mix(h, scene.texture->bitsPerPixel);
        for (BYTE b : scene.texture->bits)
            Mix(h, b);
        for (const auto& c : scene.texture->colors)
            Mix(h, c);
    }
    for (const ShadeWalkEntry& e : scene.walk) {
        Mix(h, e.typeCode);
        Mix(h, e.fillKind);
        Mix(h, e.visibleLayer);
        Mix(h, e.color);
        Mix(h, e.record.bytes);
        MixPolygon(h, e.face);
        for (const std::vector<CPoint3D>& row : e.rows)
            MixPoints(h, row);
        for (const ShadePolygon& cell : e.cells)
            MixPolygon(h, cell);
        for (const ShadePolygon& face : e.faces)
            MixPolygon(h, face);
    }
    return h;
}
