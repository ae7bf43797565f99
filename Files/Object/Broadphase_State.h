// What the collision broadphase keeps beside its grids, in one record
// (Broadphase): whether the sequences offer grids at all, and the instances
// whose boxes may have moved since they were filed.
#pragma once

#include <vector>

class CInstance;

/// The broadphase's state.
struct BroadphaseState
{
    /// False makes the sequences offer no grid (SLinkedList::Grid and
    /// RoomInstanceList::Grid answer null), so that every collision query
    /// walks its sequence: the plain walk the broadphase is tested against.
    bool Enabled = true;
    /// The stale list: instances whose boxes may have moved since they were
    /// filed (see Broadphase_Refresh).
    std::vector<CInstance*> Stale;
};
extern BroadphaseState Broadphase;

/// Puts the broadphase back as the program starts: the grids on, and the
/// instances still on the stale list refiled, which empties it. Start-up
/// finds the record so (the instances leave the list as they are deleted),
/// so only tests call it.
void Broadphase_Reset();
