/*
 * Script built-ins that work either on the calling instance's skeleton or on a skeleton sprite
 * given by index. The checking members write -1 first, then test argument count and kinds, and
 * look the skeleton up last, so an early return leaves -1 as the answer. Members on self go
 * through SelfSkeleton, the draw and list members through SkeletonSprite. Both lookups answer null
 * without reporting, and of their callers just the list members turn that null into an error.
 * Texts taken from arguments are borrowed pointers, used within the call.
 */
#include "Files/Function/Function_Skeleton.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"
#include "Files/Support/Support_DsList.h"

#include <string>

// Text arguments are only ever read from Strings: where a member checks its
// arguments, any other kind is reported as the wrong type; where it checks
// nothing, it answers its first result.

namespace {

// Needs an exact match: too many arguments fail just as too few do. The checking members call it
// before they index args, because IsString and the direct args[i] reads have no bound of their
// own.
bool CountIs(int argc, int count, const char* name)
{
    if (argc == count)
        return true;
    ReportError((std::string(name) + ": Illegal argument count").c_str(), false);
    return false;
}

void TypeError(const char* name)
{
    ReportError((std::string(name) + ": Illegal argument type").c_str(), false);
}

// The index must already be known to lie below argc, through CountIs or an argc >= 1 test.
bool IsString(const ScriptValue* args, int index)
{
    return args[index].Kind() == VALUE_STRING;
}

// Self's skeleton, or null when self's sprite is not a skeleton sprite.
CSkeletonInstance* SelfSkeleton(CInstance* self)
{
    // Two absences are folded into one null here: no skeleton instance on self, and an instance
    // whose Skeleton() is null. A non-null answer therefore also proves that self is not null,
    // which F_SkeletonAnimationSet relies on when it writes to self.
    CSkeletonInstance* skeleton = self != nullptr ? self->GetSkeleton() : nullptr;
    return skeleton != nullptr && skeleton->Skeleton() != nullptr ? skeleton : nullptr;
}

void SetText(ScriptValue* result, const std::string& text)
{
    // What result held is released before it is overwritten. The text is a std::string of its own,
    // built by the caller before this point, so the release cannot take it away.
    ReleaseValue(result);
    *result = MakeString(text.c_str());
}

// A skeleton sprite's skeleton; null for a missing or other sprite.
const CSkeletonSprite* SkeletonSprite(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    // The kind alone is not enough, since a sprite marked as a skeleton can still have no skeleton
    // data attached.
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton == nullptr)
        return nullptr;
    // The sprite keeps ownership; callers use the pointer during the call and do not store it.
    return sprite->skeleton.get();
}

// The bone members: (bone text, map id); 1 or 0 by whether the bone and
// the map exist, -1 without a skeleton.
template <typename Operation>
void BoneMember(ScriptValue* result, CInstance* self, int argc, const ScriptValue* args, const char* name,
                Operation operation)
{
    // Set ahead of the checks so that a wrong count, a wrong kind and a missing skeleton all
    // answer -1.
    SetReal(result, -1.0);
    if (!CountIs(argc, 2, name))
        return;
    // Just the bone name has its kind checked. The map id is read loosely and goes to the
    // operation as it is.
    if (!IsString(args, 0)) {
        TypeError(name);
        return;
    }
    // With a skeleton the answer becomes 1 or 0 from the operation, so 0 means the skeleton was
    // there but the operation answered false, while -1 means it was not reached.
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        SetReal(result, operation(*skeleton, args[0].str, LooseInt(argc, args, 1)) ? 1.0 : 0.0);
}

// The list members: (sprite, list id) with their texts.
template <typename List>
void ListMember(ScriptValue* result, int argc, const ScriptValue* args, const char* name, List list)
{
    // Nothing later changes this value: the answer is -1 even when the list was filled, and the
    // texts come back through the list.
    SetReal(result, -1.0);
    if (!CountIs(argc, 2, name))
        return;
    // The sprite is resolved before the list, so a wrong sprite is reported even if the list id is
    // wrong too.
    const CSkeletonSprite* sprite = SkeletonSprite(LooseInt(argc, args, 0));
    if (sprite == nullptr) {
        std::string message = name;
        message += ": Sprite is not a Skeleton";
        ReportError(message.c_str(), false);
        return;
    }
    // The callback runs with a list that exists; a null from GetChecked skips it.
    if (CDS_List* target = DsListTable().GetChecked(LooseInt(argc, args, 1)))
        list(*sprite, target);
}

