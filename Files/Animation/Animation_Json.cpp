// The JSON skeleton reader.
#include "Files/Animation/Animation_Json.h"

#include "Files/Animation/Animation_Atlas.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Frees a json-c object when it goes.
struct JsonRoot
{
    // The root holds the reference to the whole parsed tree. Pointers that Member and the array
    // calls return are borrowed from it and must not be freed or kept after it goes.
    json_object* object = nullptr;
    ~JsonRoot()
    {
        if (object != nullptr)
            json_object_put(object);
    }
};

// json-c stands for a JSON null with a null pointer, so a null member and an absent one look the
// same to the callers. An object argument of another type also gives null.
json_object* Member(json_object* object, const char* key)
{
    json_object* value = nullptr;
    if (object == nullptr || !json_object_is_type(object, json_type_object) ||
        !json_object_object_get_ex(object, key, &value))
        return nullptr;
    return value;
}

bool IsNumber(json_object* value)
{
    return json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int);
}

class Reader
{
public:
    // The error string belongs to the caller and must outlive the reader. Without an atlas, region
    // and mesh attachments fail, while bounding boxes can still be read.
    Reader(const CAtlas* atlas, std::string& error) : m_atlas(atlas), m_error(error) {}

    std::unique_ptr<SkeletonData> Read(json_object* root);

private:
    bool Fail(const char* what, const std::string& name = std::string())
    {
        // The first error is kept, since it is closest to the cause. The result is false in both
        // cases, so callers can write `return Fail(...)`, and a non-empty m_error also marks
        // failure for those who ignore a return value.
        if (m_error.empty())
            m_error = name.empty() ? std::string(what) : std::string(what) + ": " + name;
        return false;
    }

    // A finite number member (or the default when absent); false for a
    // member that is not a finite number.
    bool Number(json_object* object, const char* key, float fallback, float* out)
    {
        json_object* value = Member(object, key);
        if (value == nullptr) {
            *out = fallback;
            return true;
        }
        if (!IsNumber(value))
            return Fail("Not a number", key);
        const double number = json_object_get_double(value);
        // The limit is tested as a double, before narrowing. A float reaches about 3.4e38, so a
        // value that passes stays finite after the cast.
        if (!std::isfinite(number) || std::fabs(number) > 1e30)
            return Fail("Not a finite number", key);
        *out = static_cast<float>(number);
        return true;
    }

    // A string member; absent gives false with no error unless required.
    bool Text(json_object* object, const char* key, std::string* out, bool required)
    {
        // False has two meanings for an optional member: absent, with m_error still empty, or of
        // the wrong type, with m_error set. Callers tell them apart by m_error. In both cases *out
        // keeps the default the caller put there.
        json_object* value = Member(object, key);
        if (value == nullptr || json_object_is_type(value, json_type_null))
            return required ? Fail("Missing text", key) : false;
        if (!json_object_is_type(value, json_type_string))
            return Fail("Not a text", key);
        // The length is passed along, so a zero byte inside the text does not cut it short.
        out->assign(json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value)));
        return true;
    }

    bool Colour(json_object* object, const char* key, SkeletonColour* colour);
    bool FloatArray(json_object* array, const char* what, std::vector<float>* out);
    bool Curve(json_object* key, TimelineKey* out);
    bool Bones(json_object* root, SkeletonData& data);
    bool Slots(json_object* root, SkeletonData& data);
    bool Skins(json_object* root, SkeletonData& data);
    bool SkinAttachments(json_object* slots, Skin& skin, const SkeletonData& data);
    bool ReadAttachment(json_object* map, const std::string& key, const SkeletonData& data, Attachment* out);
    bool Vertices(json_object* map, int32_t vertexCount, const SkeletonData& data, Attachment* out);
    bool Animations(json_object* root, SkeletonData& data);
    bool Keys(json_object* array, TimelineType type, int32_t target, Animation& animation);

    const CAtlas* m_atlas;
    std::string& m_error;
};

