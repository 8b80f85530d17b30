/*
 * Checks the decoders against files built in memory and one real Ogg Vorbis file read from disk. A
 * WaveShape describes a small valid WAV; a test changes some of its fields and Wave turns the
 * result into bytes, with size fields that can be made to lie. Accepted WAVs are compared sample
 * by sample, while the malformed ones must give a reason and leave the sound empty. The real Ogg
 * file supplies its own expected length.
 */
#include "platform/audio/SoundDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Appends the low bytes of v, least significant first: 8000 (0x1F40) in 2 bytes is 0x40, 0x1F.
void Le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Three 16-bit samples: -32768, 32767 and 1.
std::vector<std::uint8_t> ThreeSamples() {
    static const std::uint8_t kBytes[] = {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00};
    return std::vector<std::uint8_t>(kBytes, kBytes + sizeof kBytes);
}

// The defaults make a 50-byte file that DecodeWave accepts: 12 bytes of RIFF header, 24 of format
// chunk, 8 of data chunk header and 6 of samples.
struct WaveShape {
    int format = 1, channels = 1, rate = 8000, bits = 16;
    std::vector<std::uint8_t> data = ThreeSamples();
    // Goes into the chunk's size field. The 16 bytes of fields are written even when it is
    // smaller; when it is larger, zeros fill the rest.
    int fmtSize = 16;
    long long riffSizeDelta = 0;     // added to the true RIFF size
    long long dataSizeDelta = 0;     // added to the true data chunk size
    bool fmt = true;
    bool extraChunk = false;         // a LIST chunk of odd size before the data
};

std::vector<std::uint8_t> Wave(const WaveShape& s) {
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    if (s.fmt) {
        body.insert(body.end(), {'f', 'm', 't', ' '});
        Le(body, static_cast<std::uint32_t>(s.fmtSize), 4);
        Le(body, static_cast<std::uint32_t>(s.format), 2);
        Le(body, static_cast<std::uint32_t>(s.channels), 2);
        Le(body, static_cast<std::uint32_t>(s.rate), 4);
        // DecodeWave does not read this value or the next one; they hold their places so that the
        // sample size lands at offset 14 of the chunk.
        Le(body, static_cast<std::uint32_t>(s.rate * s.channels * s.bits / 8), 4);
        Le(body, static_cast<std::uint32_t>(s.channels * s.bits / 8), 2);
        Le(body, static_cast<std::uint32_t>(s.bits), 2);
        body.resize(body.size() + (s.fmtSize > 16 ? s.fmtSize - 16 : 0), 0);
    }
    if (s.extraChunk) {
        // The size says 3 and leaves out the pad byte after "abc". A reader that skipped 11 bytes
        // instead of 12 would look for the data chunk one byte early.
        body.insert(body.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
    }
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    Le(body, static_cast<std::uint32_t>(s.data.size() + s.dataSizeDelta), 4);
    body.insert(body.end(), s.data.begin(), s.data.end());
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    // The true size counts everything after this field: 42 for the defaults, to which DecodeWave
    // adds 8 to reach the file's end at 50.
    Le(out, static_cast<std::uint32_t>(body.size() + s.riffSizeDelta), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(SoundDecode, SixteenBitMonoSamplesAsWritten) {
    WaveShape shape;
    shape.extraChunk = true;
    const std::vector<std::uint8_t> file = Wave(shape);
    DecodedSound sound;
    ASSERT_TRUE(DecodeWave(file.data(), file.size(), sound));
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.rate, 8000);
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{-32768, 32767, 1}));
}

TEST(SoundDecode, EightBitStereoBecomesSixteenBit) {
    WaveShape shape;
    shape.bits = 8;
    shape.channels = 2;
    shape.data = {0, 255, 128, 129, 7};  // the odd last byte is half a frame
    const std::vector<std::uint8_t> file = Wave(shape);
    DecodedSound sound;
    ASSERT_TRUE(DecodeWave(file.data(), file.size(), sound));
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.Frames(), 2u);
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{-32768, 32512, 0, 256}));
}