// The pose arguments of the draw members from `first` on: x, y, x scale,
// y scale, angle.
struct PoseArguments
{
    // Pose fills these by position, so their order must stay the order of the script arguments.
    float x, y, xScale, yScale, angle;
};

// Reads five arguments in a row. With first = 4, as in draw_skeleton, these are arguments 4 to 8,
// which leaves 9 for the colour and 10 for the last float. Callers have checked the count, so
// first + 4 is in range.
PoseArguments Pose(int argc, const ScriptValue* args, int first)
{
    return {LooseFloat(argc, args, first), LooseFloat(argc, args, first + 1), LooseFloat(argc, args, first + 2),
            LooseFloat(argc, args, first + 3), LooseFloat(argc, args, first + 4)};
}

// The animation and skin names of the draw members: a String's text, else
// none (the first animation, the default skin); false, reported, for
// another kind.
bool DrawNames(const ScriptValue* args, int first, int count, const char* name, const char** names)
{
    // Stops at the first argument of another kind, leaving the later entries of names unset, so a
    // caller must not read names after false. The pointers belong to args.
    for (int i = 0; i < count; ++i) {
        if (!IsString(args, first + i)) {
            TypeError(name);
            return false;
        }
        names[i] = args[first + i].str;
    }
    return true;
}

} // namespace

//----------------------------------------------------------------------------
// Animation of self

void F_SkeletonAnimationSet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 1, "skeleton_animation_set"))
        return;
    // Kinds are checked before the skeleton is looked up, so a wrong kind is reported even for an
    // instance without a skeleton.
    if (!IsString(args, 0)) {
        TypeError("skeleton_animation_set");
        return;
    }
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (skeleton == nullptr)
        return;
    skeleton->SetAnimation(args[0].str);
    // Self's frame position goes back to 0 with the new animation. The Ext variant below leaves
    // imageIndex alone.
    self->imageIndex = 0.0f;
    SetReal(result, 1.0);
}

void F_SkeletonAnimationSetExt(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 2, "skeleton_animation_set_ext"))
        return;
    // The track must be a Real here; it is not converted from another kind, although LooseInt then
    // reads it.
    if (!IsString(args, 0) || args[1].Kind() != VALUE_REAL) {
        TypeError("skeleton_animation_set_ext");
        return;
    }
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) {
        skeleton->SetAnimationExt(args[0].str, LooseInt(argc, args, 1));
        SetReal(result, 1.0);
    }
}

void F_SkeletonAnimationGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The argument counts as a track when it is the sole one. With none, or with two or more,
    // track 0 is asked for and nothing is reported.
    const int32_t track = argc == 1 ? LooseInt(argc, args, 0) : 0;
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // No skeleton gives an empty text, not -1, so the answer is a String either way.
    SetText(result, skeleton != nullptr ? skeleton->GetAnimationName(track) : std::string());
}

void F_SkeletonAnimationGetExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // Same work under a second name; the optional track is handled there.
    F_SkeletonAnimationGet(result, self, other, argc, args);
}

void F_SkeletonAnimationGetDuration(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // The argc test stands before IsString so that args[0] is not read when no argument was
    // passed. A wrong kind is not reported and leaves 0.
    if (skeleton != nullptr && argc >= 1 && IsString(args, 0))
        SetReal(result, skeleton->GetAnimationDuration(args[0].str));
}

void F_SkeletonAnimationClear(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Answers 0 whether or not there was a skeleton to clear, so a script cannot tell the two
    // apart.
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        skeleton->ClearTrack(LooseInt(argc, args, 0));
    SetReal(result, 0.0);
}