bool Reader::Colour(json_object* object, const char* key, SkeletonColour* colour)
{
    std::string text;
    // An absent colour is a success and leaves the caller's value in place. This relies on m_error
    // being empty on entry, which holds because reading stops at the first failure.
    if (!Text(object, key, &text, false))
        return m_error.empty();
    if (text.size() != 8 && text.size() != 6)
        return Fail("Bad colour", text);
    float parts[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; i++) {
        unsigned int byte = 0;
        const std::string pair = text.substr(i * 2, 2);
        // Both characters are tested because sscanf alone would take pairs such as "+5" or "5g".
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])) || std::sscanf(pair.c_str(), "%2x", &byte) != 1)
            return Fail("Bad colour", text);
        // "ff8000" gives 1, 128/255 = about 0.502, and 0; with six digits the alpha keeps its
        // starting value of 1.
        parts[i] = static_cast<float>(byte) / 255.0f;
    }
    *colour = SkeletonColour{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool Reader::FloatArray(json_object* array, const char* what, std::vector<float>* out)
{
    out->clear();
    // An absent array reads as an empty one, so callers that need values must check the size
    // themselves.
    if (array == nullptr)
        return true;
    if (!json_object_is_type(array, json_type_array))
        return Fail("Not an array", what);
    const size_t count = json_object_array_length(array);
    // The count is limited before reserve, so a huge array is refused before memory is taken for
    // its floats.
    if (count > SKELETON_MAX_VERTICES * 8)
        return Fail("Too many values", what);
    out->reserve(count);
    for (size_t i = 0; i < count; i++) {
        json_object* value = json_object_array_get_idx(array, i);
        if (value == nullptr || !IsNumber(value))
            return Fail("Not a number", what);
        const double number = json_object_get_double(value);
        if (!std::isfinite(number) || std::fabs(number) > 1e30)
            return Fail("Not a finite number", what);
        out->push_back(static_cast<float>(number));
    }
    return true;
}

bool Reader::Curve(json_object* key, TimelineKey* out)
{
    json_object* curve = Member(key, "curve");
    // Without a curve the key keeps its default, linear. So does a key whose curve is a text other
    // than "stepped".
    if (curve == nullptr)
        return true;
    if (json_object_is_type(curve, json_type_string)) {
        if (std::string(json_object_get_string(curve)) == "stepped")
            out->curve = CURVE_STEPPED;
        return true;
    }
    float values[4] = {0, 0, 1, 1};
    if (json_object_is_type(curve, json_type_array)) {
        std::vector<float> list;
        if (!FloatArray(curve, "curve", &list))
            return false;
        if (list.size() != 4)
            return Fail("Bad curve");
        std::copy(list.begin(), list.end(), values);
    } else if (IsNumber(curve)) {
        // In this form the first control is the "curve" member itself and the rest are its
        // siblings. A key with "curve": 0.25 and "c3": 0.75 gives the controls 0.25, 0, 0.75, 1.
        if (!Number(key, "curve", 0, &values[0]) || !Number(key, "c2", 0, &values[1]) ||
            !Number(key, "c3", 1, &values[2]) || !Number(key, "c4", 1, &values[3]))
            return false;
    } else {
        return Fail("Bad curve");
    }
    // The x controls stay inside 0..1 so that x rises with t.
    values[0] = std::clamp(values[0], 0.0f, 1.0f);
    // The y controls are left as given, so a curve may overshoot its end values.
    // Animation_CurvePercent searches on x, and that search needs x to rise.
    values[2] = std::clamp(values[2], 0.0f, 1.0f);
    out->curve = CURVE_BEZIER;
    std::copy(values, values + 4, out->bezier);
    return true;
}

// Bones are read in order and added one by one, so the result keeps the rule that a parent's index
// is smaller than its child's. Code that walks the vector forwards can rely on it.
bool Reader::Bones(json_object* root, SkeletonData& data)
{
    json_object* bones = Member(root, "bones");
    if (bones == nullptr)
        return true;
    if (!json_object_is_type(bones, json_type_array))
        return Fail("Not an array", "bones");
    const size_t count = json_object_array_length(bones);
    if (count > SKELETON_MAX_BONES)
        return Fail("Too many bones");
    for (size_t i = 0; i < count; i++) {
        json_object* map = json_object_array_get_idx(bones, i);
        BoneData bone;
        bone.index = static_cast<int32_t>(i);
        if (!Text(map, "name", &bone.name, true))
            return false;
        std::string parent;
        if (Text(map, "parent", &parent, false)) {
            // The bone being read is not in the vector yet, so naming itself or a later bone as
            // its parent fails here.
            bone.parent = data.FindBone(parent);
            if (bone.parent < 0)
                return Fail("Parent bone not found", parent);
        } else if (!m_error.empty()) {
            return false;
        }
        if (!Number(map, "length", 0, &bone.length) || !Number(map, "x", 0, &bone.x) || !Number(map, "y", 0, &bone.y) ||
            !Number(map, "rotation", 0, &bone.rotation) || !Number(map, "scaleX", 1, &bone.scaleX) ||
            !Number(map, "scaleY", 1, &bone.scaleY) || !Number(map, "shearX", 0, &bone.shearX) ||
            !Number(map, "shearY", 0, &bone.shearY))
            return false;
        data.bones.push_back(std::move(bone));
    }
    return true;
}

bool Reader::Slots(json_object* root, SkeletonData& data)
{
    json_object* slots = Member(root, "slots");
    if (slots == nullptr)
        return true;
    if (!json_object_is_type(slots, json_type_array))
        return Fail("Not an array", "slots");
    const size_t count = json_object_array_length(slots);
    if (count > SKELETON_MAX_SLOTS)
        return Fail("Too many slots");
    for (size_t i = 0; i < count; i++) {
        json_object* map = json_object_array_get_idx(slots, i);
        SlotData slot;
        slot.index = static_cast<int32_t>(i);
        std::string bone;
        if (!Text(map, "name", &slot.name, true) || !Text(map, "bone", &bone, true))
            return false;
        // Bones must have been read before slots, since the name is resolved to an index here.
        slot.bone = data.FindBone(bone);
        if (slot.bone < 0)
            return Fail("Slot bone not found", bone);
        if (!Colour(map, "color", &slot.colour))
            return false;
        // An absent or null attachment is a valid empty slot. A member of the wrong type also
        // gives false, so m_error has to be checked right after.
        slot.hasAttachment = Text(map, "attachment", &slot.attachmentName, false);
        if (!m_error.empty())
            return false;
        data.slots.push_back(std::move(slot));
    }
    return true;
}

bool Reader::Vertices(json_object* map, int32_t vertexCount, const SkeletonData& data, Attachment* out)
{
    std::vector<float> values;
    if (!FloatArray(Member(map, "vertices"), "vertices", &values))
        return false;
    // The posed result needs two floats per vertex in both layouts, however many bones move a
    // vertex.
    out->worldVerticesLength = vertexCount * 2;
    out->bones.clear();
    out->vertices.clear();
    // The length decides the layout: exactly two numbers per vertex are plain x, y, and `bones`
    // stays empty as the sign of it.
    if (values.size() == static_cast<size_t>(vertexCount) * 2) {
        out->vertices = std::move(values);
        return true;
    }
    // Weighted: per vertex a bone count, then index, x, y, weight per bone.
    size_t at = 0;
    for (int32_t v = 0; v < vertexCount; v++) {
        if (at >= values.size())
            return Fail("Too few vertices", out->name);
        // One vertex given as 1, 3, 10, 5, 1 is bound to a single bone, number 3, at 10, 5 with
        // weight 1. It adds 1, 3 to `bones` and 10, 5, 1 to `vertices`.
        const float countValue = values[at++];
        // The numbers arrive as floats, so range and wholeness are tested before the cast: 1.5 or
        // -1 is refused here.
        if (countValue < 0 || countValue > static_cast<float>(data.bones.size()) ||
            countValue != std::floor(countValue))
            return Fail("Bad bone count", out->name);
        const auto count = static_cast<int32_t>(countValue);
        // This covers the four reads per bone in the loop below, which has no length test of its
        // own. `at` is not past the size here, so the subtraction cannot wrap.
        if (values.size() - at < static_cast<size_t>(count) * 4)
            return Fail("Too few vertices", out->name);
        out->bones.push_back(count);
        for (int32_t b = 0; b < count; b++) {
            const float index = values[at++];
            if (index < 0 || index >= static_cast<float>(data.bones.size()) || index != std::floor(index))
                return Fail("Bone index out of range", out->name);
            out->bones.push_back(static_cast<int32_t>(index));
            out->vertices.push_back(values[at++]);
            out->vertices.push_back(values[at++]);
            out->vertices.push_back(values[at++]);
        }
    }
    // Left-over numbers mean that the counts and the list disagree, so the attachment is refused.
    if (at != values.size())
        return Fail("Too many vertices", out->name);
    return true;
}

bool Reader::ReadAttachment(json_object* map, const std::string& key, const SkeletonData& data, Attachment* out)
{
    if (!json_object_is_type(map, json_type_object))
        return Fail("Not an attachment", key);
    out->name = key;
    // The order matters: the name falls back to the key, then the path falls back to the name.
    // With key "head" and name "face" but no path, the region looked up in the atlas is "face".
    Text(map, "name", &out->name, false);
    out->path = out->name;
    Text(map, "path", &out->path, false);
    std::string type = "region";
    Text(map, "type", &type, false);
    // One test covers the three optional texts above, because a wrong type in one of them leaves
    // m_error set.
    if (!m_error.empty() || !Colour(map, "color", &out->colour))
        return false;

    if (type == "region") {
        out->type = ATTACHMENT_REGION;
        if (!Number(map, "x", 0, &out->x) || !Number(map, "y", 0, &out->y) ||
            !Number(map, "rotation", 0, &out->rotation) || !Number(map, "scaleX", 1, &out->scaleX) ||
            !Number(map, "scaleY", 1, &out->scaleY) || !Number(map, "width", 32, &out->width) ||
            !Number(map, "height", 32, &out->height))
            return false;
        const AtlasRegion* region = m_atlas != nullptr ? m_atlas->FindRegion(out->path.c_str()) : nullptr;
        if (region == nullptr)
            return Fail("Region not found in atlas", out->path);
        // The placement and size must be read before this call, which computes the corner offsets
        // from them.
        Attachment_SetRegion(*out, *region, m_atlas->pages[static_cast<size_t>(region->page)].rendererObject);
        return true;
    }
    if (type == "boundingbox") {
        out->type = ATTACHMENT_BOUNDING_BOX;
        float count = 0;
        if (!Number(map, "vertexCount", 0, &count))
            return false;
        // An absent count reads as 0 and fails here. The test for a whole number comes before the
        // cast that would drop a fraction.
        if (count < 1 || count > static_cast<float>(SKELETON_MAX_VERTICES) || count != std::floor(count))
            return Fail("Bad vertex count", key);
        return Vertices(map, static_cast<int32_t>(count), data, out);
    }
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        if (!FloatArray(Member(map, "uvs"), "uvs", &out->regionUVs))
            return false;
        // A mesh gives no vertex count of its own; it follows from the uvs, two numbers per
        // vertex, so they must be read before the vertices.
        const size_t vertexCount = out->regionUVs.size() / 2;
        if (vertexCount == 0 || out->regionUVs.size() % 2 != 0 || vertexCount > SKELETON_MAX_VERTICES)
            return Fail("Bad uvs", key);
        if (!Vertices(map, static_cast<int32_t>(vertexCount), data, out))
            return false;
        // The layout that Vertices found sets the type, not the name in the text: a "mesh" with
        // weights becomes a skinned mesh. A weighted list stores at least one count per vertex, so
        // `bones` is not empty then.
        out->type = out->bones.empty() ? ATTACHMENT_MESH : ATTACHMENT_SKINNED_MESH;
        std::vector<float> triangles;
        if (!FloatArray(Member(map, "triangles"), "triangles", &triangles))
            return false;
        if (triangles.size() % 3 != 0)
            return Fail("Bad triangles", key);
        // Indexes are held below the vertex count, so a triangle cannot point outside the mesh's
        // vertices or texture coordinates.
        for (float index : triangles) {
            if (index < 0 || index >= static_cast<float>(vertexCount) || index != std::floor(index))
                return Fail("Triangle index out of range", key);
            out->triangles.push_back(static_cast<uint16_t>(index));
        }
        float hull = 0;
        if (!Number(map, "hull", 0, &hull) || !Number(map, "width", 0, &out->width) ||
            !Number(map, "height", 0, &out->height))
            return false;
        // The text counts hull vertices, while hullLength counts floats: a hull of 4 is stored as
        // 8. A value outside the mesh is clamped to 0 or to the vertex count.
        out->hullLength = static_cast<int32_t>(std::clamp(hull, 0.0f, static_cast<float>(vertexCount))) * 2;
        const AtlasRegion* region = m_atlas != nullptr ? m_atlas->FindRegion(out->path.c_str()) : nullptr;
        if (region == nullptr)
            return Fail("Region not found in atlas", out->path);
        // This needs regionUVs, filled above, and works out meshUVs from them.
        Attachment_SetMeshRegion(*out, *region, m_atlas->pages[static_cast<size_t>(region->page)].rendererObject);
        return true;
    }
    return Fail("Unknown attachment type", type);
}

