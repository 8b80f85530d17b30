/*
 * Checks the mixer against sums worked out by hand or by a plain loop. The tests of CSoundMixer
 * take a caller's path: AddSample gives a sample handle, GetChannel a playback handle, Play starts
 * it, and MixFrames pulls frames and moves the playbacks on. The others hand raw buffers straight
 * to MixSources, MixSourcesBy and ConvertToStereo, with no handles or playback state involved.
 */
#include "platform/audio/SoundMixer.h"

#include <gtest/gtest.h>

namespace {

DecodedSound Constant(std::int16_t value, std::size_t frames, int rate = 44100, int channels = 2) {
    DecodedSound s;
    s.channels = channels;
    s.rate = rate;
    s.samples.assign(frames * channels, value);
    return s;
}

std::vector<std::int16_t> MixFrames(CSoundMixer& mixer, std::size_t frames) {
    // The filler 12345 must be gone from every slot afterwards, since Mix overwrites its output
    // even where nothing plays.
    std::vector<std::int16_t> out(frames * 2, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(SoundMixer, SumsSaturateInsteadOfWrapping) {
    struct Case {
        std::int16_t a, b;
        std::int16_t expected;
    };
    // Both ends of the range: 30000 + 10000 = 40000 is held at 32767, 30000 - 10000 = 20000 passes
    // unchanged, and 32767 + 1 is the smallest overflow.
    const Case cases[] = {{30000, 10000, 32767}, {-30000, -10000, -32768}, {30000, -10000, 20000}, {32767, 1, 32767}};
    for (const Case& c : cases) {
        // A new mixer for each case, because the 4-frame sounds are mixed for only 2 frames and
        // would still be playing in the next one.
        CSoundMixer mixer;
        const std::uint32_t a = mixer.AddSample(Constant(c.a, 4), 3, 0);
        const std::uint32_t b = mixer.AddSample(Constant(c.b, 4), 3, 0);
        ASSERT_TRUE(mixer.Play(mixer.GetChannel(a), true));
        ASSERT_TRUE(mixer.Play(mixer.GetChannel(b), true));
        EXPECT_EQ(MixFrames(mixer, 2), std::vector<std::int16_t>(4, c.expected)) << c.a << " + " << c.b;
    }
}

TEST(SoundMixer, VolumeScalesByPowerOfTwoFractions) {
    CSoundMixer mixer;
    DecodedSound s = Constant(0, 2);
    // Volume 128 halves by a shift, which rounds down: -1001 * 128 >> 8 is -501 where an integer
    // division would give -500, and 32767 becomes 16383.
    s.samples = {1000, -1001, 32767, -32768};
    const std::uint32_t sample = mixer.AddSample(s, 1, 0);
    ASSERT_TRUE(mixer.Play(mixer.GetChannel(sample), true, 128));
    EXPECT_EQ(MixFrames(mixer, 2), (std::vector<std::int16_t>{500, -501, 16383, -16384}));
}

TEST(SoundMixer, APlaybackEndsAtItsSampleAndSilenceFollows) {
    CSoundMixer mixer;
    const std::uint32_t sample = mixer.AddSample(Constant(700, 3), 3, 0);
    const std::uint32_t channel = mixer.GetChannel(sample);
    ASSERT_TRUE(mixer.Play(channel, true));
    // Three stereo frames fill the first 6 values, and the 2 frames past the end come out as zeros
    // in the same call that stops the playback.
    EXPECT_EQ(MixFrames(mixer, 5), (std::vector<std::int16_t>{700, 700, 700, 700, 700, 700, 0, 0, 0, 0}));
    EXPECT_EQ(mixer.IsActive(channel), 0);
    // Playing an ended playback again starts it from the beginning.
    ASSERT_TRUE(mixer.Play(channel, false));
    EXPECT_EQ(MixFrames(mixer, 1), (std::vector<std::int16_t>{700, 700}));
}

TEST(SoundMixer, MixesAcrossBlocks) {
    // Longer than one pass of the mixer, with a position carried between passes.
    CSoundMixer mixer;
    DecodedSound s = Constant(0, 3000);
    for (std::size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = static_cast<std::int16_t>(i % 2000);
    ASSERT_TRUE(mixer.Play(mixer.GetChannel(mixer.AddSample(s, 1, 0)), true));
    // The two calls ask for 3500 frames of a 3000-frame sound, so the last 1000 samples must be
    // silence.
    std::vector<std::int16_t> out = MixFrames(mixer, 1000);
    std::vector<std::int16_t> rest = MixFrames(mixer, 2500);
    out.insert(out.end(), rest.begin(), rest.end());
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < s.samples.size() ? s.samples[i] : 0) << i;
}

TEST(SoundMixer, TheFourthPlaybackTakesOverTheLongestPlaying) {
    CSoundMixer mixer;
    const std::uint32_t over = mixer.AddSample(Constant(1, 100), 3, kSampleOverPosition);
    const std::uint32_t plain = mixer.AddSample(Constant(1, 100), 3, 0);
    std::uint32_t first = 0;
    // Each round starts one playback of both samples and then mixes one frame, so the playbacks of
    // a sample differ in age and the first is the oldest. At 100 frames long, none of them ends
    // during the test.
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t a = mixer.GetChannel(over);
        const std::uint32_t b = mixer.GetChannel(plain);
        ASSERT_TRUE(mixer.Play(a, true));
        ASSERT_TRUE(mixer.Play(b, true));
        if (i == 0) first = a;
        MixFrames(mixer, 1);
    }
    EXPECT_EQ(mixer.PlayingCount(), 6);
    EXPECT_EQ(mixer.GetChannel(plain), 0u);
    // Taking over stops the playback and hands back the same handle, so it reads as inactive until
    // Play starts it again and the count returns to 6.
    const std::uint32_t fourth = mixer.GetChannel(over);
    EXPECT_EQ(fourth, first);
    EXPECT_EQ(mixer.IsActive(first), 0);
    ASSERT_TRUE(mixer.Play(fourth, true));
    EXPECT_EQ(mixer.PlayingCount(), 6);
}

TEST(SoundMixer, FreedHandlesAreRefused) {
    CSoundMixer mixer;
    const std::uint32_t sample = mixer.AddSample(Constant(5, 10), 1, 0);
    const std::uint32_t channel = mixer.GetChannel(sample);
    ASSERT_TRUE(mixer.FreeSample(sample));
    EXPECT_FALSE(mixer.FreeSample(sample));
    EXPECT_FALSE(mixer.Play(channel, true));
    EXPECT_EQ(mixer.GetChannel(sample), 0u);
    // The slot is reused under a new handle; the old ones stay invalid.
    const std::uint32_t again = mixer.AddSample(Constant(5, 10), 1, 0);
    EXPECT_NE(again, sample);
    EXPECT_FALSE(mixer.Play(channel, true));
    EXPECT_EQ(mixer.GetChannel(0x12345678), 0u);
    // Zero playbacks is below the allowed range of 1 to 255, and a default-constructed sound is
    // refused too; both give 0 instead of a handle.
    EXPECT_EQ(mixer.AddSample(Constant(5, 10), 0, 0), 0u);
    EXPECT_EQ(mixer.AddSample(DecodedSound(), 1, 0), 0u);
}

// Sources that end inside the block: the sum is the same in the part where all still play and
// in the part after the shortest has ended.
TEST(SoundMixer, SourcesEndingInsideABlock) {
    // The ends at 3, 11 and 21 split the block. Samples 0 to 2 sum to 20000 + 20000 - 3 and
    // samples 3 to 10 to 40000, both saturating; 11 to 20 hold a alone, and 21 to 23 must be
    // zeroed.
    const std::vector<std::int16_t> a(21, 20000), b(11, 20000), c(3, -5);
    const MixSource sources[] = {{a.data(), a.size(), kMixerUnityVolume}, {b.data(), b.size(), kMixerUnityVolume},
                                 {c.data(), c.size(), 128}};
    std::vector<std::int16_t> out(24, 1);
    MixSources(out.data(), out.size(), sources, 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int expected = i < 3 ? 32767 : i < 11 ? 32767 : i < 21 ? 20000 : 0;
        EXPECT_EQ(out[i], expected) << i;
    }
    // -5 at half volume shifts to -3 (rounded down), with nothing beside it.
    MixSources(out.data(), 3, &sources[2], 1);
    EXPECT_EQ(out[0], -3);
    // No source: silence, and only where asked.
    MixSources(out.data(), 17, nullptr, 0);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i < 17 ? 0 : (i < 21 ? 20000 : 0)) << i;
}

// The vector sums against the definition, sample by sample, through every path this processor
// has: any number of sources, lengths that end anywhere, volumes 0 to 256 and the extreme samples.
TEST(SoundMixer, EverySourceCountMixesAsTheSumOfScaledSamples) {
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        // A linear congruential step that wraps modulo 2^32; the fixed seed gives the same data on
        // each run. The low 8 bits are dropped because they repeat with short periods.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (std::size_t sourceCount : {1u, 2u, 3u, 4u, 5u, 7u, 17u, 20u}) {
        std::vector<std::vector<std::int16_t>> samples(sourceCount);
        std::vector<MixSource> sources;
        for (std::size_t k = 0; k < sourceCount; ++k) {
            // Lengths run from 61 to 160, short of the 170 samples mixed, so the last 10 check the
            // silence after all sources.
            samples[k].resize(61 + next() % 100);
            for (std::int16_t& v : samples[k]) {
                const std::uint32_t r = next();
                v = r % 7 == 0 ? -32768 : r % 7 == 1 ? 32767 : static_cast<std::int16_t>(r);
            }
            const int volume = k == 0 ? kMixerUnityVolume : k == 1 ? 0 : static_cast<int>(next() % 257);
            sources.push_back({samples[k].data(), samples[k].size(), volume});
        }
        std::vector<std::int16_t> expected(170);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            std::int64_t sum = 0;
            // Each product is shifted before it is added, so rounding happens per source: two
            // samples of -5 at volume 128 give -3 - 3 = -6, not -5. Saturation comes once, after
            // the whole sum.
            for (const MixSource& source : sources)
                if (i < source.count) sum += (static_cast<std::int64_t>(source.samples[i]) * source.volume) >> 8;
            expected[i] = static_cast<std::int16_t>(std::max<std::int64_t>(-32768, std::min<std::int64_t>(32767, sum)));
        }
        for (MixPath path : {MixPath::Scalar, MixPath::Sse2, MixPath::Avx2}) {
            // A path the processor lacks would fall back to the scalar one and only repeat that
            // check.
            if (!MixPathAvailable(path)) continue;
            std::vector<std::int16_t> out(expected.size(), 1);
            MixSourcesBy(path, out.data(), out.size(), sources.data(), sources.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], expected[i]) << sourceCount << " sources, path " << static_cast<int>(path) << ", sample " << i;
        }
        std::vector<std::int16_t> out(expected.size(), 1);
        MixSources(out.data(), out.size(), sources.data(), sources.size());
        EXPECT_EQ(out, expected) << sourceCount << " sources, best path";
    }
}