void F_SkeletonAnimationMix(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 3, "skeleton_animation_mix"))
        return;
    if (!IsString(args, 0) || !IsString(args, 1)) {
        TypeError("skeleton_animation_mix");
        return;
    }
    // The 1 says that self has a skeleton; SetMix gives nothing back here that would tell whether
    // both names were found.
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) {
        skeleton->SetMix(args[0].str, args[1].str, LooseFloat(argc, args, 2));
        SetReal(result, 1.0);
    }
}

//----------------------------------------------------------------------------
// Skin, attachments, collision drawing and bones of self

void F_SkeletonSkinSet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 1, "skeleton_skin_set"))
        return;
    if (!IsString(args, 0)) {
        TypeError("skeleton_skin_set");
        return;
    }
    // As with the mix, 1 means the call reached a skeleton, not that the skin name was known.
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) {
        skeleton->SetSkin(args[0].str);
        SetReal(result, 1.0);
    }
}

void F_SkeletonSkinGet(ScriptValue* result, CInstance* self, CInstance*, int, ScriptValue*)
{
    // Arguments are ignored, whatever their number, and a missing skeleton gives an empty text.
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    SetText(result, skeleton != nullptr ? skeleton->GetSkinName() : std::string());
}

void F_SkeletonAttachmentSet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 2, "skeleton_attachment_set"))
        return;
    if (!IsString(args, 0)) {
        TypeError("skeleton_attachment_set");
        return;
    }
    // A Real names a sprite, whose name is the attachment's (none when the
    // sprite does not exist); a String is the name itself.
    std::string attachment;
    // Keeps "no attachment" apart from "an empty name": a Real with no matching sprite passes null
    // to SetAttachment, while an empty String passes a pointer to an empty text.
    bool clear = false;
    if (args[1].Kind() == VALUE_REAL) {
        const CSprite* sprite = Sprite_Get(LooseInt(argc, args, 1));
        clear = sprite == nullptr;
        if (sprite != nullptr)
            attachment = sprite->name;
    } else if (IsString(args, 1)) {
        // A String can hold a null pointer, and assigning that to a std::string is undefined, so
        // it is turned into an empty text first.
        attachment = args[1].str != nullptr ? args[1].str : "";
    } else {
        TypeError("skeleton_attachment_set");
        return;
    }
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) {
        // The c_str() pointer is good until this function returns, as attachment lives in this
        // scope.
        skeleton->SetAttachment(args[0].str, clear ? nullptr : attachment.c_str());
        SetReal(result, 1.0);
    }
}

void F_SkeletonAttachmentGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // Tested in this order so args[0] is touched just when it was passed; its text is then used
    // only if a skeleton exists as well.
    const bool named = argc >= 1 && IsString(args, 0);
    SetText(result, skeleton != nullptr && named ? skeleton->GetAttachmentName(args[0].str) : std::string());
}

void F_SkeletonAttachmentCreate(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 8, "skeleton_attachment_create"))
        return;
    if (!IsString(args, 0)) {
        TypeError("skeleton_attachment_create");
        return;
    }
    const int32_t sprite = LooseInt(argc, args, 1);
    const int32_t subimage = LooseInt(argc, args, 2);
    // Refused without an error message, leaving -1: a missing sprite, or a subimage such as -1.
    // Subimage 0 goes through.
    if (!Sprite_Exists(sprite) || subimage < 0)
        return;
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) {
        // The pose takes arguments 3 to 7, the last five of the eight.
        const PoseArguments p = Pose(argc, args, 3);
        skeleton->CreateAttachmentFromSprite(args[0].str, sprite, subimage, p.x, p.y, p.xScale, p.yScale, p.angle);
        SetReal(result, 1.0);
    }
}

void F_SkeletonCollisionDrawSet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!CountIs(argc, 1, "skeleton_collision_draw_set"))
        return;
    if (args[0].Kind() != VALUE_REAL) {
        TypeError("skeleton_collision_draw_set");
        return;
    }
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) {
        // Strictly above one half: 0.5 turns the drawing off, 0.6 turns it on. The field is read
        // straight from the Real, which is why the kind was checked above.
        skeleton->drawBounds = args[0].real > 0.5;
        SetReal(result, 1.0);
    }
}

