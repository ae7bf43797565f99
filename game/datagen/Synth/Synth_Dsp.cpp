// The signal kit of the sound recipes.
#include "game/datagen/Synth/Synth_Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace datagen::synth {

namespace {

// The longest sound we ship; anything longer is a recipe gone wrong.
constexpr float MAX_SECONDS = 4.0f;
// A levelled sound quieter than this at its peak before levelling was
// silent: levelling would only have blown up rounding noise.
constexpr float SILENT_PEAK = 1.0e-4f;
constexpr float FADE_OUT_SECONDS = 0.005f;
constexpr float FADE_IN_SECONDS = 0.0005f;

// A string_view need not end in a null byte, so the name is printed with an explicit length. The
// call ends the process, so code after a failed check can rely on that check.
[[noreturn]] void Fail(std::string_view name, const char* why)
{
    std::fprintf(stderr, "brimbolt_datagen: sound %.*s: %s\n", static_cast<int>(name.size()), name.data(), why);
    std::exit(1);
}

// At 22050 Hz the ceiling is 9922.5 Hz. Staying below half the rate keeps the tangent in Svf::Run
// short of its pole and Saw's phase step at 0.45 or less.
float ClampHz(float hz, float rate)
{
    return std::clamp(hz, 1.0f, rate * 0.45f);
}

} // namespace

float DbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// The hash of the name is the whole seed, so renaming a sound changes its noise.
Rng Rng::FromName(std::string_view name)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const char c : name) {
        // Going through unsigned char keeps bytes above 127 from being sign-extended, which would
        // make the seed depend on the platform's char.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return Rng(hash);
}

