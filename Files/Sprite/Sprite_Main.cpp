// The sprite table and what the world asks of it.
#include "Files/Sprite/Sprite_Main.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/TextEscape.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sprite_GetName answers this for an index outside the table and for an empty slot alike.
constexpr const char* UNDEFINED_NAME = "<undefined>";

// The position in the vector is the sprite's index, so a slot is emptied in place and never erased
// from the middle. A pointer or reference to a SpriteSlot holds only until the next append, which
// may move the array; a CSprite pointer survives that move.
struct SpriteSlot
{
    std::unique_ptr<CSprite> sprite; // null for an empty slot
    // The name that lookups read. Name() copies it into the sprite, so a change here reaches the
    // sprite only through another Name() call.
    std::string name;
};

// Lives for the whole process: never destroyed, so no exit-time destructor
// frees a sprite's textures into a texture table that is already gone.
std::vector<SpriteSlot>& Slots()
{
    // Built on the first call, so code that runs during static initialisation elsewhere can
    // already use the table.
    static auto* slots = new std::vector<SpriteSlot>();
    return *slots;
}

SpriteSlot* SlotAt(int32_t index)
{
    // With 3 slots, indexes 0 to 2 pass, while -1 and 3 give null. An empty slot still gives a
    // pointer, so callers test slot->sprite separately.
    if (index < 0 || static_cast<size_t>(index) >= Slots().size())
        return nullptr;
    return &Slots()[static_cast<size_t>(index)];
}

// Gives the sprite of a slot its index and the slot's name.
void Name(int32_t index)
{
    // Nothing is checked here: the index must lie in the table and the slot must hold a sprite.
    // Callers that fill a sprite by copying or replacing run this afterwards, so that it carries
    // its own slot's identity.
    SpriteSlot& slot = Slots()[static_cast<size_t>(index)];
    slot.sprite->index = index;
    slot.sprite->name = slot.name;
}

// Appends a slot named "__newsprite<index>" holding a new cleared sprite.
int32_t AppendNewSprite()
{
    // Taken before the push, so it is the index the new slot will get. With 3 slots the new one is
    // index 3, named "__newsprite3"; empty slots count too.
    const auto index = static_cast<int32_t>(Slots().size());
    Slots().push_back({std::make_unique<CSprite>(), "__newsprite" + std::to_string(index)});
    Name(index);
    return index;
}

// Drops the last slot again (an addition that failed).
void DropLastSlot()
{
    // Correct only while the failed addition is still the last slot, so nothing may be appended
    // between AppendNewSprite and this call.
    Slots().pop_back();
}

// True for a name whose extension is ".qrs" in any case.
bool IsVectorFile(const std::string& path)
{
    std::string extension = FilenameExt(path.c_str());
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes. "ship.QRS" ends up as ".qrs" and matches.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".qrs";
}

// A web load's request record.
SpriteRequest WebRequest(int32_t index, int32_t frameCount, bool precise, bool transparent, bool smooth, bool preload,
                         int32_t originX, int32_t originY)
{
    // Filled by position, in the field order of SpriteRequest. The four leading fields are all
    // int32_t, so a swapped pair would still compile. Precise and smooth together give flags 1 | 4
    // = 5.
    return {index, frameCount, originX, originY,
            (precise ? SPRITE_REQUEST_PRECISE : 0u) | (transparent ? SPRITE_REQUEST_TRANSPARENT : 0u) |
                (smooth ? SPRITE_REQUEST_SMOOTH : 0u) | (preload ? SPRITE_REQUEST_PRELOAD : 0u)};
}

// What the world asks: collision facts and the precise tests, answered by
// the sprites of this table.
class SpriteTable final : public ISpriteTable
{
public:
    // Also decides whether a sprite exists for Sprite_Exists and Sprite_GetFrameCount, which go
    // through this call. The initialiser follows the field order of SpriteMaskInfo, and info is
    // left unwritten when the answer is false.
    bool GetMaskInfo(int32_t index, SpriteMaskInfo* info) override
    {
        const CSprite* sprite = Sprite_Get(index);
        if (sprite == nullptr)
            return false;
        *info = {sprite->bbox.left, sprite->bbox.top,   sprite->bbox.right, sprite->bbox.bottom, sprite->originX,
                 sprite->originY,   sprite->frameCount, sprite->precise,    sprite->kind};
        return true;
    }