void F_SkeletonBoneDataGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The lambda just adapts the instance method to BoneMember, which does the checks and the
    // answer. The text passed along is the name shown in error messages.
    BoneMember(result, self, argc, args, "skeleton_bone_data_get",
               [](CSkeletonInstance& s, const char* bone, int32_t map) { return s.GetBoneData(bone, map); });
}

void F_SkeletonBoneDataSet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Same arguments and answers as the reading member, with the map handed to SetBoneData
    // instead.
    BoneMember(result, self, argc, args, "skeleton_bone_data_set",
               [](CSkeletonInstance& s, const char* bone, int32_t map) { return s.SetBoneData(bone, map); });
}

void F_SkeletonBoneStateGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    BoneMember(result, self, argc, args, "skeleton_bone_state_get",
               [](CSkeletonInstance& s, const char* bone, int32_t map) { return s.GetBoneState(bone, map); });
}

void F_SkeletonBoneStateSet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    BoneMember(result, self, argc, args, "skeleton_bone_state_set",
               [](CSkeletonInstance& s, const char* bone, int32_t map) { return s.SetBoneState(bone, map); });
}

//----------------------------------------------------------------------------
// Skeleton sprites

void F_DrawSkeleton(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    const char* names[2];
    // The order matters: DrawNames indexes arguments 1 and 2 without a bound, and || keeps it from
    // running after a wrong count.
    if (!CountIs(argc, 11, "draw_skeleton") || !DrawNames(args, 1, 2, "draw_skeleton", names))
        return;
    if (const CSkeletonSprite* sprite = SkeletonSprite(LooseInt(argc, args, 0))) {
        const PoseArguments p = Pose(argc, args, 4);
        // The frame in argument 3 goes through the truncating reader, not the rounding one. The
        // result is not set again, so the answer stays -1 after a successful draw.
        sprite->DrawPosed(names[0], names[1], LooseTruncated(argc, args, 3), p.x, p.y, p.xScale, p.yScale, p.angle,
                          GraphicsColourArg(argc, args, 9), LooseFloat(argc, args, 10));
    }
}

void F_DrawSkeletonTime(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    const char* names[2];
    if (!CountIs(argc, 11, "draw_skeleton_time") || !DrawNames(args, 1, 2, "draw_skeleton_time", names))
        return;
    if (const CSkeletonSprite* sprite = SkeletonSprite(LooseInt(argc, args, 0))) {
        const PoseArguments p = Pose(argc, args, 4);
        // Same argument layout as draw_skeleton, but argument 3 is a time and keeps its fraction.
        sprite->DrawAtTime(names[0], names[1], LooseFloat(argc, args, 3), p.x, p.y, p.xScale, p.yScale, p.angle,
                           GraphicsColourArg(argc, args, 9), LooseFloat(argc, args, 10));
    }
}

void F_DrawSkeletonCollision(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    const char* names[1];
    // One name instead of two, so what follows sits one place lower than in draw_skeleton: the
    // frame at 2 and the pose from 3 to 7.
    if (!CountIs(argc, 9, "draw_skeleton_collision") || !DrawNames(args, 1, 1, "draw_skeleton_collision", names))
        return;
    if (const CSkeletonSprite* sprite = SkeletonSprite(LooseInt(argc, args, 0))) {
        const PoseArguments p = Pose(argc, args, 3);
        sprite->DrawCollision(names[0], LooseTruncated(argc, args, 2), p.x, p.y, p.xScale, p.yScale, p.angle);
    }
}

void F_SkeletonAnimationList(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Count, sprite and list id are checked in ListMember; the lambda just picks which texts are
    // listed.
    ListMember(result, argc, args, "skeleton_animation_list",
               [](const CSkeletonSprite& s, CDS_List* list) { s.ListAnimations(list); });
}

void F_SkeletonSkinList(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ListMember(result, argc, args, "skeleton_skin_list",
               [](const CSkeletonSprite& s, CDS_List* list) { s.ListSkins(list); });
}

void F_SkeletonSlotData(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ListMember(result, argc, args, "skeleton_slot_data",
               [](const CSkeletonSprite& s, CDS_List* list) { s.ListSlots(list); });
}
