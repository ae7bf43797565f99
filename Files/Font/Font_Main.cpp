// The font table and its chunk reader.
#include "Files/Font/Font_Main.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Utf8.h"
#include "Files/Font/Font_Class.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Sprite/Sprite_Services.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the game's fonts in one process-wide table of slots, where a font's id is its index.
// Font_Init empties the table, Font_Load fills it from the game data, and the add, replace and
// delete calls change it at run time. Each new font is built as a complete object first and then
// moved into a slot, which owns it from then on. Lookups by id go through SlotAt, so an id outside
// the table gives a null slot rather than a bad index. Font_Init has to come before fonts are
// loaded or added, because it clears every slot.
constexpr const char* UNDEFINED_NAME = "<undefined>";
// 256 entries of two bytes each, the size of charMap in the file.
constexpr uint32_t CHAR_MAP_BYTES = 512;
constexpr uint16_t UNMAPPED_CHARACTER = '?';

struct FontSlot
{
    std::unique_ptr<CFontKV> font; // null for an empty slot
    std::string name;
};

struct FontTableRecord
{
    std::vector<FontSlot> slots;
    std::array<uint16_t, 256> charMap{};
    bool hasCharMap = false;
    FT_Library library = nullptr;
};

// Lives for the whole process: never destroyed, so no exit-time destructor
// frees a texture into a texture table that is already gone.
FontTableRecord& Table()
{
    static auto* table = new FontTableRecord();
    return *table;
}

// The pointer goes stale when the slot vector grows or is cleared, so use it before any append.
// The sign test comes first because a negative id cast to size_t would become a huge index.
FontSlot* SlotAt(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= Table().slots.size())
        return nullptr;
    return &Table().slots[static_cast<size_t>(id)];
}

int32_t Append(std::unique_ptr<CFontKV> font)
{
    // The id is taken before the push, so it equals the new slot's index: with five slots in the
    // table the new font gets id 5 and the name "__newfont5".
    const auto id = static_cast<int32_t>(Table().slots.size());
    Table().slots.push_back({std::move(font), "__newfont" + std::to_string(id)});
    return id;
}

// One character per frame of the sprite, each from `character(i)`, as
// UTF-8.
template <typename Character> std::string FrameCharacters(int32_t sprite, Character character)
{
    std::string text;
    const int32_t frames = Sprite_GetFrameCount(sprite);
    for (int32_t i = 0; i < frames; ++i) {
        // Room for the longest UTF-8 sequence, four bytes. The encoder moves the cursor forward,
        // so the distance from the start of the buffer is the length to append.
        char bytes[4] = {};
        char* cursor = bytes;
        Utf8_Encode(&cursor, character(i));
        text.append(bytes, static_cast<size_t>(cursor - bytes));
    }
    return text;
}

// Hands back a font object whatever the file held, which is why Font_Add has an id to return even
// for an unusable file.
std::unique_ptr<CFontKV> FromFile(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last)
{
    auto font = std::make_unique<CFontKV>();
    font->LoadFromFile(file, size, bold, italic, first, last);
    return font;
}

std::unique_ptr<CFontKV> FromSprite(int32_t sprite, const std::string& characters, bool proportional,
                                    int32_t separation)
{
    auto font = std::make_unique<CFontKV>();
    font->CreateFromSprite(sprite, characters.c_str(), proportional, separation);
    return font;
}

// Takes ownership of the new font: moving it in destroys the slot's old font, and for a bad id the
// new one is destroyed on return. The slot's name is not touched.
bool Replace(int32_t id, std::unique_ptr<CFontKV> font)
{
    FontSlot* slot = SlotAt(id);
    if (slot == nullptr)
        return false;
    slot->font = std::move(font);
    return true;
}

} // namespace

//----------------------------------------------------------------------------
// Start-up and shutdown

void Font_Init()
{
    FontTableRecord& table = Table();
    // The library outlives a table reset, so a second call starts it only if the earlier attempt
    // failed.
    if (table.library == nullptr) {
        const FT_Error error = FT_Init_FreeType(&table.library);
        if (error != 0) {
            DebugConsole->Output("Error while initialising FreeType %d\n", error);
            table.library = nullptr;
        }
    }
    Code_Constant_SetAssetFind(ASSET_FONT, Font_Find);
    table.slots.clear();
    table.slots.shrink_to_fit();
}

