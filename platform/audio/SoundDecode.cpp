/*
 * Turns a whole sound file held in memory into interleaved 16-bit samples. DecodeSound picks the
 * reader by the first four bytes; DecodeWave walks the RIFF chunks by hand, while DecodeOgg leaves
 * the parsing to stb_vorbis, included here for its declarations only. Both fill a local
 * DecodedSound and move it into out as their last step, so a refusal leaves the caller's sound as
 * it was. Refusals go through Fail, which stores the reason when the caller passed a string.
 */
#include "platform/audio/SoundDecode.h"

#include <cstring>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    // The top byte is widened before its shift, since 0x80 << 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

} // namespace

bool DecodeWave(const std::uint8_t* data, std::size_t length, DecodedSound& out, std::string* error) {
    if (length < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    // The RIFF size may promise less than the file holds (trailing bytes are ignored), never more.
    const std::size_t riffEnd = static_cast<std::size_t>(Le32(data + 4)) + 8;
    if (riffEnd > length) return Fail(error, "the RIFF size passes the end of the file");
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t sampleBytes = 0;
    for (std::size_t at = 12; at + 8 <= riffEnd;) {
        const std::uint32_t size = Le32(data + at + 4);
        // The loop condition leaves at least 8 bytes from at to riffEnd, so this subtraction
        // cannot wrap.
        if (size > riffEnd - at - 8) return Fail(error, "a chunk passes the end of the file");
        const std::uint8_t* body = data + at + 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "short format chunk");
            format = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
        } else if (std::memcmp(data + at, "data", 4) == 0 && !samples) {
            samples = body;
            sampleBytes = size;
        }
        // Chunks start at even offsets: a 3-byte body is followed by one pad byte, a step of 8 + 3
        // + 1 = 12.
        at += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    // Checked after the walk, so the format chunk may also follow the data.
    if (!format) return Fail(error, "no format chunk");
    if (format != 1) return Fail(error, "not PCM samples");
    if (channels < 1 || channels > 2) return Fail(error, "channel count other than 1 or 2");
    if (rate == 0 || rate > 192000) return Fail(error, "sample rate out of range");
    if (bits != 8 && bits != 16) return Fail(error, "sample size other than 8 or 16 bits");
    if (!samples) return Fail(error, "no data chunk");
    const std::size_t bytesEach = bits / 8;
    // Only whole frames are kept: 5 bytes of 8-bit stereo give 5 / 1 / 2 * 2 = 4 samples.
    const std::size_t count = sampleBytes / bytesEach / channels * channels;
    if (count * sizeof(std::int16_t) > kMaxSoundBytes) return Fail(error, "more samples than the limit");
    DecodedSound sound;
    sound.channels = channels;
    sound.rate = static_cast<int>(rate);
    sound.samples.resize(count);
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (std::size_t i = 0; i < count; ++i)
        sound.samples[i] = bits == 8 ? static_cast<std::int16_t>((samples[i] - 128) * 256)
                                     : static_cast<std::int16_t>(Le16(samples + 2 * i));
    out = std::move(sound);
    return true;
}

bool DecodeOgg(const std::uint8_t* data, std::size_t length, DecodedSound& out, std::string* error) {
    if (length < 4 || std::memcmp(data, "OggS", 4) != 0) return Fail(error, "not an Ogg stream");
    if (length > 0x7FFFFFFF) return Fail(error, "stream too long");
    int failure = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data, static_cast<int>(length), &failure, nullptr);
    if (!v) return Fail(error, "not a Vorbis stream");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0 || info.sample_rate > 192000) {
        stb_vorbis_close(v);
        return Fail(error, "channel count or rate out of range");
    }
    DecodedSound sound;
    sound.channels = info.channels;
    sound.rate = static_cast<int>(info.sample_rate);
    // Decoded page by page, so a stream whose length field lies cannot grow past the limit.
    short buffer[4096];
    for (;;) {
        // 4096 counts shorts, not frames, so a stereo call yields at most 2048 frames.
        const int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, buffer, 4096);
        if (frames <= 0) break;
        const std::size_t n = static_cast<std::size_t>(frames) * info.channels;
        if ((sound.samples.size() + n) * sizeof(std::int16_t) > kMaxSoundBytes) {
            stb_vorbis_close(v);
            return Fail(error, "more samples than the limit");
        }
        sound.samples.insert(sound.samples.end(), buffer, buffer + n);
    }
    // Read before the close, which frees v.
    const int streamError = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    if (sound.samples.empty()) return Fail(error, "no samples");
    // An early end is accepted, so a cut stream keeps the samples decoded before it.
    if (streamError != VORBIS__no_error && streamError != VORBIS_unexpected_eof)
        return Fail(error, "corrupt Vorbis stream");
    out = std::move(sound);
    return true;
}

bool DecodeSound(const std::uint8_t* data, std::size_t length, DecodedSound& out, std::string* error) {
    if (length >= 4 && std::memcmp(data, "OggS", 4) == 0) return DecodeOgg(data, length, out, error);
    // Whatever lacks the Ogg mark lands here, so an unknown format gets DecodeWave's reason.
    return DecodeWave(data, length, out, error);
}
