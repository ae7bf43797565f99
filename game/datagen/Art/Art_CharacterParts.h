// The groups of recipes that make up the characters' and the interface's
// art, gathered by Art_CharacterRecipes.
#pragma once

#include "game/datagen/Art/Art_Recipes.h"
#include "game/datagen/Art/Art_Rig.h"

namespace datagen {

/// The player: spawn marker, body, climb, punch and shot layers, head, death.
std::span<const ArtRecipe> Art_PlayerRecipes();
/// The legacy player, in his own colours and build.
std::span<const ArtRecipe> Art_LegacyPlayerRecipes();
/// Shells, ricochets, smoke, tracers and their sparks.
std::span<const ArtRecipe> Art_EffectRecipes();
/// Cursor, indicator, pause button, sticks, HUD badges and bars, tick, arrows.
std::span<const ArtRecipe> Art_InterfaceRecipes();

/// The colour of an ammunition type, from a sprite name that names it:
/// bird shot green, slug blue, 00 shot red.
Rgba Art_AmmoColour(const std::string& spriteName);

/// What sets one figure apart from another in the drawings they share.
struct FigureLook
{
    HumanBuild build;
    Rgba sleeves; // the upper arms' colour
    /// The head from the side, facing right, centred on the skull.
    void (*head)(const Pen& pen);
    /// The back of the head, centred at `centre`.
    void (*headBack)(Canvas& canvas, Vec2 centre);
};

/// A frame of climbing seen from behind; `frameCount` frames make one cycle.
void Figure_DrawClimb(Canvas& canvas, const FigureLook& look, int32_t frame, int32_t frameCount);
/// The fall of a shot figure about its feet, ending face down as a corpse,
/// over spec.frames frames.
void Figure_DrawDeath(const SpriteSpec& spec, std::vector<Image>& frames, const FigureLook& look);

} // namespace datagen
