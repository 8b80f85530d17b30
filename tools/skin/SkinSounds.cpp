/*
 * Computes the skin's sounds instead of storing recordings. SynthesizeEffect and SynthesizeVoice
 * pick the notes, Tone and Knock add them to a buffer of doubles at kSkinSoundRate, and ToPcm
 * clips the sum to 16 bits; WriteWave16 wraps such samples in a WAV file. Adding lets notes
 * overlap, and the buffer grows to fit the latest end. WriteMusicLoop is separate: it writes MIDI
 * events, not samples. Noise comes from fixed seeds, so a knock has the same noise on each run.
 */
#include "tools/skin/SkinSounds.h"

#include "tools/skin/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979;

void Le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Be(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Mixes a note into the buffer: a sine with a few harmonics and a short attack and decay.
void Tone(std::vector<double>& buffer, double start, double seconds, double frequency, double volume,
          double brightness = 0.3) {
    const int from = static_cast<int>(start * kSkinSoundRate);
    const int count = static_cast<int>(seconds * kSkinSoundRate);
    if (buffer.size() < static_cast<std::size_t>(from + count)) buffer.resize(from + count, 0.0);
    for (int i = 0; i < count; ++i) {
        const double t = i / static_cast<double>(kSkinSoundRate);
        const double attack = std::min(1.0, t / 0.004);
        // The exponential falls to about 5 percent at the note's end, and the second factor takes
        // the last 10 ms, about 220 samples, down to nearly zero. Without it the cut could be
        // heard as a click.
        const double decay = std::exp(-3.0 * t / seconds) * std::min(1.0, (count - i) / (0.01 * kSkinSoundRate));
        const double w = 2 * kPi * frequency * t;
        const double v = std::sin(w) + brightness * std::sin(2 * w) + brightness * 0.4 * std::sin(3 * w);
        // The divisor is the sum of the harmonics' weights, 1 + 0.5 + 0.2 = 1.7 for brightness
        // 0.5, so a single note stays within its volume.
        buffer[from + i] += volume * attack * decay * v / (1 + 1.4 * brightness);
    }
}

// A knock: filtered noise with a fast decay.
void Knock(std::vector<double>& buffer, double start, double seconds, double volume, unsigned seed) {
    const int from = static_cast<int>(start * kSkinSoundRate);
    const int count = static_cast<int>(seconds * kSkinSoundRate);
    if (buffer.size() < static_cast<std::size_t>(from + count)) buffer.resize(from + count, 0.0);
    double low = 0;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps, so the same seed yields the same noise. The next line turns
        // 16 of its bits, 0 to 65535, into values from -1 to just below 1.
        seed = seed * 1664525u + 1013904223u;
        const double white = ((seed >> 8) & 0xFFFF) / 32768.0 - 1.0;
        // A one-pole low-pass: each sample moves 35 percent of the way to the new value, from 0 to
        // 0.35 and then 0.5775 for a steady 1, which dulls the hiss.
        low += 0.35 * (white - low);
        buffer[from + i] += volume * low * std::exp(-8.0 * i / count);
    }
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& buffer) {
    std::vector<std::int16_t> out(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::max(-1.0, std::min(1.0, buffer[i])) * 30000));
    return out;
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

} // namespace

