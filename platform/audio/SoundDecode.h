// Sound files decoded once into 16-bit samples: PCM WAV (8 or 16 bits, 1 or 2 channels) and
// Ogg Vorbis. Both readers are bounded: a header that promises more data than the file holds,
// a channel count or rate of 0, or more than kMaxSoundBytes of decoded samples is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decoded samples at most (64 MiB of 16-bit samples).
constexpr std::size_t kMaxSoundBytes = 64u * 1024 * 1024;

struct DecodedSound {
    int channels = 0;                  // 1 or 2
    int rate = 0;                      // samples a second per channel
    std::vector<std::int16_t> samples; // interleaved, frames x channels
    std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// A RIFF WAVE file of PCM samples. False (with the reason in error) on anything else.
bool DecodeWave(const std::uint8_t* data, std::size_t length, DecodedSound& out, std::string* error = nullptr);
// An Ogg Vorbis stream of 1 or 2 channels.
bool DecodeOgg(const std::uint8_t* data, std::size_t length, DecodedSound& out, std::string* error = nullptr);
// Either format, chosen by the first bytes ("RIFF" or "OggS").
bool DecodeSound(const std::uint8_t* data, std::size_t length, DecodedSound& out, std::string* error = nullptr);
