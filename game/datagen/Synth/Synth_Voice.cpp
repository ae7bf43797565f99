// The formant voice of the player's lines.
#include "game/datagen/Synth/Synth_Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace datagen::synth {

namespace {

// What the mouth does during a phone: the first three resonances of the
// tract (an adult male's), how much voicing, breath and frication sound,
// and where the frication noise lies.
struct Target
{
    float f1 = 500.0f, f2 = 1500.0f, f3 = 2500.0f;
    float voicing = 0.0f, breath = 0.0f, frication = 0.0f;
    float fricationHz = 4000.0f, fricationQ = 1.0f;
    bool nasal = false;
    bool borrows = false; // no mouth shape of its own: takes the next phone's
};

struct PhoneEntry
{
    std::string_view name;
    Target target;
};

// clang-format off
constexpr PhoneEntry PHONES[] = {
    // Vowels.
    {"i",     {270, 2290, 3010, 1.0f}},
    {"ih",    {390, 1990, 2550, 1.0f}},
    {"e",     {530, 1840, 2480, 1.0f}},
    {"ae",    {660, 1720, 2410, 1.0f}},
    {"a",     {730, 1090, 2440, 1.0f}},
    {"uh",    {640, 1190, 2390, 1.0f}},
    {"schwa", {500, 1500, 2500, 0.9f}},
    {"o",     {570,  840, 2410, 1.0f}},
    {"oo",    {440, 1020, 2240, 1.0f}},
    {"u",     {300,  870, 2240, 1.0f}},
    {"er",    {490, 1350, 1690, 1.0f}},
    // Glides, liquids, nasals.
    {"y",     {260, 2200, 3000, 0.8f}},
    {"w",     {300,  700, 2200, 0.8f}},
    {"l",     {360, 1000, 2500, 0.75f}},
    {"r",     {310, 1060, 1380, 0.8f}},
    {"m",     {250, 1000, 2200, 0.55f, 0, 0, 0, 0, true}},
    {"n",     {250, 1500, 2500, 0.55f, 0, 0, 0, 0, true}},
    // Fricatives.
    {"h",     {500, 1500, 2500, 0.0f, 1.0f, 0.0f, 0, 0, false, true}},
    {"s",     {400, 1600, 2600, 0.0f, 0.0f, 1.0f, 6000, 1.2f, false, true}},
    {"sh",    {400, 1800, 2400, 0.0f, 0.0f, 1.0f, 2800, 1.5f, false, true}},
    {"f",     {400, 1100, 2300, 0.0f, 0.0f, 0.35f, 4000, 0.4f}},
    {"th",    {400, 1500, 2500, 0.0f, 0.0f, 0.3f, 5000, 0.4f}},
    {"v",     {300, 1100, 2300, 0.5f, 0.0f, 0.3f, 3500, 0.5f}},
    {"dh",    {300, 1500, 2500, 0.5f, 0.0f, 0.25f, 4500, 0.5f}},
    // Plosives: the closure carries the place of articulation the
    // resonances bend toward; the release is a short burst.
    {"p",     {250,  900, 2200, 0.0f}},
    {"b",     {250,  900, 2200, 0.15f}},
    {"t",     {250, 1700, 2600, 0.0f}},
    {"d",     {250, 1700, 2600, 0.15f}},
    {"k",     {250, 1900, 2400, 0.0f}},
    {"g",     {250, 1900, 2400, 0.15f}},
    {"p+",    {250,  900, 2200, 0.0f, 0.2f, 1.0f, 1200, 0.5f}},
    {"b+",    {250,  900, 2200, 0.3f, 0.0f, 0.6f, 1200, 0.5f}},
    {"t+",    {250, 1700, 2600, 0.0f, 0.2f, 1.0f, 4500, 0.8f}},
    {"d+",    {250, 1700, 2600, 0.3f, 0.0f, 0.6f, 4000, 0.8f}},
    {"k+",    {250, 1900, 2400, 0.0f, 0.2f, 1.0f, 2000, 2.0f}},
    {"g+",    {250, 1900, 2400, 0.3f, 0.0f, 0.6f, 2000, 2.0f}},
    {"-",     {500, 1500, 2500, 0.0f, 0.0f, 0.0f, 0, 0, false, true}},
};
// clang-format on

// Glide times: the tract moves in about 15 ms, loudness switches in 4 ms,
// the pitch follows its contour over 50 ms.
constexpr float FORMANT_GLIDE = 0.015f;
constexpr float LOUDNESS_GLIDE = 0.004f;
constexpr float PITCH_GLIDE = 0.05f;
constexpr float OPEN_QUOTIENT = 0.6f;
// Frication against the voiced cascade's level: an "s" about 7 dB under a
// vowel, as in speech.
constexpr float FRICATION_GAIN = 0.25f;
// The lips radiate the highs better than the lows: a gentle lift of the
// highs and a cut under the voice's fundamental keep the voice from
// sounding muffled and boomy.
constexpr float LIP_LIFT = 0.6f;
constexpr float BODY_CUT_HZ = 150.0f;

const Target& Lookup(std::string_view name)
{
    for (const PhoneEntry& entry : PHONES)
        if (entry.name == name)
            return entry.target;
    std::fprintf(stderr, "brimbolt_datagen: unknown phone \"%.*s\"\n", static_cast<int>(name.size()), name.data());
    std::exit(1);
}

// The mouth shape a phone sounds with: a phone that borrows takes that of
// the next phone that has one (the "h" of "hurts" is already the "er").
Target Shape(std::span<const Phone> phones, size_t index)
{
    Target target = Lookup(phones[index].name);
    if (target.borrows) {
        for (size_t next = index + 1; next < phones.size(); ++next) {
            const Target& shape = Lookup(phones[next].name);
            if (!shape.borrows) {
                target.f1 = shape.f1;
                target.f2 = shape.f2;
                target.f3 = shape.f3;
                break;
            }
        }
    }
    target.voicing *= phones[index].loudness;
    target.breath *= phones[index].loudness;
    target.frication *= phones[index].loudness;
    return target;
}

} // namespace