    // As in the other mask tests below, a missing sprite simply does not collide. Position is cut
    // to whole pixels, while scale and angle stay fractional. This test alone among them does not
    // pass the pose's box.
    bool PreciseCollisionPoint(int32_t index, const SpritePose& pose, int32_t px, int32_t py) override
    {
        const CSprite* sprite = Sprite_Get(index);
        return sprite != nullptr && sprite->PreciseCollisionPoint(pose.frame, Whole(pose.x), Whole(pose.y), pose.xScale,
                                                                  pose.yScale, pose.angle, px, py);
    }

    bool PreciseCollisionRectangle(int32_t index, const SpritePose& pose, const BoundingBox& rect) override
    {
        const CSprite* sprite = Sprite_Get(index);
        return sprite != nullptr &&
               sprite->PreciseCollisionRectangle(pose.frame, pose.box, Whole(pose.x), Whole(pose.y), pose.xScale,
                                                 pose.yScale, pose.angle, rect);
    }

    bool PreciseCollisionEllipse(int32_t index, const SpritePose& pose, const BoundingBox& rect) override
    {
        const CSprite* sprite = Sprite_Get(index);
        return sprite != nullptr && sprite->PreciseCollisionEllipse(pose.frame, pose.box, Whole(pose.x), Whole(pose.y),
                                                                    pose.xScale, pose.yScale, pose.angle, rect);
    }

    bool PreciseCollisionLine(int32_t index, const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) override
    {
        const CSprite* sprite = Sprite_Get(index);
        return sprite != nullptr && sprite->PreciseCollisionLine(pose.frame, pose.box, Whole(pose.x), Whole(pose.y),
                                                                 pose.xScale, pose.yScale, pose.angle, x1, y1, x2, y2);
    }

    // Both sprites must exist. The first one runs the test and receives the second as an argument,
    // each with its own pose, so the same index may stand on both sides.
    bool PreciseCollision(int32_t indexA, const SpritePose& a, int32_t indexB, const SpritePose& b) override
    {
        const CSprite* spriteA = Sprite_Get(indexA);
        const CSprite* spriteB = Sprite_Get(indexB);
        if (spriteA == nullptr || spriteB == nullptr)
            return false;
        return spriteA->PreciseCollision(a.frame, a.box, Whole(a.x), Whole(a.y), a.xScale, a.yScale, a.angle, *spriteB,
                                         b.frame, b.box, Whole(b.x), Whole(b.y), b.xScale, b.yScale, b.angle);
    }

