/*
 * Poses one instance's skeleton from shared skeleton data, tests collisions against that pose and
 * lets callers change its animations, skin, attachments and bones. Setup builds the skeleton, the
 * animation state and the bounds; Update then advances the animation by the frames passed, places
 * the root bone and refreshes the world transforms and m_bounds. The collision tests pose first
 * and then ask m_bounds. The skeleton data is not owned and must outlive the instance, while
 * attachments made at run time belong to it in m_created.
 */
#include "Files/Sprite/Sprite_SkeletonInstance.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Image/Image_TextureServices.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Skeleton.h"
#include "Files/Support/Support_DsMap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// A number entry of the map under `key`; false when there is none.
bool MapNumber(CDS_Map& map, const char* key, float* out)
{
    // The key string serves just the lookup, so it is released before the early return. Without a
    // number under the key *out stays as it was, which lets SetBoneData and SetBoneState change
    // just the values a map holds.
    ScriptValue name = MakeString(key);
    const DsMapEntry* entry = map.Find(name);
    ReleaseValue(&name);
    if (entry == nullptr)
        return false;
    const ScriptValue& value = entry->value;
    switch (value.Kind()) {
    case VALUE_REAL:
        *out = static_cast<float>(value.real);
        return true;
    case VALUE_INT32:
        *out = static_cast<float>(value.i32);
        return true;
    case VALUE_INT64:
        *out = static_cast<float>(value.i64);
        return true;
    default:
        return false;
    }
}

} // namespace

// The null data makes an empty instance, which CopyFrom then builds from the source's data. The
// caller owns the result and gives it up through Sprite_DeleteSkeletonInstance.
CSkeletonInstance* Sprite_CopySkeletonInstance(const CSkeletonInstance& source)
{
    auto* copy = new CSkeletonInstance(static_cast<const SkeletonData*>(nullptr));
    copy->CopyFrom(source);
    return copy;
}

void Sprite_DeleteSkeletonInstance(CSkeletonInstance* skeleton)
{
    delete skeleton;
}

int32_t NullSkeleton_RoomSpeed()
{
    return 30;
}

SkeletonServicesRecord SkeletonServices;

// Length of one loop in frames, rounded: at room speed 30 a duration of 1.25 gives 37.5 + 0.5, so
// 38 frames. A very short animation can give 0, and Update then advances nothing. The roomSpeed
// service must be set before this runs.
int32_t Skeleton_LoopFrames(float duration)
{
    const int32_t speed = SkeletonServices.roomSpeed();
    return static_cast<int32_t>(std::trunc(static_cast<float>(speed) * duration + 0.5f));
}

// Takes a plain pointer to the sprite's data, so the sprite must not be freed or reloaded while
// the instance is in use. A sprite without data gives an instance without a skeleton.
CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite& sprite) : CSkeletonInstance(sprite.data.get()) {}

CSkeletonInstance::CSkeletonInstance(const SkeletonData* data)
{
    Setup(data);
}

CSkeletonInstance::~CSkeletonInstance()
{
    Dispose();
}

// Releases the animation state before the state data it was made from, and the skeleton before the
// created attachments its slots may point to. m_data is left alone, as it is not owned.
void CSkeletonInstance::Dispose()
{
    m_state.reset();
    m_stateData.reset();
    m_bounds.reset();
    m_skeleton.reset();
    m_created.clear();
    m_current = nullptr;
}

// Builds everything anew. m_bounds is made last and nowhere else, so a non-null m_bounds tells the
// collision tests that there is a skeleton too. Null data leaves the instance empty.
void CSkeletonInstance::Setup(const SkeletonData* data)
{
    Dispose();
    m_data = data;
    m_posed = false;
    if (data == nullptr)
        return;
    m_skeleton = std::make_unique<CSkeleton>(*data);
    if (!m_skeleton->bones.empty()) {
        // The root's starting scale is kept as a factor, because Update overwrites the root bone's
        // scale.
        baseScaleX = m_skeleton->bones[0].scaleX;
        baseScaleY = m_skeleton->bones[0].scaleY;
    }
    m_stateData = std::make_unique<CAnimationStateData>(*data);
    m_state = std::make_unique<CAnimationState>(*m_stateData);
    if (!data->animations.empty())
        PlayOnTrackZero(&data->animations[0]);
    if (data->defaultSkin != nullptr)
        m_skeleton->SetSkinByName(data->defaultSkin->name);
    m_skeleton->SetSlotsToSetupPose();
    m_bounds = std::make_unique<CSkeletonBounds>();
}