bool Reader::SkinAttachments(json_object* slots, Skin& skin, const SkeletonData& data)
{
    if (!json_object_is_type(slots, json_type_object))
        return Fail("Not a skin", skin.name);
    json_object_object_foreach(slots, slotName, attachments)
    {
        // Slots must have been read by now, as the skin refers to them by name.
        const int32_t slot = data.FindSlot(slotName);
        if (slot < 0)
            return Fail("Skin slot not found", slotName);
        if (!json_object_is_type(attachments, json_type_object))
            return Fail("Not a skin", skin.name);
        json_object_object_foreach(attachments, key, map)
        {
            auto attachment = std::make_unique<Attachment>();
            if (!ReadAttachment(map, key, data, attachment.get()))
                return false;
            // The map key is the member's name in the skin, not the attachment's own "name". A
            // slot finds it by that key even when the attachment is named otherwise.
            skin.attachments[{slot, std::string(key)}] = std::move(attachment);
        }
    }
    return true;
}

bool Reader::Skins(json_object* root, SkeletonData& data)
{
    json_object* skins = Member(root, "skins");
    if (skins == nullptr)
        return true;
    // Two layouts are taken: an object of skin names with their slots, or an array of objects with
    // "name" and "attachments".
    if (json_object_is_type(skins, json_type_object)) {
        json_object_object_foreach(skins, name, slots)
        {
            auto skin = std::make_unique<Skin>();
            skin->name = name;
            if (!SkinAttachments(slots, *skin, data))
                return false;
            data.skins.push_back(std::move(skin));
        }
    } else if (json_object_is_type(skins, json_type_array)) {
        const size_t count = json_object_array_length(skins);
        for (size_t i = 0; i < count; i++) {
            json_object* map = json_object_array_get_idx(skins, i);
            auto skin = std::make_unique<Skin>();
            if (!Text(map, "name", &skin->name, true))
                return false;
            // A skin without attachments is kept as an empty one, so a lookup by its name still
            // succeeds.
            json_object* attachments = Member(map, "attachments");
            if (attachments != nullptr && !SkinAttachments(attachments, *skin, data))
                return false;
            data.skins.push_back(std::move(skin));
        }
    } else {
        return Fail("Not a skin list", "skins");
    }
    // The pointer refers to the Skin itself, which the unique_ptr holds, so it stays valid if the
    // vector moves its elements.
    data.defaultSkin = data.FindSkin("default");
    return true;
}

