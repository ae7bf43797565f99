// The texture atlas of skeleton animation: pages (one image each) and the
// named regions cut from them.
//
// The atlas text this reader takes (lines end with LF or CR LF; blank lines
// separate pages):
//
//   hero.png               a page: its image's file name
//   size: 64, 32           page header lines ("key: value"); size is read,
//   format: RGBA8888       format, filter, repeat and any other key are
//   filter: Linear,Linear  skipped
//   repeat: none
//   head                   a region of that page: its name
//     rotate: false        region lines, indented: rotate (true, false or
//     xy: 2, 2             90), xy, size, orig (the size before packing
//     size: 16, 16         trimmed it; default: size), offset (of the
//     orig: 20, 20         packed rectangle inside the original, from the
//     offset: 2, 2         bottom-left; default 0, 0); index and any other
//     index: -1            key are skipped
//
// A rotated region lies on the page turned 90 degrees clockwise: its xy and
// size are those of the unrotated image, and it covers size's height across
// and size's width down. The page size used for texture coordinates is the
// one the texture hook leaves on the page (the hook sees the header's);
// regions must lie inside the header's size (or the hook's, without one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The most pages and regions one atlas may hold.
constexpr size_t ATLAS_MAX_PAGES = 256;
constexpr size_t ATLAS_MAX_REGIONS = 65536;

/// One page: its image's file name, its pixel size and the texture-table
/// index the engine's hook stored for it (-1: no texture).
struct AtlasPage
{
    std::string name;
    int32_t width = 0, height = 0;
    int32_t rendererObject = -1;
};

/// One region: where it lies on its page (pixels and texture coordinates),
/// its packed and original sizes and its offset inside the original.
struct AtlasRegion
{
    std::string name;
    int32_t page = 0; // index into the atlas's pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    int32_t offsetX = 0, offsetY = 0;
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

/// The engine's page-texture hooks: `create` runs for every page once its
/// header is read, with the page's path (the folder followed by the page
/// name) and may set the page's size and renderer object; `dispose` runs
/// for every page when the atlas goes. Either may be null.
struct AtlasTextureHooks
{
    void (*create)(AtlasPage& page, const char* path) = nullptr;
    void (*dispose)(AtlasPage& page) = nullptr;
};

class CAtlas
{
public:
    CAtlas() = default;
    /// Runs the dispose hook for every page.
    ~CAtlas();
    CAtlas(const CAtlas&) = delete;
    CAtlas& operator=(const CAtlas&) = delete;

    /// The region of that name (the first one), or null.
    const AtlasRegion* FindRegion(const char* name) const;

    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    AtlasTextureHooks hooks;
};

/// Reads an atlas from `length` bytes of text; page paths are `folder`
/// followed by the page name. Null when the text holds no page, a region
/// lies outside its page or has no size, a page has no size (after the
/// hook), a number cannot be read, or a count passes its limit.
std::unique_ptr<CAtlas> Atlas_Create(const char* text, size_t length, const char* folder,
                                     const AtlasTextureHooks& hooks);
/// Reads the whole file at `path` (as given) and reads it as above, with
/// the path's folder (up to and including its last '/' or '\'); null when
/// the file cannot be read.
std::unique_ptr<CAtlas> Atlas_CreateFromFile(const char* path, const AtlasTextureHooks& hooks);

/// The whole file at `path` (as given), or false when it cannot be read.
bool Animation_ReadFile(const char* path, std::string* contents);