// The state only steps by an odd constant, so it passes through all 2^64 values before repeating;
// the shifts and multiplies scramble a copy of it.
uint64_t Rng::Next()
{
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::Unit()
{
    // The top 24 bits are as many as a float holds exactly, so the largest result is (2^24 - 1) /
    // 2^24 and rounding never yields 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

Svf::Out Svf::Run(float in, float hz, float q, float rate)
{
    const float g = std::tan(PI * ClampHz(hz, rate) / rate);
    const float k = 1.0f / std::max(q, MIN_Q);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = in - m_ic2;
    const float v1 = a1 * m_ic1 + a2 * v3;
    const float v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
    // Both integrator states advance only after v1 and v2 have been computed from the old ones.
    m_ic1 = 2.0f * v1 - m_ic1;
    m_ic2 = 2.0f * v2 - m_ic2;
    return {v2, v1, in - k * v1 - v2};
}

float Svf::Band(float in, float hz, float q, float rate)
{
    // The raw band output peaks at q, so dividing by q brings the centre to 1. The floor must
    // match the one in Run, or the two would not cancel.
    return Run(in, hz, q, rate).band / std::max(q, MIN_Q);
}

float OnePole::Low(float in, float hz, float rate)
{
    const float a = 1.0f - std::exp(-2.0f * PI * ClampHz(hz, rate) / rate);
    m_y += a * (in - m_y);
    return m_y;
}

float OnePole::Glide(float target, float seconds, float rate)
{
    // One time constant covers about 63% of the way to the target. The floor avoids dividing by
    // zero: at 22050 Hz, zero seconds still moves about 99% of the way in one sample.
    const float a = 1.0f - std::exp(-1.0f / (std::max(seconds, 1.0e-5f) * rate));
    m_y += a * (target - m_y);
    return m_y;
}

float Resonator::Run(float in, float hz, float bw, float rate)
{
    const float t = 1.0f / rate;
    const float r = std::exp(-PI * bw * t);
    const float c = -r * r;
    const float b = 2.0f * r * std::cos(2.0f * PI * ClampHz(hz, rate) * t);
    // For a steady input y = a * in + (b + c) * y, so this choice of a makes y equal the input at
    // 0 Hz. A positive bw keeps r below 1, and the ringing dies away.
    const float a = 1.0f - b - c;
    const float y = a * in + b * m_y1 + c * m_y2;
    m_y2 = m_y1;
    m_y1 = y;
    return y;
}

float Saw::Run(float hz, float rate)
{
    const float dt = ClampHz(hz, rate) / rate;
    float value = 2.0f * m_phase - 1.0f;
    // Rounds off the jump at the wrap over one sample on each side.
    if (m_phase < dt) {
        const float t = m_phase / dt;
        value -= t + t - t * t - 1.0f;
    } else if (m_phase > 1.0f - dt) {
        const float t = (m_phase - 1.0f) / dt;
        value -= t * t + t + t + 1.0f;
    }
    m_phase += dt;
    // One subtraction is enough, since the clamped step is less than a full cycle.
    if (m_phase >= 1.0f)
        m_phase -= 1.0f;
    return value;
}

float Sine::Run(float hz, float rate)
{
    const float value = std::sin(2.0f * PI * m_phase);
    m_phase += hz / rate;
    // The frequency is not clamped here, so floor wraps a step of any size or sign.
    m_phase -= std::floor(m_phase);
    return value;
}

Reverb::Reverb(float rate, float size, float decay, float damp) : m_decay(decay), m_damp(damp)
{
    // Mutually prime delays (in samples at 44.1 kHz) keep the echoes from
    // piling onto one pitch.
    static constexpr int COMBS[4] = {1116, 1188, 1277, 1356};
    static constexpr int ALL_PASSES[2] = {556, 441};
    // At 22050 Hz and size 1.6 the scale is 0.8, so the 1116-sample comb becomes 892. The minimum
    // of one sample below keeps the modulo in Run from dividing by zero.
    const float scale = rate / 44100.0f * size;
    for (int i = 0; i < 4; ++i)
        m_combs[i].line.assign(std::max<size_t>(1, static_cast<size_t>(static_cast<float>(COMBS[i]) * scale)), 0.0f);
    for (int i = 0; i < 2; ++i)
        m_allPasses[i].line.assign(std::max<size_t>(1, static_cast<size_t>(static_cast<float>(ALL_PASSES[i]) * scale)),
                                   0.0f);
}

float Reverb::Run(float in)
{
    float sum = 0.0f;
    for (Comb& comb : m_combs) {
        // The slot holds the input from one full line length ago, so it must be read before it is
        // overwritten. The store low-passes the feedback, so high frequencies fade faster on each
        // trip.
        const float out = comb.line[comb.pos];
        comb.store = out * (1.0f - m_damp) + comb.store * m_damp;
        comb.line[comb.pos] = in + comb.store * m_decay;
        comb.pos = (comb.pos + 1) % comb.line.size();
        sum += out;
    }
    float out = sum * 0.25f;
    for (AllPass& pass : m_allPasses) {
        const float delayed = pass.line[pass.pos];
        pass.line[pass.pos] = out + delayed * 0.5f;
        pass.pos = (pass.pos + 1) % pass.line.size();
        out = delayed - out;
    }
    return out;
}

// The slope is 1 near zero and the output stays within 1 / drive, so a drive of 2 limits it to
// 0.5. Drive must not be zero.
float Drive(float x, float drive)
{
    return std::tanh(drive * x) / drive;
}

// Points must be in ascending time. With (0, 52) and (0.45, 82), t = 0.225 gives 67. Two points at
// the same time make a step that takes the later level, and an empty list gives 0.
float Breakpoints(std::initializer_list<std::pair<float, float>> points, float t)
{
    const std::pair<float, float>* previous = nullptr;
    for (const auto& point : points) {
        if (t < point.first) {
            if (previous == nullptr)
                return point.second;
            const float span = point.first - previous->first;
            const float f = span > 0.0f ? (t - previous->first) / span : 1.0f;
            return previous->second + (point.second - previous->second) * f;
        }
        previous = &point;
    }
    return previous != nullptr ? previous->second : 0.0f;
}

Signal::Signal(int32_t sampleRate, float seconds)
    : rate(sampleRate), samples(static_cast<size_t>(std::lround(seconds * static_cast<float>(sampleRate))), 0.0f)
{}

void Signal::Mix(const Signal& other, float seconds, float gain)
{
    // The start must not be negative, as it becomes an unsigned index. Whatever runs past the end
    // of this signal is dropped, not appended.
    const auto start = static_cast<size_t>(std::lround(seconds * static_cast<float>(rate)));
    for (size_t i = 0; i < other.Size() && start + i < Size(); ++i)
        samples[start + i] += other.samples[i] * gain;
}

std::vector<int16_t> Synth_Finish(std::string_view name, const Signal& signal, float peakDb)
{
    if (signal.Size() == 0 || signal.Time(signal.Size()) > MAX_SECONDS)
        Fail(name, "its length is out of range (0..4 s)");

    // Removes any offset a thump or a drive left behind (a 15 Hz high-pass),
    // so the levelled peak is the sound's and not its offset's.
    std::vector<float> out(signal.samples);
    float previousIn = 0.0f, previousOut = 0.0f;
    const float pole = std::exp(-2.0f * PI * 15.0f / static_cast<float>(signal.rate));
    float peak = 0.0f;
    for (float& x : out) {
        // Tested before the sample enters the recursion, where one NaN would spread to every later
        // output. The peak would not reveal it, because std::max keeps the old value when compared
        // with NaN.
        if (!std::isfinite(x))
            Fail(name, "the signal is not finite (a filter blew up)");
        const float y = x - previousIn + pole * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
        peak = std::max(peak, std::fabs(y));
    }
    if (peak < SILENT_PEAK)
        Fail(name, "the signal is silent");

    // The cap at -1 dB limits the gain to about 0.891, so samples reach at most about 29204 and
    // fit 16 bits. A peak of 0.5 is scaled by about 1.78.
    const float scale = DbToGain(std::min(peakDb, -1.0f)) / peak;
    // At 22050 Hz the fades are 12 and 111 samples long. The added one keeps the divisors above
    // zero at low rates. The first and last samples come out as exactly 0, and in a very short
    // sound both fades apply to the same samples.
    const size_t fadeIn = static_cast<size_t>(FADE_IN_SECONDS * static_cast<float>(signal.rate)) + 1;
    const size_t fadeOut = static_cast<size_t>(FADE_OUT_SECONDS * static_cast<float>(signal.rate)) + 1;
    std::vector<int16_t> samples(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        float gain = scale;
        if (i < fadeIn)
            gain *= static_cast<float>(i) / static_cast<float>(fadeIn);
        const size_t fromEnd = out.size() - 1 - i;
        if (fromEnd < fadeOut)
            gain *= static_cast<float>(fromEnd) / static_cast<float>(fadeOut);
        samples[i] = static_cast<int16_t>(std::lround(out[i] * gain * 32767.0f));
    }
    return samples;
}

} // namespace datagen::synth