bool Reader::Keys(json_object* array, TimelineType type, int32_t target, Animation& animation)
{
    if (!json_object_is_type(array, json_type_array))
        return Fail("Not a timeline", animation.name);
    const size_t count = json_object_array_length(array);
    // An empty list adds no timeline, so the timelines stored here have at least one key, and
    // keys.back() below is valid.
    if (count == 0)
        return true;
    if (count > SKELETON_MAX_KEYS)
        return Fail("Too many keys", animation.name);
    Timeline timeline;
    timeline.type = type;
    timeline.target = target;
    timeline.keys.resize(count);
    // The defaults are values that change nothing: a factor of 1 for scale, an offset of 0 for the
    // others. A scale key with just "x": 2 becomes 2, 1.
    const float fallback = type == TIMELINE_SCALE ? 1.0f : 0.0f;
    for (size_t i = 0; i < count; i++) {
        json_object* map = json_object_array_get_idx(array, i);
        TimelineKey& key = timeline.keys[i];
        if (!json_object_is_type(map, json_type_object))
            return Fail("Not a key", animation.name);
        if (!Number(map, "time", 0, &key.time))
            return false;
        // Equal times are allowed, for a sudden change, so code that divides by the time between
        // two keys must expect zero.
        if (key.time < 0 || (i > 0 && key.time < timeline.keys[i - 1].time))
            return Fail("Keys out of order", animation.name);
        bool ok = true;
        switch (type) {
        case TIMELINE_ROTATE:
            ok = Number(map, "angle", 0, &key.values[0]);
            break;
        case TIMELINE_TRANSLATE:
        case TIMELINE_SCALE:
        case TIMELINE_SHEAR:
            ok = Number(map, "x", fallback, &key.values[0]) && Number(map, "y", fallback, &key.values[1]);
            break;
        case TIMELINE_COLOUR: {
            SkeletonColour colour;
            // A key without a colour gets opaque white, the default of SkeletonColour.
            ok = Colour(map, "color", &colour);
            key.values[0] = colour.r;
            key.values[1] = colour.g;
            key.values[2] = colour.b;
            key.values[3] = colour.a;
            break;
        }
        case TIMELINE_ATTACHMENT:
            // A missing or null name is a valid key with hasAttachment false, which tells it apart
            // from a key that names an attachment.
            key.hasAttachment = Text(map, "name", &key.attachment, false);
            ok = m_error.empty();
            break;
        }
        // Attachment keys skip the curve, as a name cannot be blended, and keep the linear
        // default.
        if (!ok || (type != TIMELINE_ATTACHMENT && !Curve(map, &key)))
            return false;
    }
    // The keys are in time order, so the last one ends the timeline; the animation lasts as long
    // as its longest timeline.
    animation.duration = std::max(animation.duration, timeline.keys.back().time);
    animation.timelines.push_back(std::move(timeline));
    return true;
}