Signal Voice_Speak(std::span<const Phone> phones, const VoiceStyle& style, Rng& rng, int32_t rate)
{
    float seconds = 0.0f;
    for (const Phone& phone : phones)
        seconds += phone.seconds;
    Signal signal(rate, seconds);
    const auto fs = static_cast<float>(rate);

    OnePole f1, f2, f3, voicing, breath, frication, fricationHz, pitch;
    Resonator r1, r2, r3, r4, r5;
    Svf fricationFilter;
    OnePole sourceTilt;
    Svf bodyCut;
    float previous = 0.0f;
    const Target first = Shape(phones, 0);
    f1.Set(first.f1);
    f2.Set(first.f2);
    f3.Set(first.f3);
    fricationHz.Set(first.fricationHz > 0 ? first.fricationHz : 4000.0f);
    pitch.Set(phones[0].pitch);

    float phase = 0.0f, periodJitter = 1.0f, pulseGain = 1.0f;
    uint32_t pulse = 0;
    size_t index = 0;
    float phoneEnd = phones[0].seconds;
    Target target = first;
    float fricationQ = first.frication > 0.0f ? first.fricationQ : 1.0f;
    for (size_t i = 0; i < signal.Size(); ++i) {
        const float t = signal.Time(i);
        while (t >= phoneEnd && index + 1 < phones.size()) {
            ++index;
            phoneEnd += phones[index].seconds;
            target = Shape(phones, index);
            if (target.frication > 0.0f)
                fricationQ = target.fricationQ;
        }
        const float widen = style.widen * (target.nasal ? 2.0f : 1.0f);
        const float a1 = f1.Glide(target.f1 * style.tract, FORMANT_GLIDE, fs);
        const float a2 = f2.Glide(target.f2 * style.tract, FORMANT_GLIDE, fs);
        const float a3 = f3.Glide(target.f3 * style.tract, FORMANT_GLIDE, fs);
        const float av = voicing.Glide(target.voicing, LOUDNESS_GLIDE, fs);
        const float ah = breath.Glide(target.breath, LOUDNESS_GLIDE, fs);
        const float af = frication.Glide(target.frication, LOUDNESS_GLIDE, fs);
        if (target.frication > 0.0f)
            fricationHz.Glide(target.fricationHz, LOUDNESS_GLIDE, fs);
        const float f0 = pitch.Glide(phones[index].pitch, PITCH_GLIDE, fs);

        // The glottal flow's slope over one period: a slow opening, then a
        // sharp closure, which is what excites the tract.
        phase += f0 * periodJitter / fs;
        if (phase >= 1.0f) {
            phase -= 1.0f;
            ++pulse;
            periodJitter = 1.0f + style.jitter * rng.Bipolar();
            pulseGain = (pulse % 2 == 1 ? 1.0f - style.creak : 1.0f) * (1.0f + 0.1f * rng.Bipolar());
        }
        float source = 0.0f;
        if (phase < OPEN_QUOTIENT) {
            const float x = phase / OPEN_QUOTIENT;
            source = 2.0f * x - 3.0f * x * x;
        }
        source = sourceTilt.Low(source * pulseGain, 5000.0f, fs);
        const bool open = phase < OPEN_QUOTIENT;
        const float noise = rng.Bipolar();
        const float aspiration = noise * (ah * 0.5f + style.breath * av * (open ? 1.0f : 0.3f));

        float tract = source * av + aspiration;
        tract = r1.Run(tract, a1, 90.0f * widen, fs);
        tract = r2.Run(tract, a2, 110.0f * widen, fs);
        tract = r3.Run(tract, a3, 170.0f * widen, fs);
        tract = r4.Run(tract, 3300.0f * style.tract, 250.0f * widen, fs);
        tract = r5.Run(tract, 3900.0f * style.tract, 300.0f * widen, fs);

        const float hiss = fricationFilter.Band(rng.Bipolar(), fricationHz.Value(), fricationQ, fs);
        const float mouth = tract + hiss * af * FRICATION_GAIN;
        signal.samples[i] = bodyCut.High(mouth - LIP_LIFT * previous, BODY_CUT_HZ, 0.7f, fs);
        previous = mouth;
    }

    float peak = 0.0f;
    for (const float x : signal.samples)
        peak = std::max(peak, std::fabs(x));
    if (peak > 0.0f)
        for (float& x : signal.samples)
            x = Drive(x * 0.9f / peak, style.drive);
    return signal;
}

} // namespace datagen::synth