// Track 0 changes go through here so that m_current, whose duration gives the loop length, matches
// the track. lastFrame returns to 0, and the next Update counts its step from there. A null
// animation changes nothing.
void CSkeletonInstance::PlayOnTrackZero(const Animation* animation)
{
    if (m_state == nullptr || animation == nullptr)
        return;
    m_current = animation;
    lastFrame = 0;
    m_state->SetAnimation(0, animation, true);
}

int32_t CSkeletonInstance::LoopFrames() const
{
    return m_current != nullptr ? Skeleton_LoopFrames(m_current->duration) : 0;
}

//----------------------------------------------------------------------------
// Posing

void CSkeletonInstance::Update(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                               const std::function<void()>& beforePose)
{
    if (m_skeleton == nullptr || m_skeleton->bones.empty())
        return;
    CSkeleton& skeleton = *m_skeleton;
    Bone& root = skeleton.bones[0];
    // The root takes the size without its sign, and the sign goes to the flip flags below: xScale
    // -2 with a base of 1 gives a scale of 2 and flipX.
    const float sx = std::fabs(xScale * baseScaleX);
    const float sy = std::fabs(baseScaleY * yScale);
    // A skeleton never posed yet counts as changed, so that its first pose
    // always makes its world transforms.
    const bool changed = !m_posed || frame != lastFrame || x != skeleton.x || y != skeleton.y || sx != root.scaleX ||
                         sy != root.scaleY || angle != root.rotation;
    if (changed) {
        const int32_t loop = LoopFrames();
        if (loop > 0) {
            // Frames passed since the last pose, counted forward within the loop: with 30 frames,
            // going from 28 to 2 passes 4, and going from 5 back to 4 passes 29. The same frame
            // passes 0, and the pose is just applied again.
            const int32_t f = frame % loop;
            const int32_t g = lastFrame % loop;
            const int32_t passed = f < g ? f - g + loop : f - g;
            const float part = static_cast<float>(passed) / static_cast<float>(loop);
            // The step in seconds is the passed share of the loop: 4 of 30 frames in a 1 second
            // animation is about 0.133.
            m_state->Update(part * m_current->duration);
            m_state->Apply(skeleton);
        }
        lastFrame = frame;
        // Written after Apply, so that the caller's position, scale and angle replace whatever the
        // animation left in the root.
        skeleton.x = x;
        skeleton.y = y;
        skeleton.flipX = xScale * baseScaleX < 0.0f;
        skeleton.flipY = baseScaleY * yScale < 0.0f;
        root.scaleX = sx;
        root.scaleY = sy;
        root.rotation = angle;
    }
    if (!changed && !beforePose)
        return;
    m_posed = true;
    // The callback runs after the animation is applied and before the world transforms are made,
    // so bone values it sets reach this pose. Its presence also forces the transforms and bounds
    // to be redone for an unchanged pose.
    if (beforePose)
        beforePose();
    skeleton.UpdateWorldTransform();
    m_bounds->Update(skeleton, true);
}

bool CSkeletonInstance::GetBoundingBox(BoundingBox* box, int32_t frame, float x, float y, float xScale, float yScale,
                                       float angle)
{
    if (m_bounds == nullptr || m_bounds->polygons.empty())
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    // Half is added before the fraction is cut: 10.4 gives 10 and 10.6 gives 11.
    box->left = static_cast<int32_t>(std::trunc(m_bounds->minX + 0.5f));
    box->top = static_cast<int32_t>(std::trunc(m_bounds->minY + 0.5f));
    box->right = static_cast<int32_t>(std::trunc(m_bounds->maxX + 0.5f));
    box->bottom = static_cast<int32_t>(std::trunc(m_bounds->maxY + 0.5f));
    return true;
}

//----------------------------------------------------------------------------
// Collision tests

bool CSkeletonInstance::InPolygon(float px, float py) const
{
    return m_bounds != nullptr && m_bounds->ContainsPoint(px, py) != nullptr;
}

// Like the other tests, this poses first, since m_bounds describes the last pose made.
bool CSkeletonInstance::CollisionPoint(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                                       float px, float py)
{
    if (m_bounds == nullptr)
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    return InPolygon(px, py);
}