TEST(SoundDecode, MalformedWavesAreRefused) {
    struct Case {
        const char* what;
        WaveShape shape;
        std::size_t cut;  // bytes cut off the end of the file
    };
    std::vector<Case> cases;
    // Each case starts from a fresh valid shape, so only its own change or cut can get it refused.
    auto add = [&](const char* what, auto change, std::size_t cut = 0) {
        WaveShape s;
        change(s);
        cases.push_back({what, s, cut});
    };
    add("truncated data", [](WaveShape&) {}, 2);
    add("data chunk promises more", [](WaveShape& s) { s.dataSizeDelta = 100; s.riffSizeDelta = 100; });
    add("RIFF size promises more", [](WaveShape& s) { s.riffSizeDelta = 1; });
    add("zero channels", [](WaveShape& s) { s.channels = 0; });
    add("three channels", [](WaveShape& s) { s.channels = 3; });
    add("zero rate", [](WaveShape& s) { s.rate = 0; });
    add("not PCM", [](WaveShape& s) { s.format = 3; });
    add("24-bit samples", [](WaveShape& s) { s.bits = 24; });
    add("no format chunk", [](WaveShape& s) { s.fmt = false; });
    add("short format chunk", [](WaveShape& s) { s.fmtSize = 12; });
    // The size field becomes 0xFFFFFFF6. Added in 32 bits to the body's offset, 44, it would wrap
    // to 34, inside the file; compared with the 6 bytes that are left, it is refused.
    add("chunk size wraps", [](WaveShape& s) { s.dataSizeDelta = 0xFFFFFFF0ll; s.riffSizeDelta = 0; });
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = Wave(c.shape);
        // Cut after the sizes were written, so they still describe the whole file.
        file.resize(file.size() - c.cut);
        DecodedSound sound;
        std::string error;
        EXPECT_FALSE(DecodeWave(file.data(), file.size(), sound, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(sound.samples.empty()) << c.what;
    }
}

TEST(SoundDecode, MoreThanTheLimitIsRefused) {
    WaveShape shape;
    shape.bits = 8;
    // The limit is 67108864 bytes; these 33554434 mono bytes would decode to 67108868, four over.
    shape.data.assign(kMaxSoundBytes / 2 + 2, 128);  // each byte becomes two
    const std::vector<std::uint8_t> file = Wave(shape);
    DecodedSound sound;
    std::string error;
    EXPECT_FALSE(DecodeWave(file.data(), file.size(), sound, &error));
    // The exact reason shows that the limit refused the file, not one of the header checks.
    EXPECT_EQ(error, "more samples than the limit");
}

TEST(SoundDecode, CorruptOggIsRefused) {
    // An Ogg page header (capture pattern, version, flags) followed by a page that is no Vorbis
    // identification header.
    std::vector<std::uint8_t> page = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 1, 30};
    // The header declares one segment of 30 bytes, and these fill it.
    for (int i = 0; i < 30; ++i) page.push_back(static_cast<std::uint8_t>(i * 37));
    DecodedSound sound;
    std::string error;
    EXPECT_FALSE(DecodeSound(page.data(), page.size(), sound, &error));
    EXPECT_FALSE(error.empty());
    // Cut inside the page header but after "OggS", so DecodeSound still hands it to DecodeOgg.
    page.resize(10);
    EXPECT_FALSE(DecodeSound(page.data(), page.size(), sound, &error));
    EXPECT_TRUE(sound.samples.empty());
}

// A real Ogg Vorbis file (a bell: stereo, 44.1 kHz), from a package that scripts/setup installs.
// The granule position of its last page is the stream's length in frames.
TEST(SoundDecode, ARealVorbisFileDecodesToItsLength) {
    std::ifstream in(LC_OGG_SAMPLE, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This also keeps file.size() - 27 below from wrapping.
    ASSERT_GT(file.size(), 1000u) << LC_OGG_SAMPLE << " is missing: scripts/setup installs it (sound-theme-freedesktop)";
    std::uint64_t frames = 0;
    // Searches backwards for the last page, from the last offset where a 27-byte page header fits.
    for (std::size_t i = file.size() - 27; i > 0; --i)
        if (std::memcmp(&file[i], "OggS", 4) == 0) {
            // The granule position is 8 little-endian bytes at offset 6 of the page, gathered here
            // from the top byte down.
            for (int b = 7; b >= 0; --b) frames = frames << 8 | file[i + 6 + b];
            break;
        }
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(DecodeSound(file.data(), file.size(), sound, &error)) << error;
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.Frames(), frames);
    int peak = 0;
    for (std::int16_t v : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << "a bell, not silence";

    // Cut inside its headers it is refused; cut later, the pages that arrived decode to the
    // whole stream's start, but for the last packet's window (at most 1024 frames), which
    // has no next packet to overlap.
    DecodedSound cut;
    EXPECT_FALSE(DecodeSound(file.data(), file.size() / 10, cut, &error));
    // cut is reused because a success replaces the whole sound.
    for (const std::size_t length : {file.size() * 6 / 10, file.size() * 85 / 100}) {
        ASSERT_TRUE(DecodeSound(file.data(), length, cut, &error)) << length << ": " << error;
        EXPECT_EQ(cut.channels, 2);
        // Keeps the subtraction of 1024 below from wrapping.
        ASSERT_GT(cut.Frames(), 1024u) << length;
        ASSERT_LT(cut.Frames(), sound.Frames()) << length;
        // Two samples a frame, as the stream is stereo.
        const std::size_t kept = (cut.Frames() - 1024) * 2;
        EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.begin() + static_cast<std::ptrdiff_t>(kept), sound.samples.begin()))
            << length;
    }
}

} // namespace
