// The skeleton_* and draw_skeleton* built-ins of the graphics group: the
// calling instance's skeleton animation (animations, mixes, skin,
// attachments, bones, collision drawing), skeleton sprites drawn in a
// given pose, and their animations, skins and slots listed into ds lists.
#pragma once

#include "Files/Code/Code_Value.h"

class CInstance;

#define SKELETON_BUILTIN(name)                                                                                         \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

SKELETON_BUILTIN(F_SkeletonAnimationSet);
SKELETON_BUILTIN(F_SkeletonAnimationGet);
SKELETON_BUILTIN(F_SkeletonAnimationMix);
SKELETON_BUILTIN(F_SkeletonAnimationSetExt);
SKELETON_BUILTIN(F_SkeletonAnimationGetExt);
SKELETON_BUILTIN(F_SkeletonAnimationGetDuration);
SKELETON_BUILTIN(F_SkeletonAnimationClear);
SKELETON_BUILTIN(F_SkeletonSkinSet);
SKELETON_BUILTIN(F_SkeletonSkinGet);
SKELETON_BUILTIN(F_SkeletonAttachmentSet);
SKELETON_BUILTIN(F_SkeletonAttachmentGet);
SKELETON_BUILTIN(F_SkeletonAttachmentCreate);
SKELETON_BUILTIN(F_SkeletonCollisionDrawSet);
SKELETON_BUILTIN(F_SkeletonBoneDataGet);
SKELETON_BUILTIN(F_SkeletonBoneDataSet);
SKELETON_BUILTIN(F_SkeletonBoneStateGet);
SKELETON_BUILTIN(F_SkeletonBoneStateSet);
SKELETON_BUILTIN(F_DrawSkeleton);
SKELETON_BUILTIN(F_DrawSkeletonTime);
SKELETON_BUILTIN(F_DrawSkeletonCollision);
SKELETON_BUILTIN(F_SkeletonAnimationList);
SKELETON_BUILTIN(F_SkeletonSkinList);
SKELETON_BUILTIN(F_SkeletonSlotData);

#undef SKELETON_BUILTIN