bool CSkeletonInstance::CollisionLine(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                                      float x1, float y1, float x2, float y2)
{
    if (m_bounds == nullptr)
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    return m_bounds->IntersectsSegment(x1, y1, x2, y2) != nullptr;
}

bool CSkeletonInstance::CollisionRectangle(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                                           float x1, float y1, float x2, float y2)
{
    if (m_bounds == nullptr)
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    // The diagonal and then the four sides; the first one that meets a polygon ends the test.
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1},
    };
    for (const auto& s : segments) {
        if (m_bounds->IntersectsSegment(s[0], s[1], s[2], s[3]) != nullptr)
            return true;
    }
    return false;
}

bool CSkeletonInstance::CollisionSkeleton(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                                          CSkeletonInstance& other, const SpritePose& otherPose)
{
    if (m_bounds == nullptr || other.m_bounds == nullptr)
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    other.Pose(otherPose.frame, otherPose.x, otherPose.y, otherPose.xScale, otherPose.yScale, otherPose.angle);
    // Tries each edge of the other's polygons against this skeleton's bounds, so both must be
    // posed by now. Vertices are x, y pairs in one flat array, and the modulo closes the outline:
    // 4 vertices give the edges 0-1, 1-2, 2-3 and 3-0.
    for (const BoundsPolygon& polygon : other.m_bounds->polygons) {
        const size_t count = polygon.vertices.size() / 2;
        for (size_t i = 0; i < count; ++i) {
            const size_t j = (i + 1) % count;
            if (m_bounds->IntersectsSegment(polygon.vertices[i * 2], polygon.vertices[i * 2 + 1],
                                            polygon.vertices[j * 2], polygon.vertices[j * 2 + 1]) != nullptr)
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollisionSprite(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                                        int32_t spriteIndex, const SpritePose& spritePose)
{
    if (m_bounds == nullptr)
        return false;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr || sprite->frameCount <= 0)
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    const SpriteMask* mask = sprite->MaskOf(spritePose.frame);
    const BoundingBox& rect = spritePose.box;
    // Just the whole pixels where the two boxes overlap are tried, both ends included. When the
    // boxes lie well apart, a lower limit exceeds its upper one and nothing is tried.
    const auto left = static_cast<int32_t>(std::trunc(std::max(m_bounds->minX, static_cast<float>(rect.left))));
    const auto right = static_cast<int32_t>(std::trunc(std::min(m_bounds->maxX, static_cast<float>(rect.right))));
    const auto top = static_cast<int32_t>(std::trunc(std::max(m_bounds->minY, static_cast<float>(rect.top))));
    const auto bottom = static_cast<int32_t>(std::trunc(std::min(m_bounds->maxY, static_cast<float>(rect.bottom))));
    const double radians = static_cast<double>(spritePose.angle) * 0.017453292;
    const double c = std::cos(-radians), s = std::sin(-radians);
    for (int32_t i = left; i <= right; ++i) {
        for (int32_t j = top; j <= bottom; ++j) {
            // Takes the pixel back into the sprite: its offset from the position is turned back,
            // divided by the scale and moved by the origin. At angle 90 and scale 1, a pixel 10
            // above the position lands 10 to the right of the origin.
            const double dx = i - spritePose.x, dy = j - spritePose.y;
            const double fx = (c * dx + s * dy) / spritePose.xScale + sprite->originX;
            const double fy = (c * dy - s * dx) / spritePose.yScale + sprite->originY;
            // The negated form also refuses NaN, which a scale of 0 can give, before the casts to
            // integers. Values between -1 and 0 pass and are cut to 0.
            if (!(fx > -1.0 && fx < sprite->width && fy > -1.0 && fy < sprite->height))
                continue;
            const auto sx = static_cast<int32_t>(fx), sy = static_cast<int32_t>(fy);
            if (sx < 0 || sy < 0 || sx >= sprite->width || sy >= sprite->height)
                continue;
            if (mask != nullptr) {
                // The mask has one entry per pixel, row by row: in a sprite 16 wide, column 3 of
                // row 2 is entry 35. A 0 there is no hit; without a mask every pixel inside the
                // sprite goes on to the polygon test.
                const size_t at =
                    static_cast<size_t>(sy) * static_cast<size_t>(sprite->width) + static_cast<size_t>(sx);
                if (at >= mask->size() || (*mask)[at] == 0)
                    continue;
            }
            if (InPolygon(static_cast<float>(i), static_cast<float>(j)))
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollisionEllipse(int32_t frame, float x, float y, float xScale, float yScale, float angle,
                                         float x1, float y1, float x2, float y2)
{
    if (m_bounds == nullptr || m_skeleton == nullptr)
        return false;
    Pose(frame, x, y, xScale, yScale, angle);
    // Centre and radii are whole numbers made from the cut corners: x1 10 and x2 21 give a centre
    // of 15 and a radius of 5.
    const auto ix1 = static_cast<int32_t>(x1), iy1 = static_cast<int32_t>(y1);
    const auto ix2 = static_cast<int32_t>(x2), iy2 = static_cast<int32_t>(y2);
    const int32_t cx = (ix1 + ix2) / 2, cy = (iy1 + iy2) / 2;
    const int32_t rx = (ix2 - ix1) / 2, ry = (iy2 - iy1) / 2;
    const float bx = m_skeleton->x - m_bounds->minX, by = m_skeleton->y - m_bounds->minY;
    const float bw = m_bounds->maxX - m_bounds->minX, bh = m_bounds->maxY - m_bounds->minY;
    const bool plain = xScale == 1.0f && yScale == 1.0f && std::fabs(angle) < 0.0001f;
    const double a = -static_cast<double>(angle) * 3.1415927410125732 / 180.0;
    const double sa = std::sin(a), ca = std::cos(a);
    const auto left = static_cast<int32_t>(std::trunc(std::max(m_bounds->minX, x1)));
    const auto right = static_cast<int32_t>(std::trunc(std::min(m_bounds->maxX, x2)));
    const auto top = static_cast<int32_t>(std::trunc(std::max(m_bounds->minY, y1)));
    const auto bottom = static_cast<int32_t>(std::trunc(std::min(m_bounds->maxY, y2)));
    // A rectangle narrower or lower than 2 pixels has a radius of 0: the
    // ellipse is its centre point.
    const bool point = rx <= 0 || ry <= 0;
    for (int32_t i = left; i <= right; ++i) {
        for (int32_t j = top; j <= bottom; ++j) {
            if (point) {
                if (i != cx || j != cy)
                    continue;
            } else {
                // With radii 10 and 5, a pixel 6 across and 3 down gives 0.36 + 0.36 and is
                // inside; 8 across and 4 down gives 1.28 and is skipped.
                const double ex = static_cast<double>(i - cx) / rx, ey = static_cast<double>(j - cy) / ry;
                if (ex * ex + ey * ey > 1.0)
                    continue;
            }
            double lx, ly;
            // Unscaled and unturned, the place in the bounds box is the distance from its left and
            // top edges. Otherwise the pixel is first turned and scaled back about the given
            // position.
            if (plain) {
                lx = i - std::trunc(static_cast<double>(x - bx) - 0.5);
                ly = j - std::trunc(static_cast<double>(y - by) - 0.5);
            } else {
                lx = std::floor((sa * (j - y) + ca * (i - x)) / xScale + bx);
                ly = std::floor((ca * (j - y) - sa * (i - x)) / yScale + by);
            }
            if (lx >= 0.0 && lx < bw && ly >= 0.0 && ly < bh && InPolygon(static_cast<float>(i), static_cast<float>(j)))
                return true;
        }
    }
    return false;
}

//----------------------------------------------------------------------------
// Animations, skins and attachments

void CSkeletonInstance::SetAnimation(const char* name)
{
    if (m_data == nullptr)
        return;
    // Null picks the data's first animation. A name that is not found reaches PlayOnTrackZero as
    // null, which keeps the current one.
    if (name == nullptr) {
        if (!m_data->animations.empty())
            PlayOnTrackZero(&m_data->animations[0]);
        return;
    }
    PlayOnTrackZero(m_data->FindAnimation(name));
}

// Track 0 goes through PlayOnTrackZero because Update takes its loop length from there; other
// tracks are set on the state directly and leave that length alone. A null name means the first
// animation and works on track 0 only.
void CSkeletonInstance::SetAnimationExt(const char* name, int32_t track)
{
    if (m_data == nullptr || m_state == nullptr)
        return;
    const Animation* animation = nullptr;
    if (name == nullptr) {
        if (track != 0 || m_data->animations.empty())
            return;
        animation = &m_data->animations[0];
    } else {
        animation = m_data->FindAnimation(name);
        if (animation == nullptr)
            return;
    }
    if (track == 0) {
        PlayOnTrackZero(animation);
        return;
    }
    m_state->SetAnimation(track, animation, true);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const
{
    if (m_state == nullptr)
        return {};
    const TrackEntry* entry = m_state->GetCurrent(track);
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name : std::string();
}

// An unknown or null name gives 0 and a warning, so the result alone does not tell it from an
// animation of zero length.
float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const Animation* animation = m_data != nullptr && name != nullptr ? m_data->FindAnimation(name) : nullptr;
    if (animation == nullptr) {
        DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0.0f;
    }
    return animation->duration;
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration)
{
    if (m_stateData != nullptr && from != nullptr && to != nullptr)
        m_stateData->SetMixByName(from, to, duration);
}

// A track outside the state's range is ignored. Clearing track 0 leaves m_current set, so Update
// still takes its step from that animation.
void CSkeletonInstance::ClearTrack(int32_t track)
{
    if (m_state != nullptr && track >= 0 && track < m_state->TrackCount())
        m_state->ClearTrack(track);
}

// Null asks for the default skin. The slots then return to their setup pose, so attachments chosen
// with SetAttachment have to be set again after a skin change.
void CSkeletonInstance::SetSkin(const char* name)
{
    if (m_skeleton == nullptr)
        return;
    if (name != nullptr)
        m_skeleton->SetSkinByName(name);
    else if (m_data->defaultSkin != nullptr)
        m_skeleton->SetSkinByName(m_data->defaultSkin->name);
    m_skeleton->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const
{
    if (m_skeleton == nullptr || m_skeleton->GetSkin() == nullptr)
        return {};
    return m_skeleton->GetSkin()->name;
}

// Searches all skins of the data in order, not just the one in use, and then the created
// attachments; a created one is reached only if no skin has that name for the slot. Null empties
// the slot, and an unknown slot or attachment changes nothing.
void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachmentName)
{
    if (m_skeleton == nullptr || slotName == nullptr)
        return;
    const int32_t slot = m_skeleton->FindSlot(slotName);
    if (slot < 0)
        return;
    Slot& target = m_skeleton->slots[static_cast<size_t>(slot)];
    if (attachmentName == nullptr) {
        target.attachment = nullptr;
        return;
    }
    const std::string name = attachmentName;
    for (const std::unique_ptr<Skin>& skin : m_data->skins) {
        if (const Attachment* found = skin->Find(slot, name)) {
            target.attachment = found;
            return;
        }
    }
    for (const Created& created : m_created) {
        if (created.attachment->name == name) {
            target.attachment = created.attachment.get();
            return;
        }
    }
}

std::string CSkeletonInstance::GetAttachmentName(const char* slotName) const
{
    if (m_skeleton == nullptr || slotName == nullptr)
        return {};
    const int32_t slot = m_skeleton->FindSlot(slotName);
    if (slot < 0)
        return {};
    const Attachment* attachment = m_skeleton->slots[static_cast<size_t>(slot)].attachment;
    return attachment != nullptr ? attachment->name : std::string();
}

void CSkeletonInstance::AddCreated(const std::string& name, const AtlasPage& page, const AtlasRegion& region, float x,
                                   float y, float xScale, float yScale, float rotation)
{
    // Page and region are kept beside the attachment so that CopyFrom can make the same one again.
    // The attachment sits behind a pointer because slots hold its address, which must not move
    // when m_created grows.
    Created created;
    created.page = page;
    created.region = region;
    created.attachment = std::make_unique<Attachment>();
    Attachment& attachment = *created.attachment;
    attachment.type = ATTACHMENT_REGION;
    attachment.name = name;
    attachment.path = name;
    attachment.x = x;
    attachment.y = y;
    attachment.scaleX = xScale;
    attachment.scaleY = yScale;
    attachment.rotation = rotation;
    attachment.width = static_cast<float>(region.width);
    attachment.height = static_cast<float>(region.height);
    Attachment_SetRegion(attachment, region, page.rendererObject);
    m_created.push_back(std::move(created));
}

// Makes the attachment available under the name without putting it in a slot; SetAttachment does
// that. It needs a bitmap sprite whose page texture is in use, else it logs an error and adds
// nothing.
void CSkeletonInstance::CreateAttachmentFromSprite(const char* name, int32_t spriteIndex, int32_t frame, float x,
                                                   float y, float xScale, float yScale, float rotation)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr || m_skeleton == nullptr || name == nullptr)
        return;
    const TPE* entry = nullptr;
    if (sprite->kind == SPRITE_KIND_BITMAP && !sprite->pageEntries.empty() && sprite->frameCount > 0) {
        // The remainder keeps the sign of the frame: with 4 entries, frame -1 gives -1, and adding
        // 4 makes it 3.
        int32_t which = frame % static_cast<int32_t>(sprite->pageEntries.size());
        if (which < 0)
            which += static_cast<int32_t>(sprite->pageEntries.size());
        entry = sprite->pageEntries[static_cast<size_t>(which)];
    }
    const TextureEntry* texture = entry != nullptr ? TextureServices.inUse(entry->Get(TPE::TEXTURE)) : nullptr;
    if (texture == nullptr) {
        DebugConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprite->name.c_str());
        return;
    }
    AtlasPage page;
    page.name = sprite->name;
    page.rendererObject = entry->Get(TPE::TEXTURE);
    page.width = texture->imageWidth;
    page.height = texture->imageHeight;
    AtlasRegion region;
    region.name = name;
    region.width = region.originalWidth = sprite->width;
    region.height = region.originalHeight = sprite->height;
    // Page pixels become texture coordinates: with a texelWidth of 1/256, X 64 and W 32 give u
    // 0.25 and u2 0.375.
    region.u = static_cast<float>(entry->Get(TPE::X)) * texture->texelWidth;
    region.v = static_cast<float>(entry->Get(TPE::Y)) * texture->texelHeight;
    region.u2 = static_cast<float>(entry->Get(TPE::X) + entry->Get(TPE::W)) * texture->texelWidth;
    region.v2 = static_cast<float>(entry->Get(TPE::Y) + entry->Get(TPE::H)) * texture->texelHeight;
    AddCreated(name, page, region, x, y, xScale, yScale, rotation);
}

//----------------------------------------------------------------------------
// Bones through maps

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t mapId) const
{
    // Gives the setup values from the shared data, while GetBoneState gives the instance's current
    // ones. A bone without a parent adds no "parent" entry.
    CDS_Map* map = DS_Map_Get(mapId);
    const int32_t bone = m_data != nullptr && boneName != nullptr ? m_data->FindBone(boneName) : -1;
    if (map == nullptr || bone < 0)
        return false;
    const BoneData& data = m_data->bones[static_cast<size_t>(bone)];
    map->AddKeyValue("length", data.length, nullptr);
    map->AddKeyValue("x", data.x, nullptr);
    map->AddKeyValue("y", data.y, nullptr);
    map->AddKeyValue("angle", data.rotation, nullptr);
    map->AddKeyValue("xscale", data.scaleX, nullptr);
    map->AddKeyValue("yscale", data.scaleY, nullptr);
    if (data.parent >= 0)
        map->AddKeyValue("parent", 0.0, m_data->bones[static_cast<size_t>(data.parent)].name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t mapId)
{
    CDS_Map* map = DS_Map_Get(mapId);
    const int32_t bone = m_data != nullptr && boneName != nullptr ? m_data->FindBone(boneName) : -1;
    if (map == nullptr || bone < 0)
        return false;
    // The setup pose belongs to the sprite's skeleton data: every instance
    // of the sprite sees the change, as the setup values are shared.
    auto& data = const_cast<BoneData&>(m_data->bones[static_cast<size_t>(bone)]);
    // A key missing from the map leaves its value as it is; "parent" is not read.
    MapNumber(*map, "length", &data.length);
    MapNumber(*map, "x", &data.x);
    MapNumber(*map, "y", &data.y);
    MapNumber(*map, "angle", &data.rotation);
    MapNumber(*map, "xscale", &data.scaleX);
    MapNumber(*map, "yscale", &data.scaleY);
    return true;
}

// The world entries come from the last world transform made, so they do not show a SetBoneState
// until Update has run.
bool CSkeletonInstance::GetBoneState(const char* boneName, int32_t mapId) const
{
    CDS_Map* map = DS_Map_Get(mapId);
    const int32_t index = m_skeleton != nullptr && boneName != nullptr ? m_skeleton->FindBone(boneName) : -1;
    if (map == nullptr || index < 0)
        return false;
    const Bone& bone = m_skeleton->bones[static_cast<size_t>(index)];
    map->AddKeyValue("x", bone.x, nullptr);
    map->AddKeyValue("y", bone.y, nullptr);
    map->AddKeyValue("angle", bone.rotation, nullptr);
    map->AddKeyValue("xscale", bone.scaleX, nullptr);
    map->AddKeyValue("yscale", bone.scaleY, nullptr);
    map->AddKeyValue("worldX", bone.worldX, nullptr);
    map->AddKeyValue("worldY", bone.worldY, nullptr);
    // With a 0 and c 2, atan2 gives 90 degrees and worldScaleX is 2.
    map->AddKeyValue("worldAngle", std::atan2(bone.c, bone.a) / DEGREES_TO_RADIANS, nullptr);
    map->AddKeyValue("worldScaleX", std::sqrt(bone.a * bone.a + bone.c * bone.c), nullptr);
    map->AddKeyValue("worldScaleY", std::sqrt(bone.b * bone.b + bone.d * bone.d), nullptr);
    if (bone.parent >= 0)
        map->AddKeyValue("parent", 0.0, m_skeleton->bones[static_cast<size_t>(bone.parent)].data->name.c_str());
    return true;
}

// Sets the bone's local values only and ignores the map's world entries. Called from Update's
// callback, the change is used in the pose being made; at other times the animation may replace it
// when it is next applied.
bool CSkeletonInstance::SetBoneState(const char* boneName, int32_t mapId)
{
    CDS_Map* map = DS_Map_Get(mapId);
    const int32_t index = m_skeleton != nullptr && boneName != nullptr ? m_skeleton->FindBone(boneName) : -1;
    if (map == nullptr || index < 0)
        return false;
    Bone& bone = m_skeleton->bones[static_cast<size_t>(index)];
    MapNumber(*map, "x", &bone.x);
    MapNumber(*map, "y", &bone.y);
    MapNumber(*map, "angle", &bone.rotation);
    MapNumber(*map, "xscale", &bone.scaleX);
    MapNumber(*map, "yscale", &bone.scaleY);
    return true;
}

//----------------------------------------------------------------------------
// Copying

void CSkeletonInstance::CopyFrom(const CSkeletonInstance& other)
{
    // Copying an instance onto itself would make Setup dispose of the very skeleton to be copied.
    if (&other == this)
        return;
    Setup(other.m_data);
    if (m_skeleton == nullptr || other.m_skeleton == nullptr)
        return;
    // Track 0's animation is found again by name. PlayOnTrackZero sets lastFrame to 0, so the
    // Update at the end moves the copy as far into the loop as the source's last frame.
    const std::string track = other.GetAnimationName(0);
    if (!track.empty())
        PlayOnTrackZero(m_data->FindAnimation(track));
    if (const Skin* skin = other.m_skeleton->GetSkin()) {
        if (!skin->name.empty())
            m_skeleton->SetSkinByName(skin->name);
        else if (m_data->defaultSkin != nullptr)
            m_skeleton->SetSkinByName(m_data->defaultSkin->name);
    }
    m_skeleton->SetSlotsToSetupPose();
    // The copy makes its own created attachments, and they have to exist before the slots are
    // filled below, since SetAttachment looks them up by name.
    for (const Created& created : other.m_created) {
        const Attachment& a = *created.attachment;
        AddCreated(a.name, created.page, created.region, a.x, a.y, a.scaleX, a.scaleY, a.rotation);
    }
    for (const SlotData& slot : m_data->slots) {
        const int32_t theirs = other.m_skeleton->FindSlot(slot.name);
        if (theirs < 0)
            continue;
        const Attachment* attachment = other.m_skeleton->slots[static_cast<size_t>(theirs)].attachment;
        if (attachment != nullptr)
            SetAttachment(slot.name.c_str(), attachment->name.c_str());
    }
    // The mix keys can be passed on as they are because both instances use the same skeleton data.
    for (const auto& [pair, duration] : other.m_stateData->mixes)
        m_stateData->SetMix(pair.first, pair.second, duration);
    drawBounds = other.drawBounds;
    const Bone root = other.m_skeleton->bones.empty() ? Bone{} : other.m_skeleton->bones[0];
    m_skeleton->x = -other.m_skeleton->x;
    // Setup left m_posed false, so for a skeleton with bones this makes a full pose and fresh
    // bounds, whichever values already match.
    Update(other.lastFrame, other.m_skeleton->x, other.m_skeleton->y, root.scaleX, root.scaleY, root.rotation, nullptr);
}
