// Plain stand-ins for assets that have no recipe yet, so that the game data
// is complete whatever the content makers can draw: outlined frames with a
// frame marker, a grid background, boxed glyphs and a short tone.
#pragma once

#include "game/datagen/Datagen_Assets.h"

#include <cstdint>
#include <vector>

namespace datagen {

/// spec.frames frames of spec.width x spec.height: a translucent box with
/// an outline in a colour of the sprite's own, a cross at the origin and a
/// bar whose length tells the frame.
void Placeholder_Sprite(const SpriteSpec& spec, std::vector<Image>& frames);

/// One transparent pixel per frame (the sprites nothing draws).
void Placeholder_Empty(const SpriteSpec& spec, std::vector<Image>& frames);

/// A dark grid of the background's size.
void Placeholder_Background(const BackgroundSpec& spec, Image& image);

/// The characters spec.first..spec.last as outlined boxes of about the
/// font's size on one page.
void Placeholder_Font(const FontSpec& spec, BakedFont& font);

/// A quiet 100 ms tone at 22050 samples a second.
void Placeholder_Sound(std::vector<int16_t>& samples, int32_t& frequency);

/// `milliseconds` of silence at 22050 samples a second.
void Silence(int32_t milliseconds, std::vector<int16_t>& samples, int32_t& frequency);

} // namespace datagen
