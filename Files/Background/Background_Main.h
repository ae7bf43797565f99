// The background table: every background of the game by index, with its
// name. A background's index is the number scripts and rooms hold. The
// game data's backgrounds come from the BGND chunk; scripts add more at run
// time from files, web addresses, the screen, surfaces, colours and
// gradients. Slots are only appended: a deleted background leaves an empty
// slot whose index no addition reuses (an assignment may fill it again).
// Main thread only.
//
// Background_Exists, Background_GetWidth and Background_GetHeight are the
// queries of Background_Services.h.
#pragma once

#include "Files/Background/Background_Services.h"

#include <cstdint>

class CBackground;
class GameDataView;

/// Flags of a web load's request record.
constexpr uint32_t BACKGROUND_REQUEST_TRANSPARENT = 1u << 0;
constexpr uint32_t BACKGROUND_REQUEST_SMOOTH = 1u << 1;
constexpr uint32_t BACKGROUND_REQUEST_PRELOAD = 1u << 2;

/// What a web load remembers until its data arrives.
struct BackgroundRequest
{
    int32_t index = -1;
    uint32_t flags = 0; // BACKGROUND_REQUEST_*
};

// No web loads: nothing is fetched, and the background added for the
// address stays empty (as when the HTTP layer cannot be opened).
void NullBackgroundWeb_Start(const char* address, const BackgroundRequest& request);

/// The web loads that background_add and background_replace start for a
/// web address (Files/IO/IO_ImageLoads.h): the background at the request's
/// index gets the image when it arrives, with an Image Loaded event.
struct BackgroundWebLoadsRecord
{
    void (*start)(const char* address, const BackgroundRequest& request) = NullBackgroundWeb_Start;
};
extern BackgroundWebLoadsRecord BackgroundWebLoads;

//----------------------------------------------------------------------------
// Start-up and shutdown

/// Deletes every background and name; count 0. Before the game data's
/// chunks are read; also makes background names count as constants.
void Background_Clear();
/// The BGND chunk reader: a count of record offsets, a slot per offset (an
/// empty slot for 0). False, with the table left empty, when a record, its
/// name or its page entry does not lie inside the data.
[[nodiscard]] bool Background_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Makes every background's texture (graphics start).
void Background_InitTextures();
/// Frees every name and texture and deletes every background; count 0
/// (the runner stops, before the texture table goes).
void Background_Shutdown();

//----------------------------------------------------------------------------
// Queries

/// Number of slots.
int32_t Background_Count();
/// The background of a slot; null for an empty slot or an index outside
/// the table.
CBackground* Background_Get(int32_t index);
/// The name, or "<undefined>" when the background does not exist.
const char* Background_GetName(int32_t index);
/// The lowest index holding a background with exactly this name (case
/// counts); -1 when none.
int32_t Background_Find(const char* name);

//----------------------------------------------------------------------------
// Adding, copying and deleting

/// Appends a slot named "__newbackground<index>" holding a new empty
/// background; its index.
int32_t Background_AddEmpty();
/// A new background from a file (save area first, then the game's folder)
/// or a web address ("http://" or "https://"). A web address answers the
/// new, empty background's index at once; its image arrives later with the
/// Image Loaded event. A file that is in neither place or cannot be decoded
/// adds nothing: -1. The image keeps its alpha unless `transparent`.
int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload);
/// Loads a file or a web address into an existing slot (an empty slot gets
/// a new background first). True when a file was loaded; false for a web
/// address (its load goes on) and on failure, which leaves the background
/// as it was.
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
/// Deletes the background and its name, leaving the slot empty. False when
/// the background does not exist.
bool Background_Delete(int32_t index);
/// Appends a copy of a background; a copy of a game-data background reads
/// its image back from the page into a bitmap of its own. -1 when the
/// background does not exist.
int32_t Background_Duplicate(int32_t index);
/// Copies the source into the destination slot (an empty slot gets a new
/// background); a game-data source shares its page entry. A background
/// assigned to itself stays as it is. False unless the source exists and
/// the destination lies in the table.
bool Background_Assign(int32_t destination, int32_t source);