    // The kind alone is not enough: the skeleton data is dereferenced below, so a skeleton sprite
    // without any gives null as well. The result is a plain new, which the caller must release.
    CSkeletonInstance* CreateSkeletonInstance(int32_t index) override
    {
        const CSprite* sprite = Sprite_Get(index);
        if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton == nullptr)
            return nullptr;
        return new CSkeletonInstance(*sprite->skeleton);
    }

    // The skeleton calls go straight to the instance without a table lookup or a null check, so
    // the caller must pass a live skeleton. Unlike the mask tests they keep the fractional
    // position.
    bool SkeletonBoundingBox(CSkeletonInstance* skeleton, const SpritePose& pose, BoundingBox* box) override
    {
        return skeleton->GetBoundingBox(box, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    }

    bool SkeletonCollisionPoint(CSkeletonInstance* skeleton, const SpritePose& pose, float px, float py) override
    {
        return skeleton->CollisionPoint(pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle, px, py);
    }

    bool SkeletonCollisionRectangle(CSkeletonInstance* skeleton, const SpritePose& pose, float x1, float y1, float x2,
                                    float y2) override
    {
        return skeleton->CollisionRectangle(pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle, x1, y1,
                                            x2, y2);
    }

    // The integer corners become floats, which are exact up to 16777216 in magnitude.
    bool SkeletonCollisionEllipse(CSkeletonInstance* skeleton, const SpritePose& pose, const BoundingBox& rect) override
    {
        return skeleton->CollisionEllipse(pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle,
                                          static_cast<float>(rect.left), static_cast<float>(rect.top),
                                          static_cast<float>(rect.right), static_cast<float>(rect.bottom));
    }

    bool SkeletonCollisionLine(CSkeletonInstance* skeleton, const SpritePose& pose, float x1, float y1, float x2,
                               float y2) override
    {
        return skeleton->CollisionLine(pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle, x1, y1, x2,
                                       y2);
    }

    bool SkeletonCollisionSkeleton(CSkeletonInstance* skeleton, const SpritePose& pose, CSkeletonInstance* other,
                                   const SpritePose& otherPose) override
    {
        return skeleton->CollisionSkeleton(pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle, *other,
                                           otherPose);
    }

    // The sprite travels on as an index and is not looked up here, so CollisionSprite has to deal
    // with one that does not exist.
    bool SkeletonCollisionSprite(CSkeletonInstance* skeleton, const SpritePose& pose, int32_t sprite,
                                 const SpritePose& spritePose) override
    {
        return skeleton->CollisionSprite(pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle, sprite,
                                         spritePose);
    }

private:
    // The world hands positions already rounded to whole pixels.
    static int32_t Whole(float value)
    {
        // Converting a float outside the int32_t range is undefined, so such values become 0.
        // Writing the test as a negated range also catches NaN, for which both comparisons are
        // false. The upper bound is 2 to the 31st because a float cannot hold 2147483647 exactly.
        if (!(value > -2147483648.0f && value < 2147483648.0f))
            return 0;
        // Truncates toward zero: 3.0 gives 3, but -2.7 would give -2, hence the reliance on
        // rounded input.
        return static_cast<int32_t>(value);
    }
};

// Holds no state of its own; each lookup goes to Slots(). Its address is a constant, so
// SpriteTableInUse is valid before any dynamic initialisation runs.
SpriteTable g_table;

} // namespace

// The world asks the module's own table until a stand-in is installed.
ISpriteTable* SpriteTableInUse = &g_table;

// Starts out pointing at NullSpriteWeb_Start, which is why Sprite_Add and Sprite_Replace call
// start without a null check. Whoever replaces it must keep it non-null.
SpriteWebLoadsRecord SpriteWebLoads;

void NullSpriteWeb_Start(const char* /*address*/, const SpriteRequest& /*request*/) {}

// Gives Sprite_SetTable a way back to g_table, which is not visible outside this file.
ISpriteTable& Sprite_MainTable()
{
    return g_table;
}

bool Sprite_Size(int32_t index, int32_t* width, int32_t* height)
{
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return false;
    *width = sprite->width;
    *height = sprite->height;
    return true;
}

//----------------------------------------------------------------------------
// Start-up and shutdown

void Sprite_InstallServices()
{
    // Hands over Sprite_Find as the name lookup for sprite assets; it answers -1 for an unknown
    // name.
    Code_Constant_SetAssetFind(ASSET_SPRITE, Sprite_Find);
}

void Sprite_Clear()
{
    Sprite_InstallServices();
    Sprite_DeleteAll();
}

