// The game's sounds, synthesised from recipes: cave water drops, demon
// growls and snarls, the end-of-game sting, the player's voice lines, the
// punch, the explosion and the shotgun. Every recipe draws its noise from a
// generator seeded by the sound's name, so the data comes out the same on
// every build.
#include "game/datagen/Datagen_Assets.h"
#include "game/datagen/Synth/Synth_Dsp.h"
#include "game/datagen/Synth/Synth_Voice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace datagen {

using namespace synth;

namespace {

constexpr int32_t RATE = 22050;
constexpr auto FS = static_cast<float>(RATE);

// ---------------------------------------------------------------------------
// Water drops: a sine whose pitch rises fast as the drop's bubble closes,
// dying in tens of milliseconds, in a cave's reverb.

struct Drop
{
    float at;           // seconds from the start
    float fromHz, toHz; // the chirp
    float chirpSeconds;
    float decaySeconds;
    float gain;
};

Signal Drops(std::initializer_list<Drop> drops, float seconds, float splash, Rng& rng)
{
    Signal dry(RATE, seconds);
    for (const Drop& drop : drops) {
        Sine sine;
        for (size_t i = 0; i < dry.Size(); ++i) {
            const float t = dry.Time(i) - drop.at;
            if (t < 0.0f)
                continue;
            const float f = drop.fromHz * std::pow(drop.toHz / drop.fromHz, std::min(t / drop.chirpSeconds, 1.0f));
            const float attack = std::min(t / 0.001f, 1.0f);
            dry.samples[i] += sine.Run(f, FS) * attack * std::exp(-t / drop.decaySeconds) * drop.gain;
        }
    }
    // The splash of the first drop hitting the pool.
    Svf splashFilter;
    const float start = drops.begin()->at;
    for (size_t i = 0; i < dry.Size(); ++i) {
        const float t = dry.Time(i) - start;
        if (t >= 0.0f && t < 0.03f)
            dry.samples[i] += splashFilter.Band(rng.Bipolar(), 4500.0f, 1.0f, FS) * splash * std::exp(-t / 0.004f);
    }
    // About a second of cave, faded over the last fifth of a second so the
    // tail does not stop dead.
    Reverb cave(FS, 1.6f, 0.78f, 0.35f);
    Signal wet(RATE, seconds);
    for (size_t i = 0; i < wet.Size(); ++i) {
        const float fade = std::min((seconds - wet.Time(i)) / 0.2f, 1.0f);
        wet.samples[i] = (dry.samples[i] + cave.Run(dry.samples[i]) * 0.4f) * fade;
    }
    return wet;
}

Signal WaterDrops1(Rng& rng)
{
    return Drops({{0.01f, 1100.0f, 2400.0f, 0.04f, 0.03f, 1.0f}}, 0.8f, 0.15f, rng);
}

Signal WaterDrops2(Rng& rng)
{
    return Drops({{0.01f, 800.0f, 1700.0f, 0.05f, 0.035f, 1.0f}, {0.13f, 1400.0f, 2900.0f, 0.03f, 0.02f, 0.4f}}, 0.85f,
                 0.1f, rng);
}

Signal WaterDrops3(Rng& rng)
{
    return Drops({{0.01f, 500.0f, 1300.0f, 0.06f, 0.05f, 1.0f}}, 0.9f, 0.35f, rng);
}

// ---------------------------------------------------------------------------
// Demons: three detuned saws and a sine under them with vibrato and a rough
// flutter, through a large creature's vowel formants, with a hiss, driven
// hard.

struct Growl
{
    float seconds;
    std::initializer_list<std::pair<float, float>> pitch;    // Hz over time
    std::initializer_list<std::pair<float, float>> envelope; // 0..1 over time
    std::initializer_list<std::pair<float, float>> openness; // 0 "o" .. 1 "a"
    float hiss;                                              // breath noise against the voice
    float roughness;                                         // depth of the flutter
    float drive;
};

Signal Demon(const Growl& growl, Rng& rng)
{
    Signal signal(RATE, growl.seconds);
    Saw saws[3] = {Saw(0.0f), Saw(0.31f), Saw(0.67f)};
    constexpr float DETUNE[3] = {1.0f, 1.009f, 0.987f};
    Sine sub, vibrato;
    OnePole flutter, wobble;
    Svf formant1, formant2, formant3, hissFilter;
    for (size_t i = 0; i < signal.Size(); ++i) {
        const float t = signal.Time(i);
        const float drift = wobble.Low(rng.Bipolar(), 8.0f, FS) * 4.0f;
        const float f0 = Breakpoints(growl.pitch, t) * (1.0f + 0.03f * vibrato.Run(5.5f, FS) + 0.02f * drift);
        float voice = 0.0f;
        for (int k = 0; k < 3; ++k)
            voice += saws[k].Run(f0 * DETUNE[k], FS);
        voice = voice / 3.0f + 0.3f * sub.Run(f0, FS);
        // A flutter of the throat around 30 Hz makes the growl a growl.
        const float rough =
            1.0f - growl.roughness * (0.5f + 0.5f * std::tanh(flutter.Low(rng.Bipolar(), 35.0f, FS) * 12.0f));
        const float open = Breakpoints(growl.openness, t);
        const float f1 = 380.0f + 220.0f * open, f2 = 700.0f + 300.0f * open, f3 = 1900.0f + 200.0f * open;
        const float shaped = formant1.Band(voice, f1, 4.0f, FS) + 0.7f * formant2.Band(voice, f2, 5.0f, FS) +
                             0.35f * formant3.Band(voice, f3, 6.0f, FS) + 0.25f * voice;
        const float hiss = hissFilter.Band(rng.Bipolar(), 3200.0f, 0.8f, FS) * growl.hiss;
        const float env = Breakpoints(growl.envelope, t);
        signal.samples[i] = Drive((shaped * rough + hiss * (0.6f + 0.4f * rough)) * env * 1.5f, growl.drive);
    }
    return signal;
}

Signal Dz1(Rng& rng) // alert: a rising, opening roar
{
    return Demon({1.0f,
                  {{0.0f, 52.0f}, {0.45f, 82.0f}, {1.0f, 58.0f}},
                  {{0.0f, 0.0f}, {0.15f, 0.8f}, {0.5f, 1.0f}, {0.75f, 0.7f}, {1.0f, 0.0f}},
                  {{0.0f, 0.0f}, {0.45f, 1.0f}, {1.0f, 0.6f}},
                  0.25f,
                  0.5f,
                  3.0f},
                 rng);
}

Signal Dz2(Rng& rng) // alert: a hiss breaking into a growl
{
    return Demon({0.9f,
                  {{0.0f, 70.0f}, {0.35f, 70.0f}, {0.55f, 96.0f}, {0.9f, 62.0f}},
                  {{0.0f, 0.0f}, {0.08f, 0.6f}, {0.35f, 0.7f}, {0.5f, 1.0f}, {0.9f, 0.0f}},
                  {{0.0f, 0.2f}, {0.5f, 1.0f}, {0.9f, 0.8f}},
                  0.9f,
                  0.6f,
                  3.0f},
                 rng);
}

Signal Dz3(Rng& rng) // attack: a short, sharp snarl
{
    return Demon({0.55f,
                  {{0.0f, 92.0f}, {0.12f, 125.0f}, {0.55f, 70.0f}},
                  {{0.0f, 0.0f}, {0.02f, 1.0f}, {0.25f, 0.8f}, {0.55f, 0.0f}},
                  {{0.0f, 0.7f}, {0.15f, 1.0f}, {0.55f, 0.5f}},
                  0.45f,
                  0.8f,
                  4.0f},
                 rng);
}

Signal Dz4(Rng& rng) // attack: a two-beat snarl
{
    return Demon({0.6f,
                  {{0.0f, 100.0f}, {0.22f, 76.0f}, {0.27f, 112.0f}, {0.6f, 60.0f}},
                  {{0.0f, 0.0f}, {0.02f, 1.0f}, {0.2f, 0.6f}, {0.25f, 0.15f}, {0.29f, 1.0f}, {0.6f, 0.0f}},
                  {{0.0f, 1.0f}, {0.22f, 0.5f}, {0.29f, 1.0f}, {0.6f, 0.4f}},
                  0.4f,
                  0.9f,
                  4.0f},
                 rng);
}

// ---------------------------------------------------------------------------
// The end-of-game sting: a slow A-minor figure falling onto its chord, in a
// dark, low-passed voice with a long room.

Signal Ending(Rng&)
{
    struct Note
    {
        float at, hz, seconds, gain;
    };
    // A2 C3 E3, the lament F3 -> E3, then the A-minor chord over a low A.
    constexpr Note NOTES[] = {
        {0.00f, 110.00f, 0.45f, 0.8f}, {0.30f, 130.81f, 0.45f, 0.8f}, {0.60f, 164.81f, 0.45f, 0.8f},
        {0.90f, 174.61f, 0.40f, 0.9f}, {1.20f, 164.81f, 0.45f, 0.8f}, {1.55f, 55.00f, 1.25f, 0.9f},
        {1.55f, 110.00f, 1.25f, 0.6f}, {1.55f, 130.81f, 1.25f, 0.5f}, {1.55f, 164.81f, 1.25f, 0.45f},
    };
    Signal dry(RATE, 2.8f);
    for (const Note& note : NOTES) {
        Saw a(0.0f), b(0.5f);
        Sine sub;
        Svf tone;
        const auto start = static_cast<size_t>(note.at * FS);
        for (size_t i = start; i < dry.Size(); ++i) {
            const float t = dry.Time(i) - note.at;
            const float env = std::min(t / 0.02f, 1.0f) * std::exp(-t / (note.seconds * 0.6f)) *
                              (t < note.seconds ? 1.0f : std::exp(-(t - note.seconds) / 0.08f));
            if (t > note.seconds + 0.6f)
                break;
            const float voice = 0.5f * (a.Run(note.hz * 1.004f, FS) + b.Run(note.hz * 0.996f, FS));
            const float cutoff = 300.0f + 900.0f * std::exp(-t / 0.25f);
            dry.samples[i] += (tone.Low(voice, cutoff, 0.9f, FS) + 0.5f * sub.Run(note.hz, FS)) * env * note.gain;
        }
    }
    Reverb hall(FS, 1.3f, 0.86f, 0.5f);
    Signal wet(RATE, dry.Time(dry.Size()));
    for (size_t i = 0; i < wet.Size(); ++i) {
        const float t = wet.Time(i);
        const float tail = t > 2.6f ? 1.0f - (t - 2.6f) / 0.2f : 1.0f;
        wet.samples[i] = (dry.samples[i] + hall.Run(dry.samples[i]) * 0.4f) * tail;
    }
    return wet;
}

// ---------------------------------------------------------------------------
// The player's lines: one gruff man, a little out of breath.

constexpr VoiceStyle GRUFF{0.16f, 0.28f, 0.02f, 0.94f, 1.35f, 2.2f};

Signal Say(std::initializer_list<Phone> phones, Rng& rng)
{
    const Phone* begin = phones.begin();
    return Voice_Speak({begin, phones.size()}, GRUFF, rng, RATE);
}

Signal BmUgh(Rng& rng)
{
    return Say({{"h", 0.04f, 125.0f, 0.6f},
                {"uh", 0.16f, 118.0f},
                {"uh", 0.12f, 92.0f, 0.85f},
                {"g", 0.05f, 85.0f},
                {"g+", 0.02f, 85.0f, 0.7f},
                {"h", 0.06f, 80.0f, 0.3f},
                {"-", 0.04f, 80.0f}},
               rng);
}

Signal BmOhYeah(Rng& rng)
{
    return Say({{"o", 0.14f, 108.0f},
                {"oo", 0.07f, 122.0f},
                {"y", 0.07f, 118.0f},
                {"e", 0.16f, 165.0f},
                {"schwa", 0.2f, 96.0f, 0.9f},
                {"h", 0.06f, 90.0f, 0.3f},
                {"-", 0.04f, 90.0f}},
               rng);
}

Signal BmOuch(Rng& rng)
{
    return Say({{"a", 0.12f, 172.0f},
                {"oo", 0.09f, 138.0f},
                {"t", 0.05f, 130.0f},
                {"t+", 0.015f, 130.0f, 0.6f},
                {"sh", 0.14f, 130.0f, 0.8f},
                {"-", 0.04f, 130.0f}},
               rng);
}

Signal BmThatHurts(Rng& rng)
{
    return Say({{"dh", 0.06f, 118.0f},
                {"ae", 0.14f, 126.0f},
                {"t", 0.06f, 120.0f},
                {"t+", 0.015f, 120.0f, 0.4f},
                {"h", 0.07f, 120.0f, 0.7f},
                {"er", 0.24f, 88.0f},
                {"t", 0.05f, 85.0f},
                {"t+", 0.012f, 85.0f, 0.5f},
                {"s", 0.16f, 85.0f, 0.8f},
                {"-", 0.03f, 85.0f}},
               rng);
}

Signal BmViolence(Rng& rng)
{
    return Say({{"v", 0.07f, 140.0f},
                {"a", 0.14f, 175.0f},
                {"ih", 0.07f, 160.0f},
                {"schwa", 0.05f, 140.0f},
                {"l", 0.07f, 130.0f},
                {"schwa", 0.07f, 118.0f},
                {"n", 0.08f, 108.0f},
                {"s", 0.14f, 108.0f, 0.8f},
                {"-", 0.03f, 108.0f}},
               rng);
}

Signal BmYoullPay(Rng& rng)
{
    return Say({{"y", 0.06f, 112.0f},
                {"u", 0.14f, 120.0f},
                {"l", 0.1f, 108.0f},
                {"p", 0.07f, 108.0f},
                {"p+", 0.015f, 108.0f, 0.7f},
                {"h", 0.05f, 120.0f, 0.6f},
                {"e", 0.16f, 128.0f},
                {"i", 0.1f, 96.0f, 0.8f},
                {"-", 0.04f, 90.0f}},
               rng);
}

// ---------------------------------------------------------------------------
// The punch: a falling low thump under a short slap.

Signal BmPunch(Rng& rng)
{
    Signal signal(RATE, 0.3f);
    Sine body;
    Svf slap, click;
    for (size_t i = 0; i < signal.Size(); ++i) {
        const float t = signal.Time(i);
        const float f = 70.0f + 130.0f * std::exp(-t / 0.02f);
        const float thump = body.Run(f, FS) * std::min(t / 0.002f, 1.0f) * std::exp(-t / 0.06f);
        const float noise = rng.Bipolar();
        const float slapped = slap.Band(noise, 400.0f, 1.0f, FS) * std::exp(-t / 0.025f) * 1.2f;
        const float clicked = click.Low(noise, 1500.0f, 0.7f, FS) * std::exp(-t / 0.004f) * 0.6f;
        signal.samples[i] = Drive(thump + slapped + clicked, 2.0f);
    }
    return signal;
}

// The swing that misses: band-passed noise sweeping up and back down.
Signal BmPunchMiss(Rng& rng)
{
    Signal signal(RATE, 0.35f);
    Svf low, high;
    for (size_t i = 0; i < signal.Size(); ++i) {
        const float t = signal.Time(i);
        const float centre = Breakpoints({{0.0f, 350.0f}, {0.13f, 1800.0f}, {0.33f, 450.0f}}, t);
        const float env = std::pow(std::sin(PI * std::min(t / 0.33f, 1.0f)), 2.0f);
        const float noise = rng.Bipolar();
        signal.samples[i] =
            (low.Band(noise, centre, 1.6f, FS) + 0.5f * high.Band(noise, centre * 1.9f, 2.0f, FS)) * env;
    }
    return signal;
}

// The camping combustion: a blast of noise closing down into a long rumble,
// crackling as it burns out.
Signal BmExplosion(Rng& rng)
{
    Signal signal(RATE, 2.0f);
    Svf blast, rumbleFilter, rumbleFloor, pop;
    Sine boom;
    float popLevel = 0.0f;
    for (size_t i = 0; i < signal.Size(); ++i) {
        const float t = signal.Time(i);
        const float attack = std::min(t / 0.005f, 1.0f);
        const float cutoff = 150.0f + 3800.0f * std::exp(-t / 0.35f);
        const float noise = rng.Bipolar();
        const float body =
            blast.Low(noise, cutoff, 0.7f, FS) * (0.7f * std::exp(-t / 0.3f) + 0.3f * std::exp(-t / 0.9f));
        // The rumble stays above 25 Hz: lower it is only an offset that
        // would push the drive into clipping.
        const float deep = rumbleFilter.Low(rng.Bipolar(), 90.0f, 0.8f, FS);
        const float rumble = rumbleFloor.High(deep, 25.0f, 0.7f, FS) * 6.0f * std::exp(-t / 0.8f);
        const float thump = boom.Run(30.0f + 45.0f * std::exp(-t / 0.08f), FS) * std::exp(-t / 0.2f);
        // Crackle: sparse pops, thinning out as the fire dies.
        if (rng.Unit() < 0.004f * std::exp(-t / 0.7f))
            popLevel = rng.Range(0.3f, 0.8f);
        popLevel *= 0.995f;
        const float crackle = pop.Band(noise, 1800.0f, 1.5f, FS) * popLevel;
        signal.samples[i] = Drive((body + rumble + thump + crackle) * attack, 2.5f);
    }
    return signal;
}

// ---------------------------------------------------------------------------
// The shotgun.

// A click of steel on steel: a hard tick and the ring of a few inharmonic
// modes of the part that was struck.
void Click(Signal& signal, float at, float gain, float pitch, Rng& rng)
{
    constexpr float MODES[][3] = {
        // Hz, decay seconds, level
        {1850.0f, 0.030f, 0.6f}, {3100.0f, 0.022f, 1.0f}, {4470.0f, 0.016f, 0.8f},
        {6230.0f, 0.012f, 0.6f}, {7900.0f, 0.008f, 0.4f},
    };
    Svf tick;
    const auto start = static_cast<size_t>(at * FS);
    const auto end = std::min(signal.Size(), start + static_cast<size_t>(0.09f * FS));
    float phases[std::size(MODES)];
    for (float& phase : phases)
        phase = rng.Unit();
    for (size_t i = start; i < end; ++i) {
        const float t = signal.Time(i) - at;
        float ring = 0.0f;
        for (size_t m = 0; m < std::size(MODES); ++m)
            ring +=
                std::sin(2.0f * PI * (MODES[m][0] * pitch * t + phases[m])) * std::exp(-t / MODES[m][1]) * MODES[m][2];
        const float hit = tick.High(rng.Bipolar(), 2000.0f, 0.7f, FS) * std::exp(-t / 0.0015f);
        signal.samples[i] += (hit * 1.2f + ring * 0.35f) * gain;
    }
}

// The slide scraping along its rail.
void Slide(Signal& signal, float at, float seconds, float fromHz, float toHz, float gain, Rng& rng)
{
    Svf rail;
    const auto start = static_cast<size_t>(at * FS);
    const auto end = std::min(signal.Size(), start + static_cast<size_t>(seconds * FS));
    for (size_t i = start; i < end; ++i) {
        const float f = (signal.Time(i) - at) / seconds;
        const float env = std::sin(PI * f) * (0.7f + 0.3f * rng.Unit());
        signal.samples[i] += rail.Band(rng.Bipolar(), fromHz + (toHz - fromHz) * f, 1.8f, FS) * env * gain;
    }
}

Signal GunCock(Rng& rng)
{
    Signal signal(RATE, 0.46f);
    // Back: the catch lets go, the slide runs, it stops at the rear.
    Click(signal, 0.01f, 0.5f, 1.15f, rng);
    Slide(signal, 0.02f, 0.08f, 2200.0f, 3200.0f, 0.35f, rng);
    Click(signal, 0.10f, 1.0f, 0.9f, rng);
    // Forward: it runs home and locks.
    Slide(signal, 0.27f, 0.07f, 3000.0f, 2000.0f, 0.3f, rng);
    Click(signal, 0.34f, 1.0f, 1.0f, rng);
    Click(signal, 0.355f, 0.4f, 1.3f, rng);
    return signal;
}

// The shot: a crack, a blast of noise closing down, a low thump, and the
// echo off the walls.
Signal GunShoot(Rng& rng)
{
    Signal signal(RATE, 0.9f);
    Svf blast;
    Sine boom;
    Reverb walls(FS, 1.0f, 0.78f, 0.45f);
    for (size_t i = 0; i < signal.Size(); ++i) {
        const float t = signal.Time(i);
        const float noise = rng.Bipolar();
        const float crack = t < 0.008f ? noise * (1.0f - t / 0.008f) : 0.0f;
        const float cutoff = 300.0f + 5700.0f * std::exp(-t / 0.06f);
        const float body =
            blast.Low(noise, cutoff, 0.8f, FS) * (0.75f * std::exp(-t / 0.06f) + 0.25f * std::exp(-t / 0.25f));
        const float thump = boom.Run(50.0f + 60.0f * std::exp(-t / 0.03f), FS) * std::exp(-t / 0.06f) * 0.6f;
        const float dry = Drive((crack + body * 1.6f + thump) * std::min(t / 0.0005f, 1.0f), 3.0f);
        signal.samples[i] = dry + walls.Run(dry) * 0.3f;
    }
    return signal;
}

// ---------------------------------------------------------------------------

struct Recipe
{
    std::string_view name;
    Signal (*make)(Rng&);
    float peakDb;
};

// The peaks set the balance the game mixes at: the controller turns the
// punch and gun sounds down to 0.3 and plays drops at a random gain, so
// those are levelled near full scale; voices and demons sit a little lower.
constexpr Recipe RECIPES[] = {
    {"snd_waterdrops_1", WaterDrops1, -3.0f},
    {"snd_waterdrops_2", WaterDrops2, -3.0f},
    {"snd_waterdrops_3", WaterDrops3, -3.0f},
    {"snd_dz_1", Dz1, -2.0f},
    {"snd_dz_2", Dz2, -2.0f},
    {"snd_dz_3", Dz3, -2.0f},
    {"snd_dz_4", Dz4, -2.0f},
    {"snd_ending", Ending, -1.5f},
    {"snd_bm_ugh", BmUgh, -1.5f},
    {"snd_bm_ohyeah", BmOhYeah, -1.5f},
    {"snd_bm_ouch", BmOuch, -1.5f},
    {"snd_bm_thathurts", BmThatHurts, -1.5f},
    {"snd_bm_violence", BmViolence, -1.5f},
    {"snd_bm_youllpay", BmYoullPay, -1.5f},
    {"snd_bm_punch", BmPunch, -1.0f},
    {"snd_bm_punch_miss", BmPunchMiss, -1.0f},
    {"snd_bm_explosion", BmExplosion, -1.0f},
    {"snd_gun_cock", GunCock, -1.0f},
    {"snd_gun_shoot", GunShoot, -1.0f},
};

} // namespace

bool Synth_MakeSound(const SoundSpec& spec, std::vector<int16_t>& samples, int32_t& frequency)
{
    for (const Recipe& recipe : RECIPES) {
        if (recipe.name != spec.name)
            continue;
        Rng rng = Rng::FromName(recipe.name);
        const Signal signal = recipe.make(rng);
        samples = Synth_Finish(recipe.name, signal, recipe.peakDb);
        frequency = signal.rate;
        return true;
    }
    return false;
}

} // namespace datagen