bool Reader::Animations(json_object* root, SkeletonData& data)
{
    json_object* animations = Member(root, "animations");
    if (animations == nullptr)
        return true;
    if (!json_object_is_type(animations, json_type_object))
        return Fail("Not an animation list", "animations");
    json_object_object_foreach(animations, name, map)
    {
        Animation animation;
        animation.name = name;
        json_object* bones = Member(map, "bones");
        if (bones != nullptr) {
            if (!json_object_is_type(bones, json_type_object))
                return Fail("Not a bone list", name);
            json_object_object_foreach(bones, boneName, timelines)
            {
                const int32_t bone = data.FindBone(boneName);
                if (bone < 0)
                    return Fail("Animation bone not found", boneName);
                // Timelines are added in the order of this table, whatever order the text has.
                // Other members of the bone are skipped without an error.
                static const std::pair<const char*, TimelineType> kinds[] = {
                    {"rotate", TIMELINE_ROTATE},
                    {"translate", TIMELINE_TRANSLATE},
                    {"scale", TIMELINE_SCALE},
                    {"shear", TIMELINE_SHEAR},
                };
                for (const auto& [kindName, kind] : kinds) {
                    // Member gives null when `timelines` is not an object, so such a bone adds no
                    // timelines.
                    json_object* keys = Member(timelines, kindName);
                    if (keys != nullptr && !Keys(keys, kind, bone, animation))
                        return false;
                }
            }
        }
        json_object* slots = Member(map, "slots");
        if (slots != nullptr) {
            if (!json_object_is_type(slots, json_type_object))
                return Fail("Not a slot list", name);
            json_object_object_foreach(slots, slotName, timelines)
            {
                // As with bones, an animation that names an unknown slot fails the whole read, not
                // just that timeline.
                const int32_t slot = data.FindSlot(slotName);
                if (slot < 0)
                    return Fail("Animation slot not found", slotName);
                json_object* colour = Member(timelines, "color");
                if (colour != nullptr && !Keys(colour, TIMELINE_COLOUR, slot, animation))
                    return false;
                json_object* attachment = Member(timelines, "attachment");
                if (attachment != nullptr && !Keys(attachment, TIMELINE_ATTACHMENT, slot, animation))
                    return false;
            }
        }
        data.animations.push_back(std::move(animation));
    }
    return true;
}

