// The texture chunks of the game data: the texture-page entries (TPAG),
// read in place by sprites, backgrounds and fonts, and the texture pages
// themselves (TXTR), each made into a slot of the renderer's texture table.
// Loading the pages writes each entry's page index over with the texture
// id of its page.
#pragma once

#include "Files/GameData/GameData_Container.h"

#include <cstdint>
#include <vector>

/// Size of one texture-page entry in the data (eleven 16-bit fields).
constexpr uint32_t TEXTURE_PAGE_ENTRY_SIZE = 22;
/// Where an entry's page index (then its texture id) stands.
constexpr uint32_t TEXTURE_PAGE_ENTRY_PAGE = 20;

/// Makes a texture-table slot from a page's image (null for a page without
/// one; `length` bytes of it lie inside the data) and answers its id, or
/// -1. `flag` is bit 0 of the page's flags.
using TexturePageLoader = int32_t (*)(const uint8_t* image, uint32_t length, bool flag);

/// Installs the renderer's loader of texture pages (null removes it).
/// Without one the pages are passed over: no slot is made and no entry is
/// patched.
void Texture_SetPageLoader(TexturePageLoader loader);

/// The TPAG reader: remembers the entry table (count and offsets) for
/// LoadTexturePages. False when the table or an entry lies outside the data.
[[nodiscard]] bool Texture_ReadPageEntries(const GameDataView& data, uint32_t offset, uint32_t length);

/// Starts decoding the texture pages' images on a worker (see
/// GR_D3D_DecodeAhead), for the load to take: called between reading the
/// header and loading the data, so that they decode while the window and
/// the device open. Reports nothing; the load reports what is wrong.
void Texture_DecodePagesAhead(const GameDataView& data);

/// The TXTR reader: makes a texture slot per page and patches the entries.
/// Each image is handed over with its own length: the distance to the next
/// image's start, or to the end of the chunk. An entry whose page index is
/// not a page logs "what!!!!\n" and is left alone. False when a page or its
/// image lies outside the chunk.
[[nodiscard]] bool LoadTexturePages(const GameDataView& data, uint32_t offset, uint32_t length);

/// The texture ids made by the last LoadTexturePages, by page.
const std::vector<int32_t>& Texture_PageIds();

/// Number of texture-page entries, and the offset of entry `index` in the
/// game data (0 when the index is outside the table or the slot is empty).
uint32_t Texture_EntryCount();
uint32_t Texture_EntryOffset(uint32_t index);

/// Forgets the entry table and the page ids.
void Texture_Unload();
