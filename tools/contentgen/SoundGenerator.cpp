/*
 * Synthesises the game's sounds from sines, pulses and seeded noise, with no recorded samples.
 * Each group function layers float buffers and passes them to write(), which sets the final peak.
 * Sounds meant to repeat need their ends to meet, either by fitting whole cycles into the length
 * or by cross-fading with seamless(). The music is built by song(), which places drums, bass, pad
 * and lead on a beat grid and returns interleaved stereo.
 */
#include "tools/contentgen/SoundGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tools/contentgen/SoundDsp.h"

namespace contentgen {
namespace {

using namespace dsp;

// --- interface -------------------------------------------------------------------------------------

void interfaceSounds(ContentOutput& out) {
    {
        // A 1900 Hz blip that dies within a few hundredths of a second, with 10 ms of noise on its
        // front for the tick.
        Buffer b = silence(0.06f);
        tone(b, 0, 1900, 0.05f, 0.6f, 0.001f, 0.012f, 2);
        Buffer n = noise(0.01f, 1);
        mixIn(b, n, 0, 0.3f);
        write(out, "click", b, 0.6f);
    }
    {
        // Two bell strikes and a shimmer of coins.
        Buffer b = silence(0.8f);
        // The second strike comes 90 ms after the first and overlaps its ring. It ends at 0.79 s,
        // just inside the buffer.
        tone(b, 0.0f, 1318.5f, 0.7f, 0.5f, 0.002f, 0.2f, 3, 0.35f);
        tone(b, 0.09f, 1760.0f, 0.7f, 0.5f, 0.002f, 0.25f, 3, 0.35f);
        Buffer shimmer = noise(0.5f, 2);
        highpass(shimmer, 5000);
        shape(shimmer, 0.01f, 0.12f);
        mixIn(b, shimmer, 0.05f, 0.25f);
        write(out, "purchase", b);
    }
    {
        // A low double buzz.
        Buffer b = silence(0.4f);
        // The pulses start at 0 and 0.18 s and last 0.14 s, which leaves a 40 ms gap. The second
        // drops from 180 to 140 Hz.
        for (int k = 0; k < 2; ++k) {
            const float start = 0.18f * static_cast<float>(k);
            const size_t s0 = static_cast<size_t>(start * kRate);
            for (size_t i = 0; i < static_cast<size_t>(0.14f * kRate) && s0 + i < b.size(); ++i) {
                const float t = at(i);
                // The sign of a sine gives a square wave, whose strong odd harmonics make the
                // buzz; the low-pass below softens its corners.
                const float sq = std::sin(2 * kPi * (k ? 140.0f : 180.0f) * t) > 0 ? 1.0f : -1.0f;
                b[s0 + i] += 0.4f * sq * env(t, 0.005f, 0.1f);
            }
        }
        lowpass(b, 2500);
        write(out, "refusal", b, 0.7f);
    }
    {
        // A rising major arpeggio.
        Buffer b = silence(0.9f);
        // Each note starts 80 ms after the one before and rings on under it. The last begins at
        // 0.24 s and ends at 0.84 s, so a longer run needs a longer buffer.
        const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
        for (int i = 0; i < 4; ++i)
            tone(b, 0.08f * static_cast<float>(i), notes[i], 0.6f, 0.4f, 0.003f, 0.18f, 3, 0.4f);
        write(out, "unlock", b);
    }
    {
        // Six quick notes 70 ms apart with a bright hiss over them; the last note ends at 0.85 s.
        Buffer b = silence(0.9f);
        const float notes[6] = {1046.5f, 1318.5f, 1568.0f, 2093.0f, 1568.0f, 2093.0f};
        for (int i = 0; i < 6; ++i)
            tone(b, 0.07f * static_cast<float>(i), notes[i], 0.5f, 0.35f, 0.002f, 0.12f, 2, 0.3f);
        Buffer sparkle = noise(0.7f, 3);
        highpass(sparkle, 6000);
        shape(sparkle, 0.02f, 0.2f);
        mixIn(b, sparkle, 0.05f, 0.2f);
        write(out, "drift_payout", b);
    }
    for (auto [name, freq, len] : {std::tuple{"beep", 880.0f, 0.15f}, std::tuple{"beep_high", 1320.0f, 0.15f},
                                   std::tuple{"beep_long", 660.0f, 0.5f}}) {
        Buffer b = silence(len + 0.02f);
        // With a decay of 10 s the level hardly moves: after 0.5 s the envelope is still about
        // 0.95, so the beep sounds steady.
        tone(b, 0, freq, len, 0.5f, 0.004f, 10.0f, 2, 0.2f);
        fadeOut(b, 0.02f);
        write(out, name, b, 0.6f);
    }
}

// --- car ---------------------------------------------------------------------------------------------

void carSounds(ContentOutput& out) {
    {
        // Four-cylinder idle: 60 firing pulses a second, a whole number in the loop, and hiss that is
        // itself made seamless, so the raw loop repeats exactly.
        const float len = 1.0f;
        Buffer b = silence(len);
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = at(i);
            // Position within the current pulse, 0 to 1. The pulse jumps to 0.7 and falls to about
            // -0.3 before the next. The sines below at 30, 120 and 240 Hz also complete whole
            // cycles in one second; a frequency or length that leaves a part cycle would break the
            // join.
            const float phase = std::fmod(t * 60.0f, 1.0f);
            float v = std::exp(-phase * 6.0f) - 0.3f;  // firing pulse
            v += 0.5f * std::sin(2 * kPi * 30.0f * t); // crank rumble
            v += 0.25f * std::sin(2 * kPi * 120.0f * t + 0.5f);
            v += 0.15f * std::sin(2 * kPi * 240.0f * t + 1.1f);
            b[i] = v;
        }
        // Made 0.1 s too long because seamless() takes that much off, leaving the one second that
        // `b` has. The size check below covers a sample lost to rounding.
        Buffer hiss = seamless(noise(len + 0.1f, 12), 0.1f);
        for (size_t i = 0; i < b.size() && i < hiss.size(); ++i)
            b[i] += hiss[i] * 0.4f;
        // Filter two copies end to end and keep the second: its filter state at the start is the one the
        // loop ends with, so the filtered loop joins up too.
        Buffer twice = b;
        twice.insert(twice.end(), b.begin(), b.end());
        lowpass(twice, 900);
        lowpass(twice, 1800);
        Buffer loop(twice.begin() + static_cast<std::ptrdiff_t>(b.size()), twice.end());
        write(out, "engine_loop", loop, 0.7f);
    }
    {
        // Tyre squeal: a wavering tone over hiss.
        Buffer b = silence(1.7f);
        Rng rng(21);
        float phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = at(i);
            const float f =
                980.0f + 60.0f * std::sin(2 * kPi * 3.1f * t) + 25.0f * std::sin(2 * kPi * 7.3f * t);
            // The pitch moves between about 895 and 1065 Hz, so phase is summed sample by sample.
            // Computing sin(2 * pi * f * t) with a changing f would bend the pitch far more than
            // intended as t grows.
            phase += 2 * kPi * f / kRate;
            b[i] = 0.5f * std::sin(phase) + 0.2f * std::sin(2 * phase + 0.3f);
        }
        Buffer hiss = noise(1.7f, 22);
        // The two filters together keep a band of roughly 1500 to 6000 Hz.
        highpass(hiss, 1500);
        lowpass(hiss, 6000);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] += hiss[i] * 0.5f;
        // The wavering tone does not fit the length in whole cycles, so the cross-fade makes the
        // join. 1.5 s remain.
        write(out, "skid_loop", seamless(b, 0.2f), 0.7f);
    }
    {
        // Two notes sounded together, each with five harmonics at strength 1/h, which gives a
        // reedy, sawtooth-like tone.
        Buffer b = silence(0.85f);
        for (size_t i = 0; i < b.size(); ++i) {
            const float t = at(i);
            float v = 0;
            for (float f : {415.0f, 522.0f})
                for (int h = 1; h <= 5; ++h)
                    v += std::sin(2 * kPi * f * static_cast<float>(h) * t) / static_cast<float>(h);
            // Rises over 20 ms, holds, and falls to zero over the last 60 ms. The 0.85 here must
            // match the buffer length, or the horn ends early or is cut off.
            const float e = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.85f - t) / 0.06f);
            b[i] = v * e;
        }
        lowpass(b, 3500);
        write(out, "horn", b, 0.75f);
    }
    {
        // A 95 Hz thump with a brief burst of dulled noise for the contact.
        Buffer b = silence(0.3f);
        tone(b, 0, 95, 0.3f, 0.8f, 0.002f, 0.06f);
        Buffer n = noise(0.12f, 31);
        lowpass(n, 3000);
        shape(n, 0.001f, 0.03f);
        mixIn(b, n, 0, 0.6f);
        write(out, "hit_small", b);
    }
    {
        Buffer b = silence(1.0f);
        tone(b, 0, 60, 0.8f, 1.0f, 0.003f, 0.15f);
        Buffer crunch = noise(0.6f, 41);
        lowpass(crunch, 4000);
        shape(crunch, 0.002f, 0.12f);
        mixIn(b, crunch, 0, 0.9f);
        Rng rng(42);
        // Nine short rings at scattered times and pitches suggest loose metal. The latest ends
        // before 0.8 s, inside the buffer.
        for (int i = 0; i < 9; ++i)
            tone(b, rng.range(0.02f, 0.5f), rng.range(900, 3200), 0.3f, rng.range(0.05f, 0.15f), 0.001f,
                 0.05f, 2);
        write(out, "hit_big", b, 0.9f);
    }
    {
        // Splash: a burst of low-passed noise, then bubbles.
        Buffer b = silence(1.4f);
        Buffer n = noise(1.2f, 51);
        lowpass(n, 1500);
        shape(n, 0.01f, 0.3f);
        mixIn(b, n, 0, 1.0f);
        Rng rng(52);
        for (int i = 0; i < 14; ++i) {
            // Each bubble takes two draws, start then pitch, from one sequence, so an added draw
            // changes all the bubbles after it.
            const float start = rng.range(0.15f, 1.1f), f0 = rng.range(300, 700);
            const size_t s0 = static_cast<size_t>(start * kRate);
            float phase = 0;
            for (size_t k = 0; k < static_cast<size_t>(0.06f * kRate) && s0 + k < b.size(); ++k) {
                const float t = at(k);
                // The pitch climbs as the bubble sounds: from 500 Hz it reaches about 860 Hz after
                // 60 ms. Summing the phase keeps the glide smooth.
                phase += 2 * kPi * f0 * (1.0f + t * 12.0f) / kRate;
                b[s0 + k] += 0.15f * std::sin(phase) * env(t, 0.002f, 0.02f);
            }
        }
        write(out, "splash", b, 0.85f);
    }
}

