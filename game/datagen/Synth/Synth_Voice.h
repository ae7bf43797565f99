// A formant voice: a glottal pulse train and breath noise through a cascade
// of vocal-tract resonances, with fricatives and plosive bursts beside it.
// A line is spelt as a list of sounds of speech (phones), each with how long
// it lasts and the pitch the voice moves toward while it sounds; resonances
// and loudness glide from one phone to the next as a mouth would.
#pragma once

#include "game/datagen/Synth/Synth_Dsp.h"

#include <span>
#include <string_view>

namespace datagen::synth {

/// One phone of a line. Phones: vowels "i" "ih" "e" "ae" "a" "uh" "schwa"
/// "o" "oo" "u" "er"; glides and liquids "y" "w" "l" "r"; nasals "m" "n";
/// fricatives "h" "s" "sh" "f" "th" "v" "dh"; plosives as a closure "p"
/// "t" "k" "b" "d" "g" followed by its release "p+" "t+" "k+" "b+" "d+"
/// "g+"; "-" is silence.
struct Phone
{
    std::string_view name;
    float seconds = 0.1f;
    float pitch = 110.0f; // Hz the voice glides toward
    float loudness = 1.0f;
};

/// How a speaker sounds.
struct VoiceStyle
{
    float breath = 0.1f;   // aspiration noise under the voicing
    float creak = 0.2f;    // every other pulse weaker by this much (vocal fry)
    float jitter = 0.015f; // random pitch wobble from period to period
    float tract = 1.0f;    // formant scale: below 1 a longer, deeper tract
    float widen = 1.2f;    // formant bandwidth scale: wider sounds rougher
    float drive = 1.5f;    // soft clipping of the result
};

/// Speaks `phones` at `rate` samples a second, with `rng` for the noise.
Signal Voice_Speak(std::span<const Phone> phones, const VoiceStyle& style, Rng& rng, int32_t rate);

} // namespace datagen::synth
