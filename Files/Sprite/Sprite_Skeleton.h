// Skeleton sprites: a sprite drawn by skeletal animation instead of frames.
// The sprite keeps the atlas (pages and regions), a JSON reader made on it
// and the skeleton data read with it; each instance poses its own skeleton
// from that data.
//
// From the game data the skeleton comes from a SPRT record's block: the
// JSON and atlas texts (scrambled) and one PNG page. From files it comes
// from "name.json" with "name.atlas" beside it and the atlas's page images;
// every file is read from the save area when it is there, else from the
// game's folder.
#pragma once

#include "Files/Animation/Animation_Atlas.h"
#include "Files/Animation/Animation_Json.h"

#include <cstdint>
#include <memory>
#include <string>

class CDS_List;
class CSkeleton;
class CSkeletonBounds;
struct Slot;

class CSkeletonSprite
{
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite() { Free(); }
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    /// Builds the skeleton from a SPRT block's data: `jsonLength` bytes of
    /// scrambled JSON, `atlasLength` bytes of scrambled atlas text and
    /// `textureLength` bytes of PNG, the page taking the recorded size. The
    /// texts are unscrambled into copies; `data` is never changed. Whether
    /// it worked is IsValid's answer.
    void LoadFromChunk(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t textureLength,
                       int32_t pageWidth, int32_t pageHeight);
    /// Builds the skeleton from a ".json" file name: its folder (up to the
    /// last '/' or '\') and name (up to the last '.') give LoadFiles.
    void LoadFromFile(const char* path);
    /// Reads folder + name + ".atlas", then folder + name + ".json" on it.
    /// False (logging why) when either cannot be read.
    bool LoadFiles(const std::string& name, const std::string& folder);

    /// True when the reader, the skeleton data and the atlas all exist.
    bool IsValid() const { return json != nullptr && data != nullptr && atlas != nullptr; }
    /// Disposes of the skeleton data, the reader and the atlas.
    void Free();

    /// Appends every animation name, or skin name, as a string, in the
    /// data's order. Nothing for a null list or an invalid sprite.
    void ListAnimations(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    /// Appends, per slot, the id (a real) of a new map holding "name",
    /// "bone" and "attachment" (the setup attachment, or "(none)").
    void ListSlots(CDS_List* list) const;

    /// Draws the bounds' box and every polygon's edges as lines in the
    /// current draw colour and alpha.
    static void DrawBoundingBoxes(const CSkeletonBounds& bounds);

    // Drawing (angles in degrees, colours script colours, alpha 0..1).
    /// Sprite drawing: the drawn instance's own skeleton when an instance
    /// is being drawn and has one, else a temporary pose (DrawPosed).
    void Draw(int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
              float alpha) const;
    /// A temporary skeleton with the animation (the first one when null)
    /// and skin (the default one when null), posed at `frame` frames from
    /// the animation's start.
    void DrawPosed(const char* animation, const char* skin, int32_t frame, float x, float y, float xScale, float yScale,
                   float angle, uint32_t colour, float alpha) const;
    /// DrawPosed at `time` seconds into the animation.
    void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xScale, float yScale,
                    float angle, uint32_t colour, float alpha) const;
    /// The bounding polygons of a temporary pose, as lines.
    void DrawCollision(const char* animation, int32_t frame, float x, float y, float xScale, float yScale,
                       float angle) const;
    /// The triangles of every attachment in draw order, coloured by the
    /// slot, the skeleton and the draw colour.
    static void DrawAttachments(const CSkeleton& skeleton, uint32_t colour, float alpha);

    std::unique_ptr<CSkeletonJson> json;
    std::unique_ptr<SkeletonData> data;
    std::unique_ptr<CAtlas> atlas;
};

/// One attachment's triangles: a region's two, or a mesh's (skinned or
/// not) triangle list, with the vertex colour 0xAARRGGBB.
void SkeletonDraw_Region(const CSkeleton& skeleton, const Slot& slot, uint32_t colour);
void SkeletonDraw_Mesh(const CSkeleton& skeleton, const Slot& slot, uint32_t colour);
void SkeletonDraw_SkinnedMesh(const CSkeleton& skeleton, const Slot& slot, uint32_t colour);

/// The engine's page-texture hooks: `create` makes the page's texture from
/// the embedded PNG while a sprite is built from the game data, else from
/// the page file (save area first, then the game's folder); a page whose
/// image cannot be read or decoded keeps no texture. `dispose` does nothing:
/// page textures stay until the run ends.
void SkeletonAtlas_CreateTexture(AtlasPage& page, const char* path);
void SkeletonAtlas_DisposeTexture(AtlasPage& page);
