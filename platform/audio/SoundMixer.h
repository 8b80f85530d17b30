// The audio library's mixer (portable): samples decoded once and converted to the output's
// rate and two channels, playbacks of them with a volume, and a mix into 16-bit stereo that
// saturates instead of wrapping. Not locked: the library's output thread and its callers share
// it under one lock of their own.
#pragma once

#include "platform/audio/SoundDecode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A sample's playbacks beyond its maximum take over the one that has played longest.
constexpr std::uint32_t kSampleOverPosition = 0x20000;
// Unity volume of a playback.
constexpr int kMixerUnityVolume = 256;

// One playing sound's next samples and its volume (0..kMixerUnityVolume).
struct MixSource {
    const std::int16_t* samples;
    std::size_t count;
    int volume;
};

class CSoundMixer {
public:
    explicit CSoundMixer(int outputRate = 44100);

    int OutputRate() const { return m_rate; }

    // Keeps the sound, converted to the output rate in stereo, with up to maxPlaybacks (1 to
    // 255) playing at once. Returns its handle (non-zero), 0 when maxPlaybacks is out of range.
    std::uint32_t AddSample(const DecodedSound& sound, int maxPlaybacks, std::uint32_t flags);
    // Frees a sample and stops its playbacks; false for an unknown handle.
    bool FreeSample(std::uint32_t sample);
    // A playback handle of the sample: a playback that is not playing when there is one, else
    // (with kSampleOverPosition) the one that has played longest, which stops; 0 when all are
    // busy without that flag, or for an unknown sample.
    std::uint32_t GetChannel(std::uint32_t sample);
    // Starts a playback (from the start when restart is set or it had ended); volume
    // 0..kMixerUnityVolume. False for a handle that is no longer valid.
    bool Play(std::uint32_t channel, bool restart, int volume = kMixerUnityVolume);
    bool Stop(std::uint32_t channel);
    // 1 while the playback plays, 0 otherwise.
    int IsActive(std::uint32_t channel) const;
    // Length of a playback's sample in output bytes (16-bit stereo); -1 for an invalid handle.
    long long LengthBytes(std::uint32_t channel) const;
    void StopAll();
    void FreeAll();
    std::size_t SampleCount() const;
    int PlayingCount() const;

    // Mixes every playing playback into `frames` stereo frames of `out` (overwritten) and moves
    // them on; a playback that reaches its end stops.
    void Mix(std::int16_t* out, std::size_t frames);

private:
    struct Playback {
        std::size_t position = 0;
        int volume = kMixerUnityVolume;
        bool playing = false;
        std::uint64_t started = 0;  // play order, to find the longest playing
    };
    struct Sample {
        std::vector<std::int16_t> frames; // stereo, output rate
        std::uint32_t flags = 0;
        std::vector<Playback> playbacks;
        bool used = false;
        std::uint8_t generation = 0;
    };

    Sample* FindSample(std::uint32_t sample);
    Playback* Find(std::uint32_t channel, Sample** sample = nullptr);
    const Playback* Find(std::uint32_t channel) const;

    int m_rate;
    std::vector<Sample> m_samples;
    std::uint64_t m_playCounter = 0;
    std::vector<MixSource> m_sources;
};

// Converts a sound to `rate` frames a second in two channels (linear interpolation).
std::vector<std::int16_t> ConvertToStereo(const DecodedSound& sound, int rate);
// out[i] = the sum over the sources of samples[i] * volume / 256 (shifted, so rounding down),
// saturated to 16 bits; a source adds nothing past its count. Uses the best MixPath the
// processor has.
void MixSources(std::int16_t* out, std::size_t count, const MixSource* sources, std::size_t sourceCount);

// The instruction sets MixSources can sum with, each needing the ones before it.
enum class MixPath { Scalar, Sse2, Avx2 };
bool MixPathAvailable(MixPath path);
// MixSources through one path (the scalar one when the processor lacks it).
void MixSourcesBy(MixPath path, std::int16_t* out, std::size_t count, const MixSource* sources, std::size_t sourceCount);
