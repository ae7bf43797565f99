/*
 * Starts the object table and answers, by index, whether an object exists and what it is called;
 * both lookups cope with a missing table.
 */
#include "Files/Object/Object_Hash.h"

#include "Files/Object/Object_Class.h"
#include "Files/Object/Objects_State.h"

void Object_Init()
{
    Objects.ObjectCount = 0;
    Objects.ObjectHash = std::make_unique<Hash<CObject>>(OBJECT_HASH_BUCKETS);
}

bool Object_Exists(int32_t index)
{
    return Object_Get(index) != nullptr;
}

const char* Object_GetName(int32_t index)
{
    CObject* object = Object_Get(index);
    return object != nullptr && object->name != nullptr ? object->name : "<undefined>";
}
