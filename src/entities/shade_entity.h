// CShadeEntity: shaded 3-D geometry. As a face (type 31) it holds the
// points of one planar polygon and its normal; as the base of the 3-D grid
// it caches the grid's shaded picture. In shaded mode (fill kind 1) the
// depth-buffer renderer draws it into a 24-bit image that the entity keeps
// and blits again while its size still fits; otherwise it draws its outline.
#pragma once

#include "document/shaded_object.h"
#include "entities/group.h"
#include "platform/types.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

class CShadeEntity;

// What the shading renderer does for a shaded entity. Its library installs
// it; until then (or with a routine left null) a shaded entity in shaded
// mode draws nothing and leaves the document's depth buffer invalid.
struct ShadeRenderer {
    // Temporary renderers are running for the document: cached images are
    // not to be trusted.
    int (*isRendering)(CKrdDoc& document);
    // Makes the view's background depth buffer of all shaded objects
    // ready; 1 when it is.
    int (*prepareDepthBuffer)(CKrdDoc& document, CViewPort* view);
    // Renders entity `id` into the view through its image cache
    // (AllocImageBuffer, LockImageBits), or within the device context's
    // clip region when `clipped` (printing). The routine hands the running
    // command to the renderer and back. 1 when it drew.
    int (*renderEntity)(
        CDC* dc, CViewPort* view, CKrdDoc& document, int id, int erase, int clipped);
    // Frees the background depth buffer of every view of the document.
    void (*releaseDepthBuffers)(CKrdDoc& document);
};
// While one of these lives, a shaded entity without a picture of its size
// is rendered before its draw returns: for pictures of the drawing made off
// the screen (Copy Image), which no later paint completes.
class ShadeRenderNow {
public:
    ShadeRenderNow();
    ~ShadeRenderNow();
    ShadeRenderNow(const ShadeRenderNow&) = delete;
    ShadeRenderNow& operator=(const ShadeRenderNow&) = delete;
    static bool Active();
};
// Returns the renderer installed before; null uninstalls.
const ShadeRenderer* SetShadeRenderer(const ShadeRenderer* renderer);
const ShadeRenderer* GetShadeRenderer();

// The type code of a shaded face.
inline constexpr BYTE kShadedFaceType = 31;
// The fill kind of a face the renderer cuts away.
inline constexpr BYTE kCutOutFaceFillKind = 99;
// Texture codes are a built-in texture number plus this.
inline constexpr int kTextureCodeBase = 1000;
// The size of the bitmap header in front of the image block's pixels.
inline constexpr std::size_t kImageHeaderBytes = 40;
// The largest image block kept: the picture made from it is a QImage, which
// holds no more than this either.
inline constexpr std::uint64_t kMaxImageBlockBytes = 0x7FFFFFFF;

// The image block of a w x h device rectangle: the header and twice the
// pixels of a 24-bit image with rows padded to 4 bytes; 0 when it would be
// larger than kMaxImageBlockBytes.
std::uint64_t ImageBlockBytes(int width, int height);

class CShadeEntity : public CGroup, public ShadedObject {
    DECLARE_SERIAL(CShadeEntity)

public:
    // The texture code is the document's current texture setting.
    explicit CShadeEntity(CKrdDoc* document = nullptr);
    ~CShadeEntity() override;

    // The material field: a material index below 1000, else 1000 plus a
    // built-in texture number.
    WORD GetTextureCode() const override { return m_textureCode; }
    void SetTextureCodeValue(WORD code) { m_textureCode = code; }
    // Code = number + 1000, and the texture file name is emptied.
    void SetTextureCode(int number);
    void SetTextureFile(const char* name) { m_textureFile = name ? name : ""; }
    const CString& GetTextureFile() const { return m_textureFile; }
    int GetShadeReserved() const { return m_shadeReserved; }
    int GetLightPosition() const { return m_lightPosition; }
    void SetLightPosition(int position) { m_lightPosition = position; }
    float GetLightIntensity() const { return m_lightIntensity; }
    void SetLightIntensity(float intensity) { m_lightIntensity = intensity; }
    const CPoint3D& GetFaceNormal() const { return m_faceNormal; }
    void SetFaceNormal(double x, double y, double z) { m_faceNormal = CPoint3D(x, y, z); }