bool Font_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    FontTableRecord& table = Table();
    table.slots.clear();
    GameDataReader body(data, offset, length);
    const uint32_t count = body.List(0);
    // Checked before the count is used to size the vector below.
    if (body.Failed())
        return GameData_Fail("the font table does not fit its chunk");
    // Fonts collect in a local vector and reach the table once every entry has loaded. An early
    // return destroys those already built and leaves the table empty.
    std::vector<FontSlot> loaded(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the four-byte count, so slot 2 has its offset at byte 12 of the
        // chunk. The offset itself is applied to the whole data view, not to the chunk.
        const uint32_t entry = body.U32(4 + 4 * static_cast<size_t>(i));
        if (entry == 0)
            continue;
        GameDataReader head = GameDataReader::Record(data, entry);
        const char* name = head.String(FONT_ENTRY_NAME);
        auto font = std::make_unique<CFontKV>();
        if (head.Failed() || !font->LoadFromChunk(data, entry))
            return GameData_Fail("font %u lies outside the data", i);
        loaded[i] = {std::move(font), name != nullptr ? name : ""};
    }
    // The map counts as present when the chunk has room for the count, the offsets and 512 more
    // bytes: with three fonts, at least 4 + 12 + 512 = 528.
    table.hasCharMap = length >= CHAR_MAP_BYTES + 4 + 4 * static_cast<size_t>(count);
    if (table.hasCharMap) {
        GameDataReader map(data, offset + length - CHAR_MAP_BYTES, CHAR_MAP_BYTES);
        // Entries are read as signed 16-bit values; the cast restores codes above 32767, so -1
        // becomes 65535.
        for (size_t i = 0; i < table.charMap.size(); ++i)
            table.charMap[i] = static_cast<uint16_t>(map.I16(2 * i));
        table.hasCharMap = !map.Failed();
    }
    table.slots = std::move(loaded);
    return true;
}

void Font_InitTextures()
{
    for (FontSlot& slot : Table().slots)
        if (slot.font != nullptr)
            slot.font->InitTexture();
}

void Font_FreeTextures()
{
    for (FontSlot& slot : Table().slots)
        if (slot.font != nullptr)
            slot.font->FreeTexture();
}

void Font_Shutdown()
{
    // Textures go first, while the fonts still exist; Font_Init then destroys the fonts.
    Font_FreeTextures();
    Font_Init();
    // Font_Init leaves the map alone, so it is switched off here and Font_MapCharacter answers '?'
    // from now on.
    Table().hasCharMap = false;
}

FT_LibraryRec_* Font_FreeTypeLibrary()
{
    return Table().library;
}

//----------------------------------------------------------------------------
// Queries

int32_t Font_Count()
{
    return static_cast<int32_t>(Table().slots.size());
}

bool Font_Exists(int32_t id)
{
    return Font_Get(id) != nullptr;
}

// The table keeps ownership. The font stays at its address when slots are added, but the pointer
// dies with a replace, delete, load or init.
CFontKV* Font_Get(int32_t id)
{
    FontSlot* slot = SlotAt(id);
    return slot != nullptr ? slot->font.get() : nullptr;
}

// The text belongs to the slot, so adding a font may move it; don't hold on to the pointer.
const char* Font_GetName(int32_t id)
{
    FontSlot* slot = SlotAt(id);
    return slot != nullptr && slot->font != nullptr ? slot->name.c_str() : UNDEFINED_NAME;
}

int32_t Font_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    const std::vector<FontSlot>& slots = Table().slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].font != nullptr && slots[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

uint16_t Font_MapCharacter(int32_t index)
{
    // NOTE: the map has 256 entries and exists only with a FONT chunk;
    // every other index gives '?'.
    const FontTableRecord& table = Table();
    if (!table.hasCharMap || index < 0 || index >= static_cast<int32_t>(table.charMap.size()))
        return UNMAPPED_CHARACTER;
    return table.charMap[static_cast<size_t>(index)];
}

//----------------------------------------------------------------------------
// Adding, replacing and deleting

int32_t Font_Add(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last)
{
    return Append(FromFile(file, size, bold, italic, first, last));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    // Indexes that run past the map become '?': with first 250, frame 5 uses entry 255 and frame 6
    // gets '?'.
    const std::string characters =
        FrameCharacters(sprite, [first](int32_t i) { return static_cast<int32_t>(Font_MapCharacter(first + i)); });
    return Append(FromSprite(sprite, characters, proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    // A null text is turned into an empty one because a std::string can't be built from null.
    return Append(FromSprite(sprite, characters != nullptr ? characters : "", proportional, separation));
}

bool Font_Replace(int32_t id, const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last)
{
    // The id is tested first so that no file is loaded for a slot that does not exist.
    return SlotAt(id) != nullptr && Replace(id, FromFile(file, size, bold, italic, first, last));
}

bool Font_ReplaceSprite(int32_t id, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    if (SlotAt(id) == nullptr)
        return false;
    // The sum is the character itself, with no map lookup: with first 65, frame 2 gets 67, 'C'.
    const std::string characters = FrameCharacters(sprite, [first](int32_t i) { return first + i; });
    return Replace(id, FromSprite(sprite, characters, proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t id, int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    return SlotAt(id) != nullptr &&
           Replace(id, FromSprite(sprite, characters != nullptr ? characters : "", proportional, separation));
}

bool Font_Delete(int32_t id)
{
    FontSlot* slot = SlotAt(id);
    if (slot == nullptr || slot->font == nullptr)
        return false;
    // The slot itself stays, so later ids don't shift and Font_Count is unchanged. A second delete
    // of the same id returns false.
    slot->font.reset();
    slot->name.clear();
    return true;
}