// The 16-bit sums of up to four sources: every sample value at every volume, beside sources at an
// extreme, so that the sums cross the edges of the 16-bit range and lie far past them.
TEST(SoundMixer, FewSourcesMixExactlyAtEveryValueAndVolume) {
    std::vector<std::int16_t> every(65536);
    // Index 0 holds -32768 and index 65535 holds 32767, so each 16-bit value appears once.
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::int16_t>(i - 32768);
    const std::vector<std::int16_t> top(every.size(), 32767), bottom(every.size(), -32768);
    std::vector<std::int16_t> expected(every.size()), out(every.size());
    for (int volume = 0; volume <= kMixerUnityVolume; ++volume) {
        for (std::size_t n = 1; n <= 4; ++n) {
            const std::vector<std::int16_t>& other = volume % 2 ? top : bottom;
            // Moves the second source's volume through 0 to 256 out of step with the first's:
            // volume 100 with n = 2 gives 702 % 257 = 188. A third and fourth source use the
            // volume itself.
            const int otherVolume = (volume * 7 + static_cast<int>(n)) % (kMixerUnityVolume + 1);
            std::vector<MixSource> sources = {{every.data(), every.size(), volume}};
            for (std::size_t k = 1; k < n; ++k) sources.push_back({other.data(), other.size(), k == 1 ? otherVolume : volume});
            for (std::size_t i = 0; i < every.size(); ++i) {
                std::int32_t sum = 0;
                for (const MixSource& source : sources) sum += (source.samples[i] * source.volume) >> 8;
                expected[i] = static_cast<std::int16_t>(std::max(-32768, std::min(32767, sum)));
            }
            for (MixPath path : {MixPath::Sse2, MixPath::Avx2}) {
                if (!MixPathAvailable(path)) continue;
                MixSourcesBy(path, out.data(), out.size(), sources.data(), sources.size());
                ASSERT_EQ(out, expected) << n << " sources, volume " << volume << ", path " << static_cast<int>(path);
            }
        }
    }
}

TEST(SoundMixer, ConvertsRateAndChannelsByLinearInterpolation) {
    DecodedSound mono;
    mono.channels = 1;
    mono.rate = 22050;
    mono.samples = {0, 1000};
    // Doubling the rate reads the source at 0, 0.5, 1 and 1.5: halfway gives 500, and past the
    // last sample its value 1000 is held. Each value goes to both channels.
    EXPECT_EQ(ConvertToStereo(mono, 44100), (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1000, 1000}));
    DecodedSound stereo;
    stereo.channels = 2;
    stereo.rate = 44100;
    stereo.samples = {1, -2, 3, -4};
    EXPECT_EQ(ConvertToStereo(stereo, 44100), stereo.samples);
}

} // namespace