    // The material commands' view of it.
    void SetEffectType(int number) override { SetTextureCode(number); }
    void SetTextureName(const char* name) override { SetTextureFile(name); }

    // The image cache.
    BOOL HasShadeBitmap() const { return m_imageBlock != nullptr; }
    const CRect& GetImageRect() const { return m_imageRect; }
    std::size_t GetImageBlockSize() const { return m_imageBlockSize; }
    // Keeps the block when its size fits the rectangle (only the rectangle
    // moves), else makes a zero-filled one with a 24-bit header for it.
    // 0, with a beep and the message on the prompt line (never a box: this
    // runs inside a paint), when the block would be too large or cannot be
    // had; the cache is empty then.
    int AllocImageBuffer(const CRect& rect);
    // The header of the block, and the pixels just behind it; null without
    // a block.
    BYTE* GetImageBlock() { return m_imageBlock.get(); }
    BYTE* LockImageBits();
    void FreeShadeBitmap() override;
    void OffsetImageRect(int dx, int dy) { m_imageRect.OffsetRect(dx, dy); }
    BOOL HasImageOfSize(int width, int height) const;
    // Draws the block (or its picture, when one was made) over the entity's
    // screen rectangle, white transparent on the screen, opaque when
    // printing. 1 when it drew.
    int DrawCachedImage(CDC* dc, CViewPort* view);
    // The picture of the block for the image commands, kept until the next
    // free; 8 bits a pixel when the display has no more. Null without a
    // block.
    QImage* CreateImagePicture(int displayBitsPerPixel = 24);
    // That picture, null when none was made since the last free. While it
    // is there the cached image is drawn from it (the picture commands
    // change it in place).
    QImage* GetImagePicture() const { return m_picture.get(); }
    // A cut-out face ORs its device outline into the region; 1 when the
    // region has a handle. Any other entity adds nothing and answers 0.
    int AddCutoutToRegion(CDC* dc, CRgn* region, CViewPort* view);
    void ToggleWireframe();
    void TiltUp();
    void TiltDown();
    void TiltLeft();
    void TiltRight();

    using CGroup::CopyTo;
    // The copy's image cache stays empty.
    void CopyTo(CShadeEntity* target, int full);

    // Virtual operations.
    void Serialize(CArchive& ar) override;
    void CopyAttributesFrom(CEntity* source) override;
    void SetLineStyle(signed char, const LineStyleRecord*, int, int, int) override { }
    int IsClosed() override { return 1; }
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    void DrawOutline(CDC* dc, CViewPort* view, int erase) override;
    void DrawReferencePoints(CDC*, CViewPort*, int) override { }
    void Move(const CPoint3D& offset, int noOwnerUpdate) override;
    void MoveAndRedraw(const CPoint3D& offset, int noOwnerUpdate) override;
    void SetShadeMode(short mode, COLORREF color) override;
    void TransformPoints(const CMatrix4& matrix, BYTE recalcArgument, BYTE recalculate) override;
    int Duplicate(int ownerID) override;
    void GetText(int* length, char* buffer) override;

private:
    void DrawShaded(CDC* dc, CViewPort* view, int erase);
    void Tilt(int axis, double step);

    WORD m_textureCode = 0;
    int m_shadeReserved = 0;
    CRect m_imageRect;
    std::unique_ptr<BYTE[]> m_imageBlock;
    std::size_t m_imageBlockSize = 0;
    std::unique_ptr<QImage> m_picture;
    int m_lightPosition = 4;
    float m_lightIntensity = 1.0f;
    CPoint3D m_faceNormal;
    CString m_textureFile;
};
