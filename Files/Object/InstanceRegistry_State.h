// The instance registry in one record (InstanceRegistry): the live
// instances by id, the pending lists through which changes made during a
// step reach the room's chains, and the counters every new instance draws
// from.
#pragma once

#include "Files/Object/Instance_Main.h"
#include "Platform/Hash.h"

#include <cstdint>

/// The instance registry, under the engine's names.
struct InstanceRegistryState
{
    /// Live instances of the current room (both chains) by id. Temporary
    /// instances (id 0) never enter it. The rooms own the instances.
    Hash<CInstance> InstanceHash{INSTANCE_HASH_BUCKETS};
    /// Instances whose object changed this step.
    PendingInstanceList ObjectChangeList{PENDING_OBJECT_CHANGE};
    /// Instances whose place in the active chain must be redone.
    PendingInstanceList DepthChangeList{PENDING_DEPTH_CHANGE};
    /// Instances whose deactivated flag changed this step.
    PendingInstanceList ActivationChangeList{PENDING_ACTIVATION_CHANGE};
    /// Counter of event-dispatch passes; a new instance takes its value as
    /// its creation stamp, and a pass skips instances stamped after it
    /// started.
    uint64_t DispatchPassCounter = 0;
    /// The last instance id given out; a new id is the pre-incremented
    /// counter.
    int32_t LastInstanceId = 0;
};
extern InstanceRegistryState InstanceRegistry;

/// Puts the registry back as the program starts: the pending lists empty
/// (the instances still listed lose their marks), the hash empty (its
/// instances are left to the rooms that own them), both counters 0. Used by
/// start-up (InitRunner, once per run) and by tests.
void InstanceRegistry_Reset();
