/*
 * Reads the asset tables into a Sources record, resolving names to indexes on the way. ReadTable
 * splits a file into Line records, whose accessors throw a SourceError naming file and line, and
 * CheckIndexes makes each entry's index equal its position, which later lookups rely on. NameTable
 * objects carry the names from one table to the next, so sprites and backgrounds are read before
 * the objects and rooms that refer to them. NumberCodeEntries runs last, because it needs the
 * sorted events and the rooms in place. An error leaves by exception, so no half-read record is
 * returned.
 */
#include "game/datagen/Datagen_Sources.h"

#include "game/datagen/Datagen_Level.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace datagen {

namespace {

// The tables must match these counts exactly. They also depend on each other: 17 game scripts, 300
// events, 12 creation codes and the other 46 - 17 = 29 scripts make the 358 code entries, so a
// change to one of them has to be carried into CODE_ENTRY_COUNT.
constexpr int32_t SPRITE_COUNT = 113;
constexpr int32_t OBJECT_COUNT = 109;
constexpr int32_t ROOM_COUNT = 13;
constexpr int32_t BACKGROUND_COUNT = 3;
constexpr int32_t FONT_COUNT = 17;
constexpr int32_t SOUND_COUNT = 28;
constexpr int32_t SCRIPT_COUNT = 46;
constexpr int32_t GAME_SCRIPT_COUNT = 17;
constexpr int32_t OBJECT_EVENT_COUNT = 300;
constexpr int32_t CREATION_CODE_COUNT = 12;
constexpr int32_t CODE_ENTRY_COUNT = 358;

/// One line of a table: its words, and where it stands for messages.
struct Line
{
    std::string file;
    int32_t number = 0;
    std::vector<std::string> words;
    std::string text;

    // Does not return, so callers can go on after a check as if it had passed.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw SourceError(file + ":" + std::to_string(number) + ": " + what);
    }

    const std::string& Word(size_t at) const
    {
        if (at >= words.size())
            Fail("too few fields");
        return words[at];
    }

