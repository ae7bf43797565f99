// The sprite table: every sprite of the game by index, with its name. A
// sprite's index is the number scripts use for it. The game data's sprites
// come from the SPRT chunk; scripts add, duplicate and create more at run
// time. Slots are only appended: a deleted sprite leaves an empty slot
// whose index no addition reuses (an assignment may fill it again).
//
// This table is the one the world asks (Sprite_Table(), Sprite_Services.h)
// unless a stand-in is installed with Sprite_SetTable. Sprite_Exists,
// Sprite_GetFrameCount and Sprite_GetMaskInfo are the queries of
// Sprite_Services.h.
#pragma once

#include <cstdint>

class CSprite;
class GameDataView;
class ISpriteTable;

/// Flags of a web load's request record.
constexpr uint32_t SPRITE_REQUEST_PRECISE = 1u << 0;
constexpr uint32_t SPRITE_REQUEST_TRANSPARENT = 1u << 1;
constexpr uint32_t SPRITE_REQUEST_SMOOTH = 1u << 2;
constexpr uint32_t SPRITE_REQUEST_PRELOAD = 1u << 3;

/// What a web load remembers until its data arrives.
struct SpriteRequest
{
    int32_t index = -1;
    int32_t frameCount = 1;
    int32_t originX = 0, originY = 0;
    uint32_t flags = 0; // SPRITE_REQUEST_*
};

// No web loads: nothing is fetched, and the sprite added for the address
// stays empty (as when the HTTP layer cannot be opened).
void NullSpriteWeb_Start(const char* address, const SpriteRequest& request);

/// The web loads that sprite_add and sprite_replace start for a web
/// address (Files/IO/IO_ImageLoads.h): the sprite at the request's index
/// gets the image when it arrives, with an Image Loaded event.
struct SpriteWebLoadsRecord
{
    void (*start)(const char* address, const SpriteRequest& request) = NullSpriteWeb_Start;
};
extern SpriteWebLoadsRecord SpriteWebLoads;

/// The sprite module's own table, as the world sees it.
ISpriteTable& Sprite_MainTable();

/// The sprite's size in pixels (sprite_width and sprite_height); false when
/// no sprite has the index.
bool Sprite_Size(int32_t index, int32_t* width, int32_t* height);

/// Deletes every sprite and name; count 0. Before the game data's chunks
/// are read. Also makes sprite names count as constants.
void Sprite_Clear();
/// Installs the sprite lookups of the asset constants (Sprite_Clear does it
/// too).
void Sprite_InstallServices();
/// The SPRT chunk reader: a count of record offsets, a slot per offset (an
/// empty slot for 0). False, with the table left empty, when a record or
/// its name does not lie inside the data.
[[nodiscard]] bool Sprite_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Makes every sprite's textures and local page entries (graphics start).
void Sprite_InitTextures();
/// Frees names, textures and sprites (the runner stops).
void Sprite_Shutdown();
/// Deletes every sprite; count 0.
void Sprite_DeleteAll();
/// The runner's shutdown hook; nothing to do.
void Sprite_ShutdownHook();

/// Number of slots.
int32_t Sprite_Count();
/// The sprite of a slot, null for an empty slot or an index outside the
/// table.
CSprite* Sprite_Get(int32_t index);
/// The name, or "<undefined>" when the sprite does not exist.
const char* Sprite_GetName(int32_t index);
/// The lowest index holding a sprite with exactly this name (case counts);
/// -1 when none.
int32_t Sprite_Find(const char* name);

/// Appends a slot with a new cleared sprite named "__newsprite<index>";
/// its index.
int32_t Sprite_AddEmpty();
/// A new sprite from an image file (save area first, then the game's
/// folder) cut into `frameCount` frames, or from a web address ("http://"
/// or "https://"): that answers the new, empty sprite's index at once, and
/// its frames arrive later with the Image Loaded event. A file that is in
/// neither place or cannot be decoded adds nothing: -1. The image keeps its
/// alpha unless `transparent`. A ".qrs" file (any case) is read as a vector
/// sprite with the origin given; a malformed one adds nothing: -1.
int32_t Sprite_Add(const char* name, int32_t frameCount, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t originX, int32_t originY);
/// Loads a file or a web address into an existing slot (an empty slot gets
/// a new sprite first). True when a file was loaded; false for a web
/// address (its load goes on) and on failure, which leaves the sprite as
/// it was.
bool Sprite_Replace(int32_t index, const char* name, int32_t frameCount, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t originX, int32_t originY);
/// Appends a copy of a sprite (named as above); a copy of game-data frames
/// reads them back into bitmaps of its own and keeps the source's masks.
/// -1 when the sprite does not exist.
int32_t Sprite_Duplicate(int32_t index);
/// Copies the source sprite into the destination slot (an empty slot gets
/// a new sprite); the destination keeps its index and name. A sprite
/// assigned to itself stays as it is. False unless both indexes lie in the
/// table and the source holds a sprite.
bool Sprite_Assign(int32_t destination, int32_t source);
/// Deletes the sprite and its name, leaving the slot empty. False when the
/// sprite does not exist.
bool Sprite_Delete(int32_t index);
