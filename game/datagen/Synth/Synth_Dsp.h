// The small signal kit the sound recipes are built from: a seeded noise
// source, oscillators, filters that stay stable while their frequency moves,
// a room reverb, and the step that turns a rendered signal into the 16-bit
// samples of the game data (levelled, with its checks).
//
// Everything works on float samples in -1..1 at the recipe's rate and is
// deterministic: no clock, no global state; the same seed gives the same
// samples.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace datagen::synth {

constexpr float PI = 3.14159265358979f;

/// Gain of a level in decibels (0 dB = 1).
float DbToGain(float db);

/// A small, fast generator (splitmix64) seeded per sound.
class Rng
{
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    /// Seeds from a name, so every sound has its own stream.
    static Rng FromName(std::string_view name);
    uint64_t Next();
    /// Uniform in [0, 1).
    float Unit();
    /// Uniform in [-1, 1).
    float Bipolar() { return Unit() * 2.0f - 1.0f; }
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    uint64_t m_state;
};

/// Two-pole state-variable filter in the trapezoidal form: its cutoff can
/// move every sample without blowing up, so sweeps need no care.
class Svf
{
public:
    struct Out
    {
        float low, band, high;
    };
    /// Filters one sample at cutoff `hz` with resonance `q` (0.5 = flat).
    Out Run(float in, float hz, float q, float rate);
    float Low(float in, float hz, float q, float rate) { return Run(in, hz, q, rate).low; }
    float High(float in, float hz, float q, float rate) { return Run(in, hz, q, rate).high; }
    /// Band-pass with unit gain at the centre.
    float Band(float in, float hz, float q, float rate);

private:
    float m_ic1 = 0.0f, m_ic2 = 0.0f;
};

/// The lowest resonance a filter takes; below it the band-pass gain would
/// run away.
constexpr float MIN_Q = 0.05f;

/// One-pole low-pass: a gentle slope, and the smoother of control values.
class OnePole
{
public:
    float Low(float in, float hz, float rate);
    /// Moves toward `target` with time constant `seconds`.
    float Glide(float target, float seconds, float rate);
    void Set(float value) { m_y = value; }
    float Value() const { return m_y; }

private:
    float m_y = 0.0f;
};

/// A resonance at `hz` with bandwidth `bw` and unit gain at 0 Hz: the
/// formant resonator of a cascade vocal tract.
class Resonator
{
public:
    float Run(float in, float hz, float bw, float rate);

private:
    float m_y1 = 0.0f, m_y2 = 0.0f;
};

/// Sawtooth with the step corrected (polyBLEP), so low notes do not alias.
class Saw
{
public:
    explicit Saw(float phase = 0.0f) : m_phase(phase) {}
    float Run(float hz, float rate);

private:
    float m_phase;
};

/// Sine oscillator that follows a moving frequency without clicks.
class Sine
{
public:
    explicit Sine(float phase = 0.0f) : m_phase(phase) {}
    float Run(float hz, float rate);

private:
    float m_phase;
};

/// A mono room: four damped combs into two all-passes. `size` scales the
/// delays (1 = a mid-sized hall), `decay` is the comb feedback (0..0.95),
/// `damp` the high-frequency loss per pass (0..1).
class Reverb
{
public:
    Reverb(float rate, float size, float decay, float damp);
    /// The wet signal only.
    float Run(float in);

private:
    struct Comb
    {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct AllPass
    {
        std::vector<float> line;
        size_t pos = 0;
    };
    Comb m_combs[4];
    AllPass m_allPasses[2];
    float m_decay, m_damp;
};

/// Soft clipping that keeps small signals linear: tanh(drive * x) / drive.
float Drive(float x, float drive);

/// Envelope of a sound made of (time, level) points, joined by straight
/// lines; before the first point and after the last it holds their levels.
float Breakpoints(std::initializer_list<std::pair<float, float>> points, float t);

/// A signal being rendered at a rate, with the length it will have.
struct Signal
{
    int32_t rate = 22050;
    std::vector<float> samples;

    Signal(int32_t sampleRate, float seconds);
    size_t Size() const { return samples.size(); }
    float Time(size_t i) const { return static_cast<float>(i) / static_cast<float>(rate); }
    /// Adds `other` (same rate) starting at `seconds`, scaled by `gain`.
    void Mix(const Signal& other, float seconds, float gain);
};

/// Levels a rendered sound to a peak of `peakDb` (at most -1 dBFS), fades its
/// last milliseconds to silence, and converts it to 16-bit samples. Fails the
/// build with a message naming the sound when the signal is not fit to ship:
/// not finite, silent, or too long.
std::vector<int16_t> Synth_Finish(std::string_view name, const Signal& signal, float peakDb);

} // namespace datagen::synth
