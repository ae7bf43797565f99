// The game's variables by slot. Routines keep the game's globals in an
// array of 47 values and every instance's variables in an array of 307
// values, and address both by slot number: one name is one slot, whatever
// object uses it.
//
// Global slots follow the global names' order in the variable-name table
// (Game_Names.h); instance slots follow the order of the names used only on
// instances, with the three names that are globals as well (life, version,
// kills) placed where the game first uses them on an instance.
#pragma once

#include <cstdint>

// clang-format off

/// The global names, in slot order.
#define GAME_GLOBAL_SLOTS(X) \
    X(stack) \
    X(settings_interface_pad_left_x) \
    X(settings_interface_pad_left_y) \
    X(settings_interface_pad_right_x) \
    X(settings_interface_pad_right_y) \
    X(highscores_scores) \
    X(highscores_names) \
    X(dev_desktop) \
    X(settings_screen_full) \
    X(screen_alpha) \
    X(screen_background) \
    X(ops_mac) \
    X(ops_android) \
    X(ops_windows) \
    X(ops_ios) \
    X(dev_tablet) \
    X(dev_phone) \
    X(dev_browser) \
    X(scr_retina) \
    X(settings_audio_ambient) \
    X(settings_audio_effects) \
    X(settings_gore_show) \
    X(settings_team_message) \
    X(settings_team_identifier) \
    X(settings_team_show) \
    X(life) \
    X(version) \
    X(kills) \
    X(time) \
    X(aggression) \
    X(final) \
    X(input) \
    X(anim_speed) \
    X(debug) \
    X(player_spawner) \
    X(demon_spawner) \
    X(demon_time_min) \
    X(demon_time_max) \
    X(demon_spawned) \
    X(demons_max) \
    X(kvkb_returnKeyFunctionality) \
    X(kvkb_keyboardIsVisible) \
    X(kvkb_keyboardDidHide) \
    X(kvkb_returnKeyWasPressed) \
    X(kvkb_backspaceKeyWasPressed) \
    X(kvkb_lastKeyboardString) \
    X(kvkb_char_sprites)

