// The background table, its chunk reader and the loads from files and web
// addresses.
#include "Files/Background/Background_Main.h"

#include "Files/Background/Background_Class.h"
#include "Files/Code/Code_Constant.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* UNDEFINED_NAME = "<undefined>";

// A null background is what marks a slot as empty, so lookups test that pointer and not the name.
// The slot holds its background by pointer, which keeps a CBackground at one address while the
// slot array grows around it.
struct BackgroundSlot
{
    std::unique_ptr<CBackground> background; // null for an empty slot
    std::string name;
};

// Lives for the whole process: never destroyed, so no exit-time destructor
// frees a texture into a texture table that is already gone.
std::vector<BackgroundSlot>& Slots()
{
    static auto* slots = new std::vector<BackgroundSlot>();
    return *slots;
}

// The pointer answered points into the slot array, so it lasts only until the next append:
// Background_AddEmpty may move the whole array. Callers here finish with it before adding
// anything.
BackgroundSlot* SlotAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= Slots().size())
        return nullptr;
    return &Slots()[static_cast<size_t>(index)];
}

// A web load's request record.
BackgroundRequest WebRequest(int32_t index, bool transparent, bool smooth, bool preload)
{
    // Each flag has its own bit, so the request packs them into one number: transparent and
    // preload without smooth give 1 | 4 = 5.
    return {index, (transparent ? BACKGROUND_REQUEST_TRANSPARENT : 0u) | (smooth ? BACKGROUND_REQUEST_SMOOTH : 0u) |
                       (preload ? BACKGROUND_REQUEST_PRELOAD : 0u)};
}

} // namespace

// Both web branches call `start` without a null test, so it must point at a function at all times;
// the do-nothing default keeps that true until another is set.
BackgroundWebLoadsRecord BackgroundWebLoads;

void NullBackgroundWeb_Start(const char* /*address*/, const BackgroundRequest& /*request*/) {}

//----------------------------------------------------------------------------
// Start-up and shutdown

void Background_Clear()
{
    Code_Constant_SetAssetFind(ASSET_BACKGROUND, Background_Find);
    Slots().clear();
    Slots().shrink_to_fit();
}

bool Background_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    // The old table goes first, so each failing return below leaves the table empty.
    Slots().clear();
    GameDataReader body(data, offset, length);
    const uint32_t count = body.List(0);
    // The count comes from the data, so the reader's state is checked before the count sizes the
    // vector.
    if (body.Failed())
        return GameData_Fail("the background table does not fit its chunk");
    // The slots are built in a local table and moved over in one step at the end; a bad record
    // halfway drops the part already loaded.
    std::vector<BackgroundSlot> loaded(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The record offsets follow the four-byte count, so entry i lies at 4 + 4 * i: entry 2 is
        // read at byte 12.
        const uint32_t record = body.U32(4 + 4 * static_cast<size_t>(i));
        // A zero offset still uses up its index. Skipping the record and not the slot keeps later
        // backgrounds at the numbers that scripts and rooms hold.
        if (record == 0)
            continue;
        GameDataReader head = GameDataReader::Record(data, record);
        const char* name = head.String(BACKGROUND_RECORD_NAME);
        auto background = std::make_unique<CBackground>();
        if (head.Failed() || !background->LoadFromChunk(data, record))
            return GameData_Fail("background %u lies outside the data", i);
        // A std::string must not be built from a null pointer, so a missing name becomes an empty
        // one.
        loaded[i] = {std::move(background), name != nullptr ? name : ""};
    }
    Slots() = std::move(loaded);
    return true;
}

void Background_InitTextures()
{
    for (BackgroundSlot& slot : Slots())
        if (slot.background != nullptr)
            slot.background->CreateTexture();
}

void Background_Shutdown()
{
    // Textures are released in a pass of their own; the destructors that run on clear then find
    // the texture id already at -1.
    for (BackgroundSlot& slot : Slots()) {
        slot.name.clear();
        if (slot.background != nullptr)
            slot.background->FreeTexture();
    }
    Slots().clear();
    // clear() keeps the array's capacity, so this asks for that memory back as well.
    Slots().shrink_to_fit();
}

//----------------------------------------------------------------------------
// Queries

int32_t Background_Count()
{
    return static_cast<int32_t>(Slots().size());
}

CBackground* Background_Get(int32_t index)
{
    BackgroundSlot* slot = SlotAt(index);
    return slot != nullptr ? slot->background.get() : nullptr;
}

bool Background_Exists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

