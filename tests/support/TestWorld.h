// A small hand-built world for tests of the runtime: objects in the object
// table, instances in a current room's active chain, in the instance hash
// and in their objects' lists.
#pragma once

#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "TestSupport.h"

#include <memory>
#include <vector>

namespace test {

class TestWorld
{
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    /// Adds object `index` with an optional parent (which must exist).
    CObject* AddObject(int32_t index, int32_t parent = -1);
    /// Adds an active instance of `objectIndex` with `id` at the end of the
    /// room's active chain, with `slotCount` slots (or a variable list).
    CInstance* AddInstance(int32_t id, int32_t objectIndex, int32_t slotCount = 0);
    /// Takes an instance out of its objects' lists, as deactivation does.
    void LeaveObjectLists(CInstance* instance);

    CRoom room;

private:
    /// First, so that it outlives the game: its code objects are freed through it.
    test::WorldWiring m_wiring;
    CRoom* m_oldRoom;
};

} // namespace test