// --- ambience and music ----------------------------------------------------------------------------

void seaAmbience(ContentOutput& out) {
    // The 8 s left after the 0.5 s cross-fade hold exactly two 4 s swells. The tail that is faded
    // into the head therefore has the same swell level as the head.
    const float len = 8.5f;
    Buffer surf = noise(len, 61);
    lowpass(surf, 700);
    Buffer hiss = noise(len, 62);
    highpass(hiss, 2500);
    Buffer b = silence(len);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = at(i);
        // Two waves over the loop, each a slow swell and a hiss as it breaks.
        const float swell = 0.5f - 0.5f * std::cos(2 * kPi * t / 4.0f);
        // The surf never drops below 0.35, while the squared swell keeps the hiss near the crest:
        // at half swell it has only a quarter of its full level.
        b[i] = surf[i] * (0.35f + 0.65f * swell) + hiss[i] * 0.35f * swell * swell;
    }
    write(out, "sea_ambience", seamless(b, 0.5f), 0.6f);
}

struct Song {
    const char* name;
    float bpm;
    int rootMidi;
    std::vector<int> chords; // scale degrees of the chord roots, one per bar
    uint64_t seed;
};

// Note 69 is 440 Hz and 12 steps double or halve it, so note 57 is 220 Hz.
float midiHz(int m) {
    return 440.0f * std::pow(2.0f, static_cast<float>(m - 69) / 12.0f);
}

