// The font table: every font of the running game by id (its index here),
// with its name. The game data's fonts come from the FONT chunk; scripts
// add more at run time from a sprite or from a font file (FreeType). Slots
// are only appended: a deleted font leaves an empty slot whose id no
// addition reuses. The FONT chunk also carries FontCharMap, the characters
// font_add_sprite gives to a sprite's frames. Main thread only.
#pragma once

#include <cstdint>

class CFontKV;
class GameDataView;
struct FT_LibraryRec_;

//----------------------------------------------------------------------------
// Start-up and shutdown

/// Starts the FreeType library (once; a failure is logged and leaves
/// FreeType fonts without glyphs), deletes every font and name and empties
/// the table. Before the game data's chunks are read; also makes font
/// names count as constants.
void Font_Init();
/// The FONT chunk reader: a count of entry offsets (0: an empty slot), the
/// entries, and FontCharMap in the last 512 bytes. False, with the table
/// left empty, when an entry does not lie inside the data.
[[nodiscard]] bool Font_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Every font's texture from its alpha map (graphics start).
void Font_InitTextures();
/// Every font's own texture freed.
void Font_FreeTextures();
/// Font_FreeTextures, then Font_Init (engine shutdown).
void Font_Shutdown();
/// The FreeType library (null when it could not start).
FT_LibraryRec_* Font_FreeTypeLibrary();

//----------------------------------------------------------------------------
// Queries

/// Number of slots.
int32_t Font_Count();
/// True for an id inside the table whose slot holds a font.
bool Font_Exists(int32_t id);
/// The font of a slot; null for an empty slot or an id outside the table.
CFontKV* Font_Get(int32_t id);
/// The name, or "<undefined>" when the font does not exist.
const char* Font_GetName(int32_t id);
/// The lowest id holding a font with exactly this name (case counts); -1
/// when none.
int32_t Font_Find(const char* name);
/// The character FontCharMap gives to map index i: '?' outside 0..255 and
/// when the game data had no FONT chunk.
uint16_t Font_MapCharacter(int32_t index);

//----------------------------------------------------------------------------
// Adding, replacing and deleting (each new slot is named "__newfont<id>")

/// A FreeType font from a font file (save folder first, then the game's
/// folder); its id. A file that cannot be used still gives an id: a font
/// without glyphs.
int32_t Font_Add(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
/// A font of a sprite's frames: frame i gets the character FontCharMap
/// gives to first + i.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
/// A font of a sprite's frames: frame i gets the i-th character of the
/// UTF-8 text.
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
/// A new font as by the matching add takes the slot (its name stays; an
/// old font is deleted). False for an id outside the table.
bool Font_Replace(int32_t id, const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
/// As Font_AddSprite, but frame i gets the character first + i itself.
bool Font_ReplaceSprite(int32_t id, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t id, int32_t sprite, const char* characters, bool proportional, int32_t separation);
/// Deletes the font and its name, leaving the slot empty. False unless the
/// font exists.
bool Font_Delete(int32_t id);