int32_t Background_GetWidth(int32_t index)
{
    const CBackground* background = Background_Get(index);
    return background != nullptr ? background->GetWidth() : 0;
}

int32_t Background_GetHeight(int32_t index)
{
    const CBackground* background = Background_Get(index);
    return background != nullptr ? background->GetHeight() : 0;
}

// The text belongs to the slot. Deleting the background or adding another can invalidate the
// pointer, so a caller that keeps the name must copy it.
const char* Background_GetName(int32_t index)
{
    BackgroundSlot* slot = SlotAt(index);
    return slot != nullptr && slot->background != nullptr ? slot->name.c_str() : UNDEFINED_NAME;
}

// A linear scan from index 0, which is why the lowest index wins among equal names. Empty slots
// are passed over, since a deleted slot's cleared name would otherwise match a search for "".
int32_t Background_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < Slots().size(); ++i)
        if (Slots()[i].background != nullptr && Slots()[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

//----------------------------------------------------------------------------
// Adding, copying and deleting

int32_t Background_AddEmpty()
{
    // The size before the append is the new slot's index: with three slots the new one is 3, named
    // "__newbackground3".
    const auto index = static_cast<int32_t>(Slots().size());
    Slots().push_back({std::make_unique<CBackground>(), "__newbackground" + std::to_string(index)});
    return index;
}

int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload)
{
    if (name == nullptr)
        return -1;
    if (IsWebAddress(name)) {
        const int32_t index = Background_AddEmpty();
        // The request carries the index and not a pointer, because the background may be deleted
        // before the image arrives.
        BackgroundWebLoads.start(name, WebRequest(index, transparent, smooth, preload));
        return index;
    }
    const std::string path = FindReadPath(name, PATH_ROOM_SMALL);
    // The path is checked before a slot is appended, so a file that is not found leaves the table
    // untouched.
    if (path.empty())
        return -1;
    const int32_t index = Background_AddEmpty();
    if (Background_Get(index)->LoadFromFile(path.c_str(), transparent, smooth, preload, !transparent))
        return index;
    // The slot just appended is the last one, so removing it undoes the addition and frees its
    // index again.
    Slots().pop_back();
    return -1;
}

bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload)
{
    BackgroundSlot* slot = SlotAt(index);
    if (slot == nullptr || name == nullptr)
        return false;
    if (IsWebAddress(name)) {
        if (slot->background == nullptr)
            slot->background = std::make_unique<CBackground>();
        BackgroundWebLoads.start(name, WebRequest(index, transparent, smooth, preload));
        return false;
    }
    const std::string path = FindReadPath(name, PATH_ROOM_SMALL);
    if (path.empty())
        return false;
    if (slot->background != nullptr)
        return slot->background->LoadFromFile(path.c_str(), transparent, smooth, preload, !transparent);
    // An empty slot is filled only by a load that succeeds.
    auto background = std::make_unique<CBackground>();
    // The load goes into a temporary, so a failure leaves the slot empty and Background_Exists
    // still answers false for it.
    if (!background->LoadFromFile(path.c_str(), transparent, smooth, preload, !transparent))
        return false;
    slot->background = std::move(background);
    return true;
}

bool Background_Delete(int32_t index)
{
    BackgroundSlot* slot = SlotAt(index);
    if (slot == nullptr || slot->background == nullptr)
        return false;
    // Only the contents go; erasing the slot itself would shift each later background to another
    // index.
    slot->background.reset();
    slot->name.clear();
    return true;
}

int32_t Background_Duplicate(int32_t index)
{
    const CBackground* source = Background_Get(index);
    if (source == nullptr)
        return -1;
    const int32_t copyIndex = Background_AddEmpty();
    // NOTE: the source's pointer stays valid: the slots hold their
    // backgrounds by pointer, and only the slot array moved.
    CBackground* copy = Background_Get(copyIndex);
    copy->Assign(*source);
    // Assign has just copied either a bitmap or a shared page entry. With a bitmap this call
    // changes nothing, so its answer is not needed.
    copy->MakeBitmapFromPage();
    return copyIndex;
}

bool Background_Assign(int32_t destination, int32_t source)
{
    BackgroundSlot* to = SlotAt(destination);
    const CBackground* from = Background_Get(source);
    if (to == nullptr || from == nullptr)
        return false;
    // Both indices have been checked by now, so a refused assignment never leaves a new background
    // behind. Filling the slot does not move the array, and `from` stays valid.
    if (to->background == nullptr)
        to->background = std::make_unique<CBackground>();
    to->background->Assign(*from);
    return true;
}
