// Names and bitmap resource ids of the built-in textures.
#include "geometry/texture_info.h"

#include <string>

namespace {

// Runs of consecutive resource ids: textures first..last use firstId onward.
struct TextureRun {
    int first, last;
    UINT firstId;
};

constexpr TextureRun kTextureRuns[] = {
    { 1, 4, 4278 },
    { 5, 6, 144 },
    { 7, 7, 5365 },
    { 8, 15, 147 },
    { 16, 16, 5362 },
    { 17, 28, 155 },
    { 29, 30, 5363 },
    { 31, 50, 169 },
};

} // namespace

int GetTextureInfo(int number, TextureInfo* info)
{
    for (const TextureRun& run : kTextureRuns) {
        if (number >= run.first && number <= run.last) {
            info->name = CString("Texture" + std::to_string(number));
            info->bitmapId = run.firstId + UINT(number - run.first);
            return 1;
        }
    }
    return 0;
}
