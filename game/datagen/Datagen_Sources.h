// The game's asset descriptions: the text tables of game/assets read into
// records, checked as they are read (every index once, in order; every name
// known). A bad source stops the builder with the file, the line and what
// is wrong.
#pragma once

#include "game/datagen/Datagen_Assets.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace datagen {

/// A mistake in a source file: "<file>:<line>: <what>".
class SourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Bounding-box modes of the sprite table.
enum : int32_t
{
    BBOX_AUTOMATIC = 0,
    BBOX_FULL = 1,
    BBOX_MANUAL = 2,
};

struct SpriteSource
{
    SpriteSpec spec;
    int32_t bboxMode = BBOX_AUTOMATIC;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // manual box, inclusive
};

/// Event types of the object events, as the game data numbers them.
enum : int32_t
{
    EVENT_CREATE = 0,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
};

struct EventSource
{
    int32_t type = 0;
    int32_t number = 0; // for a collision: the other object's index
    int32_t codeEntry = -1;
};

struct ObjectSource
{
    int32_t index = 0;
    std::string name;
    int32_t parent = -1;
    int32_t sprite = -1;
    bool visible = false, solid = false;
    int32_t depth = 0;
    /// In code-entry order once the sources are read (ReadSources).
    std::vector<EventSource> events;
};

struct InstanceSource
{
    int32_t x = 0, y = 0;
    int32_t object = 0;
};

struct RoomSource
{
    int32_t index = 0;
    std::string name;
    int32_t width = 0, height = 0;
    int32_t colour = 0;
    int32_t viewWidth = 0, viewHeight = 0;
    int32_t creationEntry = -1;
    int32_t background = -1;
    std::string mapFile; // empty: the instances are listed in the table
    std::vector<InstanceSource> instances;
};

struct ScriptSource
{
    int32_t index = 0;
    std::string name;
    int32_t codeEntry = 0;
};

/// Every asset of the game, read from the folder of its sources.
struct Sources
{
    std::vector<SpriteSource> sprites;
    std::vector<BackgroundSpec> backgrounds;
    std::vector<FontSpec> fonts;
    std::vector<SoundSpec> sounds;
    std::vector<ObjectSource> objects;
    std::vector<RoomSource> rooms;
    std::vector<ScriptSource> scripts;
    /// The trace names of the code entries, by entry.
    std::vector<std::string> codeEntries;
};

/// Reads the sprite table alone (the art makers' contact-sheet mode).
std::vector<SpriteSource> ReadSpriteTable(const std::string& path);

/// Reads every table of `folder` (game/assets) and the level maps of its
/// levels/ folder, checks them against each other and numbers the code
/// entries. `fontFolder` holds the fonts' face files. Throws SourceError.
Sources ReadSources(const std::string& folder, const std::string& fontFolder);

/// The code-entry order of a type of event: Create, Alarm, Step,
/// Collision, Mouse, Other, Draw, KeyPress, KeyRelease.
const char* EventTypeName(int32_t type);

} // namespace datagen