// The old table goes first and the new one is built aside in a local vector. A bad record
// therefore discards everything read so far and leaves the table empty instead of half filled.
bool Sprite_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    Sprite_DeleteAll();
    GameDataReader body(data, offset, length);
    const uint32_t count = body.List(0);
    if (body.Failed())
        return GameData_Fail("the sprite table does not fit its chunk");
    std::vector<SpriteSlot> loaded(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the 4-byte count, so entry 2 is read at byte 4 + 4 * 2 = 12 of the
        // chunk.
        const uint32_t record = body.U32(4 + 4 * static_cast<size_t>(i));
        // The slot stays empty but keeps its place, so the sprites after it keep their indexes.
        if (record == 0)
            continue;
        GameDataReader head = GameDataReader::Record(data, record);
        const char* name = head.String(0);
        auto sprite = std::make_unique<CSprite>();
        // Failed() is asked after the name was read, so it covers the name as well as the record.
        if (head.Failed() || !sprite->LoadFromChunk(data, record))
            return GameData_Fail("sprite %u lies outside the data", i);
        loaded[i] = {std::move(sprite), name != nullptr ? name : ""};
    }
    // Must come before the naming loop, because Name() works on Slots() and not on the local
    // vector.
    Slots() = std::move(loaded);
    for (size_t i = 0; i < Slots().size(); ++i)
        if (Slots()[i].sprite != nullptr)
            Name(static_cast<int32_t>(i));
    return true;
}

void Sprite_InitTextures()
{
    for (SpriteSlot& slot : Slots()) {
        if (slot.sprite == nullptr)
            continue;
        slot.sprite->InitTextures();
        slot.sprite->InitLocalTPE();
    }
}

void Sprite_Shutdown()
{
    // Textures are released explicitly before the sprites are destroyed. The slot vector itself
    // outlives this, so later queries just find an empty table.
    for (SpriteSlot& slot : Slots()) {
        slot.name.clear();
        if (slot.sprite != nullptr)
            slot.sprite->FreeTextures();
    }
    Sprite_DeleteAll();
}

// Every CSprite pointer and name handed out earlier dangles after this.
void Sprite_DeleteAll()
{
    Slots().clear();
    // clear() alone keeps the array's capacity; this asks for the memory back.
    Slots().shrink_to_fit();
}

void Sprite_ShutdownHook() {}

//----------------------------------------------------------------------------
// Queries

int32_t Sprite_Count()
{
    return static_cast<int32_t>(Slots().size());
}

// The pointer is borrowed. It stays good while other sprites are added, and ends when this sprite
// is deleted or the table is cleared or loaded again.
CSprite* Sprite_Get(int32_t index)
{
    SpriteSlot* slot = SlotAt(index);
    return slot != nullptr ? slot->sprite.get() : nullptr;
}