/// The instance names, in slot order. SHARED marks the names that are also
/// globals: they have an instance slot, but their entry in the
/// variable-name table is the global one.
#define GAME_INSTANCE_SLOTS(OWN, SHARED) \
    OWN(child) \
    OWN(parent) \
    OWN(rand) \
    OWN(count) \
    OWN(i) \
    OWN(sound) \
    OWN(screens) \
    OWN(x_origin) \
    OWN(y_origin) \
    OWN(text) \
    OWN(x_center) \
    OWN(y_center) \
    OWN(name) \
    OWN(points) \
    OWN(value) \
    OWN(l) \
    OWN(state) \
    OWN(update) \
    OWN(default_team) \
    OWN(width) \
    OWN(height) \
    OWN(resize) \
    OWN(aspect) \
    OWN(create) \
    OWN(select) \
    OWN(offset) \
    OWN(start) \
    OWN(finish) \
    OWN(gap) \
    OWN(scroll) \
    OWN(auto_down) \
    OWN(auto_up) \
    OWN(drag) \
    OWN(drag_x) \
    OWN(drag_y) \
    OWN(drag_offset) \
    OWN(selection) \
    OWN(override) \
    OWN(y_pos) \
    OWN(hover) \
    OWN(selectable) \
    OWN(pos) \
    OWN(instance) \
    OWN(font) \
    OWN(text_on) \
    OWN(text_off) \
    OWN(colour_on) \
    OWN(colour_off) \
    OWN(colour_hover) \
    OWN(title) \
    OWN(selected) \
    OWN(toggle) \
    OWN(colour) \
    OWN(extra) \
    OWN(x1) \
    OWN(y1) \
    OWN(x2) \
    OWN(y2) \
    OWN(pre_state) \
    OWN(pre_hover) \
    OWN(loaded) \
    OWN(get) \
    OWN(sections) \
    OWN(sentance) \
    OWN(d) \
    OWN(click) \
    OWN(vuxa_x) \
    OWN(vuxa_y) \
    OWN(vuxa_width) \
    OWN(vuxa_height) \
    OWN(scale) \
    OWN(left_x) \
    OWN(left_y) \
    OWN(right_x) \
    OWN(right_y) \
    OWN(temp_x) \
    OWN(temp_y) \
    OWN(image) \
    OWN(radius) \
    OWN(touch) \
    OWN(touch_x) \
    OWN(touch_y) \
    OWN(pressed) \
    OWN(unique) \
    OWN(sprite) \
    OWN(stick) \
    SHARED(version) \
    OWN(finish_alpha) \
    OWN(finish_done) \
    OWN(btn_hs) \
    OWN(btn_play) \
    OWN(btn_end) \
    OWN(c_light_purple) \
    OWN(value_offset) \
    OWN(days) \
    OWN(hours) \
    OWN(minutes) \
    OWN(seconds) \
    OWN(suffix) \
    OWN(final_offset) \
    OWN(blink) \
    OWN(full) \
    OWN(blinking) \
    OWN(is_visible) \
    OWN(done) \
    OWN(new_input) \
    OWN(scores) \
    OWN(index) \
    OWN(startTextTimer) \
    OWN(startScreenAjust) \
    OWN(spawned) \
    OWN(spawner) \
    OWN(gui) \
    OWN(player) \
    OWN(weapon) \
    OWN(hud_sprite) \
    OWN(hud_sprite_bar) \
    SHARED(kills) \
    OWN(zeros) \
    OWN(x_offset) \
    OWN(y_offset) \
    OWN(campTimer) \
    OWN(volume) \
    OWN(timer) \
    OWN(block_index) \
    OWN(shadow_index) \
    OWN(sprBlocks) \
    OWN(sprBlocksNone) \
    OWN(sprBlocksBottom) \
    OWN(sprBlocksBottomLeft) \
    OWN(sprBlocksBottomAll) \
    OWN(sprBlocksBottomRight) \
    OWN(sprBlocksCenter) \
    OWN(sprBlocksLeft) \
    OWN(sprBlocksLeftAll) \
    OWN(sprBlocksLeftRight) \
    OWN(sprBlocksRight) \
    OWN(sprBlocksRightAll) \
    OWN(sprBlocksTop) \
    OWN(sprBlocksTopLeft) \
    OWN(sprBlocksTopAll) \
    OWN(sprBlocksTopRight) \
    OWN(sprBlocksTopBottom) \
    OWN(sprShadows) \
    OWN(sprShadowsAll) \
    OWN(sprShadowsLeft) \
    OWN(sprShadowsRight) \
    OWN(sprShadowsCenter) \
    OWN(left) \
    OWN(right) \
    OWN(top) \
    OWN(bottom) \
    OWN(sprTop) \
    OWN(sprCenter) \
    OWN(sprBottom) \
    OWN(shake) \
    OWN(shake_angle) \
    OWN(actual_angle) \
    OWN(up) \
    OWN(down) \
    OWN(downtap) \
    OWN(space) \
    OWN(lclick) \
    OWN(rclick) \
    OWN(canPunch) \
    OWN(punchIndex) \
    OWN(punchTime) \
    OWN(canShoot) \
    OWN(reloadIndex) \
    OWN(reloadTime) \
    OWN(reloadCock) \
    OWN(lastAttacked) \
    OWN(lastRegionX) \
    OWN(lastRegionY) \
    OWN(regionKills) \
    OWN(regionKillsMore) \
    OWN(regionTimer) \
    OWN(campRegionX) \
    OWN(campRegionY) \
    OWN(speed_walk) \
    OWN(speed_climb) \
    OWN(speed_jump) \
    OWN(speed_attack) \
    OWN(speed_attacked) \
    OWN(speed_punch) \
    OWN(speed_kickback) \
    OWN(speed_accel) \
    OWN(speed_slow) \
    OWN(speed_gravity) \
    OWN(isJumping) \
    OWN(isWalkingLeft) \
    OWN(isWalkingRight) \
    OWN(isClimbing) \
    OWN(isClimbingUp) \
    OWN(isClimbingDown) \
    OWN(isClimbingSliding) \
    OWN(isAttacked) \
    OWN(isFacingLeft) \
    OWN(isFacingRight) \
    OWN(isPunching) \
    OWN(isShooting) \
    OWN(sprSpeed) \
    OWN(sprRunningBody) \
    OWN(sprRunningHead) \
    OWN(sprShotgun) \
    OWN(sprClimb) \
    OWN(sprPunchShotgun) \
    OWN(sprPunchArm) \
    OWN(sprShootArm) \
    OWN(sprDie) \
    OWN(xscale) \
    OWN(ladder) \
    OWN(angle) \
    OWN(action) \
    OWN(head_angle) \
    OWN(punch_angle) \
    OWN(pad) \
    OWN(snap) \
    OWN(distance) \
    OWN(padding) \
    OWN(start_x) \
    OWN(start_y) \
    OWN(touch_timer) \
    OWN(active) \
    OWN(spin) \
    OWN(refresh) \
    OWN(steps) \
    OWN(dir) \
    OWN(sprite_tracer) \
    OWN(sprite_particle) \
    OWN(object_richochet) \
    SHARED(life) \
    OWN(xprev) \
    OWN(yprev) \
    OWN(spin_scale) \
    OWN(alpha) \
    OWN(flip) \
    OWN(last_enemy) \
    OWN(enemy) \
    OWN(enemies) \
    OWN(canAttack) \
    OWN(reloadAttack) \
    OWN(reloadAttacked) \
    OWN(alertCooldown) \
    OWN(ladderId) \
    OWN(blockId) \
    OWN(hit) \
    OWN(speed_run) \
    OWN(isStopped) \
    OWN(isAlerted) \
    OWN(isHitLeft) \
    OWN(isHitRight) \
    OWN(decision) \
    OWN(stop_max) \
    OWN(stop_min) \
    OWN(walk_reverse) \
    OWN(walk_stop) \
    OWN(walk_resume) \
    OWN(edge_leap) \
    OWN(edge_stop) \
    OWN(edge_reverse) \
    OWN(ladder_climb) \
    OWN(ladder_ignore) \
    OWN(ladder_up) \
    OWN(ladder_down) \
    OWN(isAlert) \
    OWN(sprDieHeadLeft) \
    OWN(sprDieCalvesLeft) \
    OWN(sprDieBackLeft) \
    OWN(sprDieFaceRight) \
    OWN(sprDieShinsRight) \
    OWN(sprDieChestRight) \
    OWN(sprDieFaceLeft) \
    OWN(sprDieShinsLeft) \
    OWN(sprDieChestLeft) \
    OWN(sprDieHeadRight) \
    OWN(sprDieCalvesRight) \
    OWN(sprDieBackRight) \
    OWN(block_underneth) \
    OWN(block_left) \
    OWN(block_right) \
    OWN(walk) \
    OWN(meeting_left) \
    OWN(meeting_right) \
    OWN(ladder_center) \
    OWN(ignore) \
    OWN(block_left_down) \
    OWN(block_right_down) \
    OWN(player_distance) \
    OWN(ladder_left) \
    OWN(ladder_right) \
    OWN(isJumpingLeft) \
    OWN(isJumpingRight) \
    OWN(sprHitRight) \
    OWN(sprHitLeft) \
    OWN(sprAlertLeft) \
    OWN(sprAlertRight) \
    OWN(sprStandingLeft) \
    OWN(sprStandingRight) \
    OWN(sprJumpingLeft) \
    OWN(sprJumpingRight) \
    OWN(sprRunningLeft) \
    OWN(sprWalkingLeft) \
    OWN(sprRunningRight) \
    OWN(sprWalkingRight) \
    OWN(sprClimbingDown) \
    OWN(sprClimbingUp)