std::vector<std::uint8_t> WriteWave16(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<std::uint8_t> out;
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the 44-byte header: 22050 samples are 44100
    // bytes, so the field holds 44136.
    Le(out, 36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Le(out, 16, 4);
    Le(out, 1, 2);  // PCM
    Le(out, 1, 2);  // mono
    Le(out, static_cast<std::uint32_t>(rate), 4);
    Le(out, static_cast<std::uint32_t>(rate * 2), 4);
    Le(out, 2, 2);
    Le(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Le(out, data, 4);
    for (std::int16_t s : samples) Le(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

std::vector<std::int16_t> SynthesizeEffect(const std::string& name) {
    std::vector<double> b;
    if (name == u8"警告") {
        Tone(b, 0, 0.12, Note(12), 0.6, 0.5);
        Tone(b, 0.18, 0.12, Note(12), 0.6, 0.5);
    } else if (name == u8"起牌") {
        Tone(b, 0, 0.1, Note(3), 0.5);
        Tone(b, 0.08, 0.18, Note(10), 0.5);
    } else if (name == u8"洗牌") {
        // Ten knocks of 50 ms start 55 ms apart, the last ending near 0.545 s. Each has its own
        // seed, 17 to 26, so they do not sound identical.
        for (int k = 0; k < 10; ++k) Knock(b, k * 0.055, 0.05, 0.55, 17u + k);
    } else if (name == u8"表演阶段") {
        Tone(b, 0, 0.16, Note(0), 0.45);
        Tone(b, 0.14, 0.16, Note(4), 0.45);
        Tone(b, 0.28, 0.16, Note(7), 0.45);
        Tone(b, 0.42, 0.4, Note(12), 0.5);
    } else if (name == u8"黄牌") {
        Tone(b, 0, 0.2, Note(7), 0.45);
        Tone(b, 0.18, 0.2, Note(3), 0.45);
        Tone(b, 0.36, 0.45, Note(-2), 0.5);
    } else if (name == u8"接触到牌") {
        Knock(b, 0, 0.03, 0.35, 5u);
    } else if (name == u8"扣牌") {
        Knock(b, 0, 0.08, 0.7, 9u);
        Tone(b, 0, 0.15, Note(-12), 0.4, 0.1);
    } else if (name == u8"包牌") {
        Tone(b, 0, 0.12, Note(-5), 0.5);
        Tone(b, 0.1, 0.25, Note(-9), 0.5);
    } else if (name == u8"过牌") {
        Tone(b, 0, 0.12, Note(5), 0.35, 0.1);
    } else if (name == "press") {
        // The engine buttons': a short click on press, a soft tick on hover.
        Knock(b, 0, 0.025, 0.6, 11u);
        Tone(b, 0, 0.05, Note(19), 0.25, 0.02);
    } else if (name == "hover") {
        Tone(b, 0, 0.04, Note(24), 0.15, 0.01);
    } else if (name == "call") {
        // The framework's: another player calls the user, a count-down box opens, a popup asks.
        Tone(b, 0, 0.1, Note(9), 0.45);
        Tone(b, 0.12, 0.1, Note(9), 0.45);
        Tone(b, 0.24, 0.2, Note(14), 0.45);
    } else if (name == "countdown") {
        Tone(b, 0, 0.15, Note(7), 0.4);
        Tone(b, 0.15, 0.25, Note(0), 0.4);
    } else if (name == "popup") {
        Tone(b, 0, 0.08, Note(12), 0.35);
        Tone(b, 0.07, 0.16, Note(19), 0.35);
    } else if (name == u8"偷牌") {
        Knock(b, 0, 0.05, 0.5, 3u);
        Tone(b, 0.04, 0.14, Note(8), 0.45);
        Tone(b, 0.12, 0.14, Note(15), 0.4);
    } else {
        return {};
    }
    return ToPcm(b);
}

std::vector<std::int16_t> SynthesizeVoice(const std::string& word, bool female) {
    // Each call is a short melodic figure; the female voice sits a fifth higher.
    static const std::map<std::string, std::vector<int>> calls = {
        {u8"胡牌", {0, 4, 7, 12}}, {u8"吃牌", {2, 5}}, {u8"碰牌", {7, 7}}, {u8"杀牌", {9, 2}}, {u8"吐火", {4, 9, 14}}};
    std::vector<int> figure;
    const auto it = calls.find(word);
    if (it != calls.end()) {
        figure = it->second;
    } else {
        // A tile kind: one note for each half, higher for more pips.
        char* end = nullptr;
        const long kind = std::strtol(word.c_str(), &end, 10);
        // The empty test is needed because strtol returns 0 for an empty word, which would pass as
        // kind 0. *end rejects trailing characters, as in 7x, and the range keeps the table index
        // within 0 to 20.
        if (word.empty() || *end || kind < 0 || kind > 20) return {};
        // Each pip is worth two semitones: 1 pip gives 0 and 6 pips give 10, added to the voice's
        // base below.
        figure = {kTileHalves[kind][0] * 2 - 2, kTileHalves[kind][1] * 2 - 2};
    }
    const int base = female ? -5 : -12;
    std::vector<double> b;
    for (std::size_t i = 0; i < figure.size(); ++i)
        Tone(b, i * 0.11, 0.16, Note(base + figure[i]), 0.5, female ? 0.25 : 0.5);
    return ToPcm(b);
}

std::vector<std::uint8_t> WriteMusicLoop() {
    // Format 0, one track, 96 ticks a quarter note; a soft melody over a bass line.
    const int scale[] = {60, 62, 64, 67, 69, 72, 74, 76};
    const int melody[] = {4, 3, 2, 3, 4, 4, 4, -1, 3, 3, 3, -1, 4, 6, 6, -1,
                          4, 3, 2, 3, 4, 4, 4, 4, 3, 3, 4, 3, 2, -1, -1, -1};
    const int bass[] = {48, 45, 41, 43};
    std::vector<std::uint8_t> track;
    auto event = [&](std::uint32_t delta, std::vector<std::uint8_t> bytes) {
        // Variable-length delta time.
        std::uint8_t v[4];
        int n = 0;
        // Seven bits go into each byte, lowest group first, and the groups are then pushed in
        // reverse; all but the last one written carry the high bit. 96 stays one byte, 60 in hex,
        // while 192 becomes 81 40.
        v[n++] = delta & 0x7F;
        while (delta >>= 7) v[n++] = static_cast<std::uint8_t>(0x80 | (delta & 0x7F));
        while (n) track.push_back(v[--n]);
        track.insert(track.end(), bytes.begin(), bytes.end());
    };
    event(0, {0xFF, 0x51, 3, 0x0B, 0x71, 0xB0});  // 750000 us a quarter: 80 beats a minute
    event(0, {0xC0, 0});                          // channel 0: piano
    event(0, {0xC1, 48});                         // channel 1: strings
    std::uint32_t pending = 0;
    for (int i = 0; i < 32; ++i) {
        const bool barStart = i % 8 == 0;
        if (barStart) event(pending, {0x91, static_cast<std::uint8_t>(bass[(i / 8) % 4]), 50}), pending = 0;
        if (melody[i] >= 0) {
            event(pending, {0x90, static_cast<std::uint8_t>(scale[melody[i]]), 70});
            event(96, {0x80, static_cast<std::uint8_t>(scale[melody[i]]), 0});
        } else {
            pending += 96;
            // A rest on the last step of eight must not skip the rest of the loop body, because
            // the bass note is released there.
            if (i % 8 != 7) continue;
        }
        if (i % 8 == 7) event(melody[i] >= 0 ? 0 : pending, {0x81, static_cast<std::uint8_t>(bass[(i / 8) % 4]), 0}), pending = 0;
    }
    event(pending, {0xFF, 0x2F, 0});
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
    Be(out, 6, 4);
    Be(out, 0, 2);
    Be(out, 1, 2);
    Be(out, 96, 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length must precede the data, which is why the events were gathered in a vector of
    // their own first.
    Be(out, static_cast<std::uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}