// The text belongs to the slot. Deleting the sprite or appending another may invalidate the
// pointer, so copy the name if it must last.
const char* Sprite_GetName(int32_t index)
{
    SpriteSlot* slot = SlotAt(index);
    return slot != nullptr && slot->sprite != nullptr ? slot->name.c_str() : UNDEFINED_NAME;
}

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // A linear scan whose cost grows with the slot count. Empty slots are skipped, so a deleted
    // sprite is never found.
    for (size_t i = 0; i < Slots().size(); ++i)
        if (Slots()[i].sprite != nullptr && Slots()[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

//----------------------------------------------------------------------------
// Adding, copying and deleting

int32_t Sprite_AddEmpty()
{
    return AppendNewSprite();
}

int32_t Sprite_Add(const char* name, int32_t frameCount, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t originX, int32_t originY)
{
    if (name == nullptr)
        return -1;
    // The slot is made before loading because a web request needs an index to deliver to. If a
    // file load fails the slot is dropped again: with 5 slots, a failed add returns -1, leaves 5,
    // and the next add gets index 5.
    const int32_t index = AppendNewSprite();
    if (IsWebAddress(name)) {
        SpriteWebLoads.start(name,
                             WebRequest(index, frameCount, precise, transparent, smooth, preload, originX, originY));
        return index;
    }
    const std::string path = FindReadPath(name, PATH_ROOM_SMALL);
    // The empty path is tested first, so neither loader sees it. The vector loader takes just the
    // origin; the frame count and the flags do not apply to it.
    if (path.empty() ||
        !(IsVectorFile(path) ? Sprite_Get(index)->LoadVectorFile(path.c_str(), originX, originY)
                             : Sprite_Get(index)->LoadFromFile(path.c_str(), frameCount, precise, transparent, smooth,
                                                               preload, originX, originY, !transparent))) {
        DropLastSlot();
        return -1;
    }
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t frameCount, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t originX, int32_t originY)
{
    SpriteSlot* slot = SlotAt(index);
    if (slot == nullptr || name == nullptr)
        return false;
    if (IsWebAddress(name)) {
        // The request names an index, so a sprite has to be there when the image arrives. One that
        // already exists is kept as it is for now.
        if (slot->sprite == nullptr) {
            slot->sprite = std::make_unique<CSprite>();
            Name(index);
        }
        SpriteWebLoads.start(name,
                             WebRequest(index, frameCount, precise, transparent, smooth, preload, originX, originY));
        return false;
    }
    const std::string path = FindReadPath(name, PATH_ROOM_SMALL);
    // Vector files are refused here before anything changes; Sprite_Add is the call that reads
    // them.
    if (path.empty() || IsVectorFile(path))
        return false;
    // An empty slot is filled only by a load that succeeds.
    std::unique_ptr<CSprite> fresh = slot->sprite == nullptr ? std::make_unique<CSprite>() : nullptr;
    CSprite* sprite = fresh != nullptr ? fresh.get() : slot->sprite.get();
    // An existing sprite is loaded in place, so keeping its old content on failure depends on
    // LoadFromFile. A fresh one is simply thrown away.
    if (!sprite->LoadFromFile(path.c_str(), frameCount, precise, transparent, smooth, preload, originX, originY,
                              !transparent))
        return false;
    if (fresh != nullptr)
        slot->sprite = std::move(fresh);
    // Has to follow the move above, since Name() dereferences the slot's sprite.
    Name(index);
    return true;
}

int32_t Sprite_Duplicate(int32_t index)
{
    const CSprite* source = Sprite_Get(index);
    if (source == nullptr)
        return -1;
    // The append may move the slot array, so the new slot is looked up only after it.
    const int32_t copyIndex = AppendNewSprite();
    CSprite& copy = *Slots()[static_cast<size_t>(copyIndex)].sprite;
    // NOTE: the source's pointer stays valid: the slots hold their sprites
    // by pointer, and only the slot array moved.
    copy.Copy(*source);
    // Gives the copy its own index and name again after Copy, not those of the source.
    Name(copyIndex);
    // A copy of game-data frames shares them; it reads them back into
    // frames of its own so that it can be edited. It keeps the masks the
    // copy took from its source, which fit the frames read back.
    if (copy.frames.empty() && copy.HasGameDataFrames() && copy.LoadFramesFromTextures()) {
        // The page entries are dropped only once the frames have been read back. If that reading
        // fails, the copy goes on sharing the game data's frames and its index is still returned.
        copy.DropPageEntries();
        copy.InitTextures();
        copy.InitLocalTPE();
    }
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    // Both pointers stay valid to the end, as nothing here appends a slot. The destination must
    // already be a slot; an index past the end is refused, not added.
    SpriteSlot* to = SlotAt(destination);
    const CSprite* from = Sprite_Get(source);
    if (to == nullptr || from == nullptr)
        return false;
    // A sprite assigned to itself stays as it is (a copy would clear it
    // first).
    if (destination == source)
        return true;
    // Done after all checks, so a refused call leaves an empty slot empty.
    if (to->sprite == nullptr)
        to->sprite = std::make_unique<CSprite>();
    // Unlike Sprite_Duplicate, this does not read game-data frames back, so the destination goes
    // on sharing them.
    to->sprite->Copy(*from);
    Name(destination);
    return true;
}

bool Sprite_Delete(int32_t index)
{
    SpriteSlot* slot = SlotAt(index);
    if (slot == nullptr || slot->sprite == nullptr)
        return false;
    // Only the contents go. With 5 slots, deleting index 2 still leaves a count of 5, and the next
    // addition gets index 5.
    slot->sprite.reset();
    slot->name.clear();
    return true;
}