// clang-format on

namespace game {

/// Global slots: GLOBAL_<name>.
enum GlobalSlot : int32_t
{
// The macro turns one list name into one enumerator, so `stack` becomes `GLOBAL_stack,`. The
// pasted prefix is needed because `life`, `version` and `kills` stand in both lists: these enums
// are unscoped and share the namespace, so the bare names would be declared twice. The comma
// belongs to the macro because the list puts nothing between its entries, and the last one also
// separates the final name from the count.
#define GAME_GLOBAL_SLOT(name) GLOBAL_##name,
    // No enumerator has an initialiser, so a slot number is simply the name's place in the list,
    // from 0: `stack` is 0, `settings_interface_pad_left_x` is 1 and `kvkb_char_sprites` is 46.
    // `GLOBAL_SLOT_COUNT` follows the last name and so comes out as 47, the number the game
    // descriptor hands to the runner. A name inserted in the middle raises every later slot by
    // one; the name records in Game_Names.cpp expand the same list and therefore move with it.
    GAME_GLOBAL_SLOTS(GAME_GLOBAL_SLOT)
#undef GAME_GLOBAL_SLOT
        GLOBAL_SLOT_COUNT
};

/// Instance slots: SLOT_<name>.
enum InstanceSlot : int32_t
{
// The macro takes a single name, like the global one, so that it can serve as either parameter of
// the instance list. With the `SLOT_` prefix, `SLOT_life` and `GLOBAL_life` are different numbers
// into different arrays: 231 among an instance's values, 25 among the globals. Using one in place
// of the other would still compile, since both convert to plain integers.
#define GAME_INSTANCE_SLOT(name) SLOT_##name,
    // The same macro is passed for OWN and SHARED, so a shared name takes up a slot like its
    // neighbours. Game_Names.cpp passes an empty macro for SHARED instead and gets 304 records for
    // 307 slots. An instance slot is therefore not an index into those records: `finish_alpha` has
    // slot 87 but record 86, as `version` before it has no record there. Skipping the shared names
    // here too would move every slot after `version` down.
    GAME_INSTANCE_SLOTS(GAME_INSTANCE_SLOT, GAME_INSTANCE_SLOT)
#undef GAME_INSTANCE_SLOT
        INSTANCE_SLOT_COUNT
};

// Adding or removing a name means changing these totals together with `VARIABLE_NAME_COUNT` in
// Game_Names.h. That count is 47 globals, plus 307 - 3 = 304 names used only on instances, plus 45
// built-in variables, which makes 396. Marking one more name SHARED leaves 307 as it is but drops
// a record, so the `INSTANCE_SLOT_COUNT - 3` check in Game_Names.cpp stops the build until the 3
// is changed as well.
static_assert(GLOBAL_SLOT_COUNT == 47 && INSTANCE_SLOT_COUNT == 307);
// A total cannot notice a name that moved within the list, so a few positions are pinned too. A
// name moved from the end to the front would keep the count at 47 but push `life` from 25 to 26
// and fail here. `demons_max` at 39 leaves slots 40 to 46 for the seven `kvkb_` names that close
// the list.
static_assert(GLOBAL_life == 25 && GLOBAL_version == 26 && GLOBAL_kills == 27 && GLOBAL_demons_max == 39);
// The three shared names are pinned because the distance between slot and name record grows by one
// at each of them. Slots up to 85 equal their record index; after `version` the record is one
// lower, after `kills` two and after `life` three. So `zeros`, slot 118, has record 116, and
// `sprClimbingUp`, slot 306, has record 303, which is entry 47 + 303 = 350 of the whole
// variable-name table. The last pin also ties the end of the list to the total of 307.
static_assert(SLOT_version == 86 && SLOT_kills == 117 && SLOT_life == 231 && SLOT_sprClimbingUp == 306);

} // namespace game