// The pitch drops from 140 Hz towards 50 Hz, reaching about 54 Hz after 0.1 s. That fast fall
// gives the punch.
void kick(Buffer& b, float start) {
    const size_t s0 = static_cast<size_t>(start * kRate);
    float phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.25f * kRate) && s0 + i < b.size(); ++i) {
        const float t = at(i);
        phase += 2 * kPi * (50.0f + 90.0f * std::exp(-t * 30.0f)) / kRate;
        b[s0 + i] += 0.9f * std::sin(phase) * env(t, 0.001f, 0.08f);
    }
}

// Bright noise for the rattle over a short 190 Hz tone for the drum's body.
void snare(Buffer& b, float start, uint64_t seed) {
    Buffer n = noise(0.2f, seed);
    highpass(n, 1200);
    shape(n, 0.001f, 0.05f);
    mixIn(b, n, start, 0.45f);
    tone(b, start, 190, 0.1f, 0.3f, 0.001f, 0.03f);
}

void hat(Buffer& b, float start, uint64_t seed) {
    Buffer n = noise(0.05f, seed);
    highpass(n, 7000);
    shape(n, 0.0005f, 0.012f);
    mixIn(b, n, start, 0.25f);
}

// A short loopable tune: drums, bass on the chord roots, pad chords and a seeded lead line.
Buffer song(const Song& s) {
    const float beat = 60.0f / s.bpm;
    const int bars = static_cast<int>(s.chords.size());
    const float len = beat * 4 * static_cast<float>(bars);
    // The extra second keeps the reads in the final mix in range. Every note ends within its bar,
    // so leaving that second out of the result cuts no tails.
    Buffer drums = silence(len + 1), bass = silence(len + 1), pad = silence(len + 1), lead = silence(len + 1);
    const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    // Turns a scale degree, counted from 0, into a note number, moving an octave for every seven
    // degrees. Degree 9 is index 2 one octave up: 4 + 12 = 16 semitones above the root. The
    // negative branch rounds down, so degree -1 is one semitone below the root.
    auto degree = [&](int d) {
        return s.rootMidi + major[((d % 7) + 7) % 7] + 12 * (d >= 0 ? d / 7 : (d - 6) / 7);
    };
    Rng rng(s.seed);
    // Counted up for each snare and hat, so no two hits in a tune share the same noise.
    uint64_t n = s.seed * 100;
    for (int bar = 0; bar < bars; ++bar) {
        const float t0 = beat * 4 * static_cast<float>(bar);
        const int root = s.chords[static_cast<size_t>(bar)];
        // Kick on the first and third beats, snare on the second and fourth, hats on every half
        // beat. The bass repeats the chord root two octaves down; in music1 degree 0 gives note
        // 33, 55 Hz.
        for (int q = 0; q < 4; ++q) {
            const float t = t0 + beat * static_cast<float>(q);
            if (q % 2 == 0)
                kick(drums, t);
            else
                snare(drums, t, ++n);
            hat(drums, t, ++n);
            hat(drums, t + beat * 0.5f, ++n);
            tone(bass, t, midiHz(degree(root) - 24), beat * 0.9f, 0.5f, 0.005f, beat * 0.6f, 3, 0.5f);
        }
        // Every other scale degree makes a triad, so the scale decides whether it is major or
        // minor: chord 5 uses degrees 5, 7 and 9, which are 9, 12 and 16 semitones up, a minor
        // chord.
        for (int k : {0, 2, 4})
            tone(pad, t0, midiHz(degree(root + k) - 12), beat * 4, 0.12f, 0.2f, beat * 3, 2, 0.3f);
        for (int e = 0; e < 8; ++e) {
            // A rest takes one draw and a note takes two, so changing the chance alters the melody
            // from there on as well as its density.
            if (!rng.chance(0.7f)) continue;
            const int step =
                root + std::array<int, 5>{0, 2, 4, 5, 7}[static_cast<size_t>(rng.rangeInt(0, 5))];
            tone(lead, t0 + beat * 0.5f * static_cast<float>(e), midiHz(degree(step)), beat * 0.5f, 0.2f,
                 0.005f, beat * 0.3f, 4, 0.45f);
        }
    }
    lowpass(bass, 600);
    lowpass(lead, 4000);
    // Left and right samples alternate. Drums and bass sit in the middle, the pad leans left and
    // the lead leans right.
    Buffer stereo(static_cast<size_t>(len * kRate) * 2);
    for (size_t i = 0; i * 2 < stereo.size(); ++i) {
        const float d = drums[i], b = bass[i], p = pad[i], l = lead[i];
        stereo[2 * i] = d * 0.8f + b + p * 1.1f + l * 0.8f;
        stereo[2 * i + 1] = d * 0.8f + b + p * 0.9f + l * 1.2f;
    }
    return stereo;
}

void music(ContentOutput& out) {
    // Length follows from tempo and chord count: music1 has 12 bars of four half-second beats, 24
    // s.
    const Song songs[3] = {
        {"music1", 120, 57, {0, 5, 3, 4, 0, 5, 3, 4, 0, 5, 3, 4}, 71},
        {"music2", 100, 52, {0, 3, 5, 4, 0, 3, 5, 4, 5, 3, 0, 4}, 72},
        {"music3", 138, 60, {5, 3, 0, 4, 5, 3, 0, 4, 5, 3, 0, 4, 5, 3, 4, 4}, 73},
    };
    for (const Song& s : songs) {
        Buffer b = song(s);
        write(out, s.name, b, 0.85f, 2);
    }
}

} // namespace

// Each group makes its own buffers and seeds, so no sound depends on this order.
void SoundGenerator::writeAll(ContentOutput& out) {
    interfaceSounds(out);
    carSounds(out);
    seaAmbience(out);
    music(out);
}

} // namespace contentgen