    int32_t Int(size_t at) const
    {
        const std::string& word = Word(at);
        size_t used = 0;
        long long value = 0;
        try {
            // Base 0 takes the radix from the prefix: 0x10 is 16 and 010 is 8. The count of used
            // characters exposes trailing text: "12px" stops after 2 of 4 and is refused below.
            // Parsing as long long lets the range check see values too big for 32 bits.
            value = std::stoll(word, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != word.size() || value < INT32_MIN || value > INT32_MAX)
            Fail("\"" + word + "\" is not a whole number");
        return static_cast<int32_t>(value);
    }

    /// The text after the first `count` words.
    std::string Rest(size_t count) const
    {
        // Works on the original text instead of joining the words, so that spacing inside the
        // remainder is kept.
        std::istringstream in(text);
        std::string word;
        for (size_t i = 0; i < count; i++)
            if (!(in >> word))
                Fail("too few fields");
        std::string rest;
        std::getline(in >> std::ws, rest);
        if (rest.empty())
            Fail("too few fields");
        return rest;
    }
};

/// The non-blank lines of a table that are not comments ('#' first).
std::vector<Line> ReadTable(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw SourceError(path + ": cannot be read");
    std::vector<Line> lines;
    std::string text;
    // Skipped lines are counted too, so the number in a message is the line's place in the file.
    for (int32_t number = 1; std::getline(in, text); number++) {
        // Tables with CRLF line ends read the same as those with LF.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // The comment sign counts in the first column only; an indented '#' would be read as data.
        if (text.empty() || text[0] == '#')
            continue;
        Line line{path, number, {}, text};
        std::istringstream words(text);
        for (std::string word; words >> word;)
            line.words.push_back(word);
        // A line of nothing but spaces passes the test above and is dropped here, as it has no
        // words.
        if (!line.words.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

/// Checks that the first word of each line is its index, 0 upwards, and
/// that there are `count` of them.
void CheckIndexes(const std::vector<Line>& lines, const std::string& path, int32_t count)
{
    // Afterwards an index can be used directly as a position in the vector built from these lines.
    // Indexes 0, 1, 3 fail with "index 2 is missing", while 0, 1, 1 fail as a duplicate.
    for (size_t i = 0; i < lines.size(); i++) {
        int32_t index = lines[i].Int(0);
        if (index != static_cast<int32_t>(i))
            lines[i].Fail(index < static_cast<int32_t>(i) ? "duplicate or out-of-order index " + std::to_string(index)
                                                          : "index " + std::to_string(i) + " is missing");
    }
    if (static_cast<int32_t>(lines.size()) != count)
        throw SourceError(path + ": " + std::to_string(lines.size()) + " entries, the game has " +
                          std::to_string(count));
}

/// Names by index, refusing a name used twice.
class NameTable
{
public:
    // The kind, such as "sprite", serves the error messages alone.
    explicit NameTable(std::string kind) : m_kind(std::move(kind)) {}

    void Add(const Line& line, const std::string& name, int32_t index)
    {
        // emplace does not replace an existing name, and its second result tells whether the name
        // was new.
        if (!m_indexes.emplace(name, index).second)
            line.Fail("duplicate " + m_kind + " name " + name);
    }

    /// The index of `name`, or -1 for "-"; an unknown name fails `line`.
    int32_t Find(const Line& line, const std::string& name) const
    {
        if (name == "-")
            return -1;
        auto found = m_indexes.find(name);
        if (found == m_indexes.end())
            line.Fail("unknown " + m_kind + " " + name);
        return found->second;
    }

    // For callers that have no Line to blame: an unknown name gives -1 instead of failing.
    int32_t Lookup(const std::string& name) const
    {
        auto found = m_indexes.find(name);
        return found == m_indexes.end() ? -1 : found->second;
    }

private:
    std::string m_kind;
    std::map<std::string, int32_t> m_indexes;
};

// Fields 0 to 7 are index, name, width, height, origin x and y, frame count and box mode. Fields 8
// to 11 hold the box and are read in manual mode alone; in the other modes it stays at zeros.
SpriteSource ParseSprite(const Line& line)
{
    SpriteSource sprite;
    sprite.spec.index = line.Int(0);
    sprite.spec.name = line.Word(1);
    sprite.spec.width = line.Int(2);
    sprite.spec.height = line.Int(3);
    sprite.spec.originX = line.Int(4);
    sprite.spec.originY = line.Int(5);
    sprite.spec.frames = line.Int(6);
    if (sprite.spec.width <= 0 || sprite.spec.height <= 0 || sprite.spec.width > 4096 || sprite.spec.height > 4096)
        line.Fail("bad sprite size");
    if (sprite.spec.frames <= 0)
        line.Fail("a sprite has at least one frame");
    const std::string& mode = line.Word(7);
    if (mode == "automatic") {
        sprite.bboxMode = BBOX_AUTOMATIC;
    } else if (mode == "full") {
        sprite.bboxMode = BBOX_FULL;
    } else if (mode == "manual") {
        sprite.bboxMode = BBOX_MANUAL;
        sprite.left = line.Int(8);
        sprite.top = line.Int(9);
        sprite.right = line.Int(10);
        sprite.bottom = line.Int(11);
        // The box is inclusive, so a sprite 16 wide allows a right edge of 15 at most, and left
        // equal to right is a box one pixel wide.
        if (sprite.left > sprite.right || sprite.top > sprite.bottom || sprite.left < 0 || sprite.top < 0 ||
            sprite.right >= sprite.spec.width || sprite.bottom >= sprite.spec.height)
            line.Fail("the box lies outside the sprite");
    } else {
        line.Fail("unknown box mode " + mode);
    }
    return sprite;
}

/// Event types by name, in code-entry order.
struct EventTypeEntry
{
    const char* name;
    int32_t type;
};
// The order of the rows matters: EventRank turns it into the sort order of an object's events and
// so into their code-entry numbers. The names are both what objects.txt writes and what the trace
// names contain.
constexpr EventTypeEntry EVENT_TYPES[] = {
    {"Create", EVENT_CREATE},       {"Alarm", EVENT_ALARM},       {"Step", EVENT_STEP},
    {"Collision", EVENT_COLLISION}, {"Mouse", EVENT_MOUSE},       {"Other", EVENT_OTHER},
    {"Draw", EVENT_DRAW},           {"KeyPress", EVENT_KEYPRESS}, {"KeyRelease", EVENT_KEYRELEASE},
};

// Gives the type's position in EVENT_TYPES, or -1 for a type that is not listed.
int32_t EventRank(int32_t type)
{
    for (size_t i = 0; i < std::size(EVENT_TYPES); i++)
        if (EVENT_TYPES[i].type == type)
            return static_cast<int32_t>(i);
    return -1;
}

void ReadObjects(const std::string& path, Sources& sources, const NameTable& spriteNames, NameTable& objectNames)
{
    std::vector<Line> lines = ReadTable(path);
    CheckIndexes(lines, path, OBJECT_COUNT);
    // All names go in before any line is parsed, so that a parent or a collision can name an
    // object further down the table.
    for (const Line& line : lines)
        objectNames.Add(line, line.Word(1), line.Int(0));
    for (const Line& line : lines) {
        ObjectSource object;
        object.index = line.Int(0);
        object.name = line.Word(1);
        object.parent = objectNames.Find(line, line.Word(2));
        object.sprite = spriteNames.Find(line, line.Word(3));
        const std::string& flags = line.Word(4);
        // The accepted spellings are fixed, so "SV" is refused although the searches below would
        // understand it.
        if (flags != "-" && flags != "V" && flags != "S" && flags != "VS")
            line.Fail("flags are V, S, VS or -");
        object.visible = flags.find('V') != std::string::npos;
        object.solid = flags.find('S') != std::string::npos;
        object.depth = line.Int(5);
        for (size_t at = 6; at < line.words.size(); at++) {
            const std::string& word = line.words[at];
            // Splits at the first underscore, which leaves later ones to the name:
            // Collision_obj_wall is type Collision with object obj_wall.
            size_t bar = word.find('_');
            if (bar == std::string::npos)
                line.Fail("event " + word + " is not Type_number");
            std::string typeName = word.substr(0, bar);
            std::string number = word.substr(bar + 1);
            EventSource event;
            // -1 marks a type not found; 0 would not do, as it is EVENT_CREATE.
            event.type = -1;
            for (const EventTypeEntry& type : EVENT_TYPES)
                if (typeName == type.name)
                    event.type = type.type;
            if (event.type < 0)
                line.Fail("unknown event type " + typeName);
            if (event.type == EVENT_COLLISION) {
                // A collision stores the other object's index as its number. Find gives -1 for
                // "-", which is refused here.
                event.number = objectNames.Find(line, number);
                if (event.number < 0)
                    line.Fail("a collision names an object");
            } else {
                // The copy keeps the file and line number for messages, while its words are
                // replaced by the event number so that Int can parse it.
                Line numberLine = line;
                numberLine.words = {number};
                event.number = numberLine.Int(0);
            }
            // Compares the resolved type and number rather than the text, so Alarm_1 and Alarm_0x1
            // count as the same event.
            for (const EventSource& other : object.events)
                if (other.type == event.type && other.number == event.number)
                    line.Fail("event " + word + " given twice");
            object.events.push_back(event);
        }
        // The code-entry order: by type, then by descending number.
        std::stable_sort(object.events.begin(), object.events.end(), [](const EventSource& a, const EventSource& b) {
            // Alarm_2, Create_0, Alarm_5 become Create_0, Alarm_5, Alarm_2. NumberCodeEntries
            // hands out entries in this order.
            if (a.type != b.type)
                return EventRank(a.type) < EventRank(b.type);
            return a.number > b.number;
        });
        sources.objects.push_back(std::move(object));
    }
    // A parent chain that loops would never end.
    for (const ObjectSource& object : sources.objects) {
        // Runs after all objects are stored, since a parent may come later in the table. A chain
        // without a loop passes through at most OBJECT_COUNT objects, so more steps than that
        // prove a loop.
        int32_t at = object.parent;
        for (int32_t steps = 0; at >= 0; steps++) {
            if (steps > OBJECT_COUNT)
                throw SourceError(path + ": the parents of " + object.name + " form a loop");
            at = sources.objects[static_cast<size_t>(at)].parent;
        }
    }
}

void ReadRooms(const std::string& folder, Sources& sources, const NameTable& objectNames,
               const NameTable& backgroundNames)
{
    std::string path = folder + "/rooms.txt";
    std::vector<Line> lines = ReadTable(path);
    CheckIndexes(lines, path, ROOM_COUNT);
    // Used to refuse duplicate room names; nothing looks rooms up by it.
    NameTable roomNames("room");
    for (const Line& line : lines) {
        RoomSource room;
        room.index = line.Int(0);
        room.name = line.Word(1);
        roomNames.Add(line, room.name, room.index);
        room.width = line.Int(2);
        room.height = line.Int(3);
        room.colour = line.Int(4);
        room.viewWidth = line.Int(5);
        room.viewHeight = line.Int(6);
        if (room.width <= 0 || room.height <= 0 || room.viewWidth <= 0 || room.viewHeight <= 0)
            line.Fail("bad room or view size");
        const std::string& creation = line.Word(7);
        if (creation != "code" && creation != "-")
            line.Fail("creation is \"code\" or -");
        // 0 means only that the room has creation code. NumberCodeEntries replaces it with the
        // real entry and leaves -1 alone.
        room.creationEntry = creation == "code" ? 0 : -1; // numbered below
        room.background = backgroundNames.Find(line, line.Word(8));
        if (line.words.size() < 10)
            line.Fail("a room without contents");
        for (size_t at = 9; at < line.words.size(); at++) {
            const std::string& word = line.words[at];
            // Tests whether the word begins with "map=". Such a room takes its instances from the
            // level file instead of from this line.
            if (word.rfind("map=", 0) == 0) {
                // Contents start at word 9, so ten words in all means that the map stands alone.
                // Anything beside it would mix with or be overwritten by the instances assigned
                // below.
                if (line.words.size() != 10)
                    line.Fail("a level map is the room's only content");
                room.mapFile = word.substr(4);
                // Uses Lookup instead of Find, so the map reader gets -1 for an unknown name and
                // not an error that points at rooms.txt.
                auto objectIndex = [&](const std::string& name) { return objectNames.Lookup(name); };
                room.instances = ReadLevelMap(folder + "/levels/" + room.mapFile, room.width, room.height, objectIndex);
                continue;
            }
            size_t sign = word.find('@');
            // The comma is searched for after the '@'. Without an '@' the search starts at 0, and
            // the test below refuses the word anyway.
            size_t comma = word.find(',', sign == std::string::npos ? 0 : sign);
            if (sign == std::string::npos || comma == std::string::npos)
                line.Fail("an instance is object@x,y: " + word);
            InstanceSource instance;
            instance.object = objectNames.Find(line, word.substr(0, sign));
            if (instance.object < 0)
                line.Fail("an instance names an object");
            Line numbers = line;
            // obj@32,-16 gives the words "32" and "-16", parsed by Int under the room's own line
            // number. The position is not checked against the room's size.
            numbers.words = {word.substr(sign + 1, comma - sign - 1), word.substr(comma + 1)};
            instance.x = numbers.Int(0);
            instance.y = numbers.Int(1);
            room.instances.push_back(instance);
        }
        sources.rooms.push_back(std::move(room));
    }
}

void ReadFonts(const std::string& path, const std::string& fontFolder, Sources& sources)
{
    std::vector<Line> lines = ReadTable(path);
    CheckIndexes(lines, path, FONT_COUNT);
    NameTable names("font");
    for (const Line& line : lines) {
        FontSpec font;
        font.index = line.Int(0);
        font.name = line.Word(1);
        names.Add(line, font.name, font.index);
        font.pixelSize = line.Int(2);
        if (font.pixelSize < 4 || font.pixelSize > 256)
            line.Fail("bad pixel size");
        // Any whole number other than 0 means bold.
        font.bold = line.Int(3) != 0;
        const std::string& file = line.Word(4);
        if (file.find('/') != std::string::npos)
            line.Fail("a face file is named without a folder");
        font.faceFile = fontFolder + "/" + file;
        // Looking for the file now lets the message name the table line that asks for it.
        if (!std::filesystem::is_regular_file(font.faceFile))
            line.Fail("face file " + font.faceFile + " not found (package fonts-dejavu-core)");
        // The face name takes the rest of the line because it may contain spaces.
        font.faceName = line.Rest(5);
        sources.fonts.push_back(std::move(font));
    }
}

// Reads tables of which only index and name matter; further words on a line are ignored. Spec must
// be default-constructible and have both fields.
template <typename Spec>
void ReadNamedTable(const std::string& path, const char* kind, int32_t count, std::vector<Spec>& specs)
{
    std::vector<Line> lines = ReadTable(path);
    CheckIndexes(lines, path, count);
    NameTable names(kind);
    for (const Line& line : lines) {
        Spec spec;
        spec.index = line.Int(0);
        spec.name = line.Word(1);
        names.Add(line, spec.name, spec.index);
        specs.push_back(std::move(spec));
    }
}

/// Numbers the code entries: the game scripts, the object events, the
/// rooms' creation code and the keyboard scripts, and checks that the
/// script table's entries fit that plan.
void NumberCodeEntries(const std::string& scriptPath, Sources& sources)
{
    std::vector<Line> lines = ReadTable(scriptPath);
    CheckIndexes(lines, scriptPath, SCRIPT_COUNT);
    NameTable names("script");
    // An empty string marks an entry nobody has claimed yet.
    std::vector<std::string> entries(CODE_ENTRY_COUNT);
    // Records the owner of one entry. It refuses a number outside the plan and one already taken,
    // naming the earlier owner, so two pieces of code cannot share an entry.
    auto claim = [&](int32_t entry, const std::string& traceName, const std::string& where) {
        if (entry < 0 || entry >= CODE_ENTRY_COUNT)
            throw SourceError(where + ": code entry " + std::to_string(entry) + " outside 0.." +
                              std::to_string(CODE_ENTRY_COUNT - 1));
        if (!entries[static_cast<size_t>(entry)].empty())
            throw SourceError(where + ": code entry " + std::to_string(entry) + " is already " +
                              entries[static_cast<size_t>(entry)]);
        entries[static_cast<size_t>(entry)] = traceName;
    };

    for (const Line& line : lines) {
        ScriptSource script{line.Int(0), line.Word(1), line.Int(2)};
        names.Add(line, script.name, script.index);
        bool gameScript = script.index < GAME_SCRIPT_COUNT;
        // The plan is 0..16 for game scripts, 17..316 for object events, 317..328 for room
        // creation code and 329..357 for the remaining scripts. Scripts state their entry in the
        // table, and it must fall in the range their index calls for.
        int32_t lowest = gameScript ? 0 : GAME_SCRIPT_COUNT + OBJECT_EVENT_COUNT + CREATION_CODE_COUNT;
        int32_t highest = gameScript ? GAME_SCRIPT_COUNT - 1 : CODE_ENTRY_COUNT - 1;
        if (script.codeEntry < lowest || script.codeEntry > highest)
            line.Fail("script " + script.name + " runs code entry " + std::to_string(script.codeEntry) + ", outside " +
                      std::to_string(lowest) + ".." + std::to_string(highest));
        claim(script.codeEntry, "kvl_Script_" + script.name, line.file + ":" + std::to_string(line.number));
        sources.scripts.push_back(std::move(script));
    }

    // Events and rooms state no entry; they are numbered from here on, so reordering objects.txt
    // or rooms.txt changes their numbers.
    int32_t next = GAME_SCRIPT_COUNT;
    for (ObjectSource& object : sources.objects) {
        for (EventSource& event : object.events) {
            event.codeEntry = next++;
            // The 300th event gets 316 and passes; one more would get 317, the first creation-code
            // entry.
            if (event.codeEntry >= GAME_SCRIPT_COUNT + OBJECT_EVENT_COUNT)
                throw SourceError("objects.txt: more than " + std::to_string(OBJECT_EVENT_COUNT) + " events");
            claim(event.codeEntry,
                  "kvl_Object_" + object.name + "_" + EventTypeName(event.type) + "_" + std::to_string(event.number),
                  "objects.txt");
        }
    }
    // Too few events would shift the rooms' entries down into the event range, so the count must
    // match before the rooms are numbered.
    if (next != GAME_SCRIPT_COUNT + OBJECT_EVENT_COUNT)
        throw SourceError("objects.txt: " + std::to_string(next - GAME_SCRIPT_COUNT) + " events, the game has " +
                          std::to_string(OBJECT_EVENT_COUNT));
    for (RoomSource& room : sources.rooms) {
        if (room.creationEntry < 0)
            continue;
        room.creationEntry = next++;
        // Keeps creation code out of the scripts' range, which begins at 329.
        if (room.creationEntry >= GAME_SCRIPT_COUNT + OBJECT_EVENT_COUNT + CREATION_CODE_COUNT)
            throw SourceError("rooms.txt: more than " + std::to_string(CREATION_CODE_COUNT) + " rooms with code");
        claim(room.creationEntry, "kvl_Room_" + room.name + "_Create", "rooms.txt");
    }
    // Finds gaps, such as those left when fewer than 12 rooms have creation code: with 11 of them,
    // entry 328 stays empty.
    for (size_t entry = 0; entry < entries.size(); entry++)
        if (entries[entry].empty())
            throw SourceError("code entry " + std::to_string(entry) + " is not given");
    sources.codeEntries = std::move(entries);
}

} // namespace

// Returns a string literal, which callers need not free, and "" for a type that is not in
// EVENT_TYPES.
const char* EventTypeName(int32_t type)
{
    for (const EventTypeEntry& entry : EVENT_TYPES)
        if (entry.type == type)
            return entry.name;
    return "";
}

// Does not check indexes or the sprite count, so a partial table can be read as well; each line
// still has to pass ParseSprite.
std::vector<SpriteSource> ReadSpriteTable(const std::string& path)
{
    std::vector<Line> lines = ReadTable(path);
    std::vector<SpriteSource> sprites;
    for (const Line& line : lines)
        sprites.push_back(ParseSprite(line));
    return sprites;
}

Sources ReadSources(const std::string& folder, const std::string& fontFolder)
{
    Sources sources;
    NameTable spriteNames("sprite");
    {
        std::string path = folder + "/sprites.txt";
        std::vector<Line> lines = ReadTable(path);
        CheckIndexes(lines, path, SPRITE_COUNT);
        for (const Line& line : lines) {
            sources.sprites.push_back(ParseSprite(line));
            // Registers the names for ReadObjects, which turns them into sprite indexes.
            spriteNames.Add(line, line.Word(1), line.Int(0));
        }
    }
    NameTable backgroundNames("background");
    {
        std::string path = folder + "/backgrounds.txt";
        std::vector<Line> lines = ReadTable(path);
        CheckIndexes(lines, path, BACKGROUND_COUNT);
        for (const Line& line : lines) {
            BackgroundSpec background{line.Int(0), line.Word(1), line.Int(2), line.Int(3)};
            // Without these limits a zero or huge size would travel on into the background's
            // image.
            if (background.width <= 0 || background.height <= 0 || background.width > 4096 || background.height > 4096)
                line.Fail("bad background size");
            backgroundNames.Add(line, background.name, background.index);
            sources.backgrounds.push_back(std::move(background));
        }
    }
    ReadFonts(folder + "/fonts.txt", fontFolder, sources);
    ReadNamedTable(folder + "/sounds.txt", "sound", SOUND_COUNT, sources.sounds);
    // Filled by ReadObjects and then used by ReadRooms for the instances, so these two calls must
    // keep their order.
    NameTable objectNames("object");
    ReadObjects(folder + "/objects.txt", sources, spriteNames, objectNames);
    ReadRooms(folder, sources, objectNames, backgroundNames);
    // Needs the objects with their events sorted and the rooms with their creation marks, and so
    // comes after both.
    NumberCodeEntries(folder + "/scripts.txt", sources);
    return sources;
}

} // namespace datagen