std::unique_ptr<SkeletonData> Reader::Read(json_object* root)
{
    if (!json_object_is_type(root, json_type_object)) {
        Fail("Not a skeleton");
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    json_object* skeleton = Member(root, "skeleton");
    if (skeleton != nullptr &&
        (!Number(skeleton, "width", 0, &data->width) || !Number(skeleton, "height", 0, &data->height)))
        return nullptr;
    // The order is fixed by the lookups: slots need bones, skins need slots and bones, and
    // animations need both. The first failure stops the chain, and the partly filled data is freed
    // on return.
    if (!Bones(root, *data) || !Slots(root, *data) || !Skins(root, *data) || !Animations(root, *data))
        return nullptr;
    return data;
}

} // namespace

std::unique_ptr<SkeletonData> CSkeletonJson::ReadSkeletonData(const char* text, size_t length)
{
    m_error.clear();
    // The length limit is there because json-c takes the length as an int, and the cast below
    // would not hold a larger one.
    if (text == nullptr || length > static_cast<size_t>(INT_MAX)) {
        m_error = "Invalid JSON";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        m_error = "Out of memory";
        return nullptr;
    }
    JsonRoot root;
    root.object = json_tokener_parse_ex(tokener, text, static_cast<int>(length));
    // The status must be read before the tokener is freed. The parsed tree does not depend on the
    // tokener and stays with `root`.
    const json_tokener_error status = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    // Text that breaks off early gives no object and the status "continue", so it fails here too.
    // A plain JSON null also gives a null object and is refused.
    if (root.object == nullptr || status != json_tokener_success) {
        m_error = std::string("Invalid JSON: ") + json_tokener_error_desc(status);
        return nullptr;
    }
    Reader reader(m_atlas, m_error);
    // The reader writes its errors straight into m_error. The data it returns holds copies of the
    // texts and numbers, so the JSON tree can go when `root` does.
    return reader.Read(root.object);
}

std::unique_ptr<SkeletonData> CSkeletonJson::ReadSkeletonDataFile(const char* path)
{
    std::string text;
    // The file's error replaces an older one. On success ReadSkeletonData clears m_error itself
    // before it parses.
    if (path == nullptr || !Animation_ReadFile(path, &text)) {
        m_error = std::string("Unable to read skeleton file: ") + (path != nullptr ? path : "");
        return nullptr;
    }
    return ReadSkeletonData(text.data(), text.size());
}
