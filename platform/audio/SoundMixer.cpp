/*
 * Mixes playing sounds into one stereo 16-bit stream. AddSample converts a decoded sound to stereo
 * at the output rate and stores it with a fixed set of playback slots; GetChannel picks a slot,
 * Play starts it, and Mix passes what the playing slots have left to MixSources. Callers hold
 * integer handles, which the methods look up again at each use. The sum runs through AVX2, SSE2 or
 * plain code, with the same rounding and saturation in each. The methods share m_samples and
 * m_sources and take no lock here, so calls on one mixer must not overlap.
 */
#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <immintrin.h>
#define LC_MIX_AVX2 1
#endif
#endif

namespace {

// A sample handle has this tag in its top byte, the slot's generation in bits 16 to 23 and its
// index + 1 below: index 0 at generation 1 is 0x40010001.
constexpr std::uint32_t kSampleTag = 0x40000000;
// A channel handle has bit 31 set, the sample's index in bits 16 to 30, its generation in bits 8
// to 15 and the playback's slot below: index 0, generation 1, slot 2 is 0x80000102.
constexpr std::uint32_t kChannelTag = 0x80000000;
// Indexes must fit the 15 bits that a channel handle has for them.
constexpr std::size_t kMaxSamples = 32767;
// Slot numbers must fit the low 8 bits of a channel handle.
constexpr int kMaxPlaybacks = 255;
// Must stay even, as Mix advances playbacks by whole frames. Being a multiple of 16, a full block
// leaves no tail for the plain loop.
constexpr std::size_t kMixBlock = 4096;  // samples (2048 frames) a pass

} // namespace

// The result is empty when there are no frames or a rate is not positive, and AddSample then
// fails. Mono sound goes to both sides.
std::vector<std::int16_t> ConvertToStereo(const DecodedSound& sound, int rate) {
    const std::size_t frames = sound.Frames();
    std::vector<std::int16_t> out;
    if (!frames || sound.rate <= 0 || rate <= 0) return out;
    auto at = [&](std::size_t frame, int channel) {
        return static_cast<std::int32_t>(sound.samples[frame * sound.channels + (sound.channels == 2 ? channel : 0)]);
    };
    if (sound.rate == rate) {
        out.resize(frames * 2);
        for (std::size_t f = 0; f < frames; ++f) {
            out[2 * f] = static_cast<std::int16_t>(at(f, 0));
            out[2 * f + 1] = static_cast<std::int16_t>(at(f, 1));
        }
        return out;
    }
    // Positions in 16.16 fixed point of the source.
    const std::uint64_t step = (static_cast<std::uint64_t>(sound.rate) << 16) / static_cast<std::uint64_t>(rate);
    // Rounded up, so that a fraction of a frame at the end still gets one: 3 frames from 44100 to
    // 22050 give (66150 + 44099) / 44100 = 2.
    const std::size_t outFrames =
        static_cast<std::size_t>((static_cast<std::uint64_t>(frames) * rate + sound.rate - 1) / sound.rate);
    out.resize(outFrames * 2);
    for (std::size_t f = 0; f < outFrames; ++f) {
        const std::uint64_t pos = f * step;
        // From 22050 to 44100 the step is 32768, so output frame 1 lies halfway between source
        // frames 0 and 1. The last source frame has no successor; j then stays on it instead of
        // reading past the end.
        const std::size_t i = std::min<std::size_t>(pos >> 16, frames - 1);
        const std::size_t j = std::min(i + 1, frames - 1);
        const std::int32_t t = static_cast<std::int32_t>(pos & 0xFFFF);
        for (int c = 0; c < 2; ++c) {
            const std::int32_t a = at(i, c), b = at(j, c);
            out[2 * f + c] = static_cast<std::int16_t>(a + (((b - a) * t) >> 16));
        }
    }
    return out;
}

namespace {

// Adds one source's sample scaled by its volume (256 is unity).
inline std::int32_t Scaled(std::int16_t sample, int volume) {
    // The shift rounds down, below zero too: -3 at volume 128 is -384 >> 8 = -2. The vector code
    // has to round the same way.
    return volume == kMixerUnityVolume ? sample : (sample * volume) >> 8;
}

inline std::int16_t Saturate(std::int32_t v) {
    return static_cast<std::int16_t>(std::min<std::int32_t>(32767, std::max<std::int32_t>(-32768, v)));
}

#ifdef __SSE2__
// Eight samples of one source added to two vectors of four 32-bit sums, scaled as Scaled does:
// the 32-bit products shifted right by 8 (at volume 256 that is the sample itself).
inline void AddEight(const std::int16_t* samples, __m128i volume, __m128i& low, __m128i& high) {
    // The load is unaligned because a playback can stand at any frame. Interleaving the low and
    // high halves of the signed products then restores them as 32-bit values in sample order.
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
    const __m128i lo = _mm_mullo_epi16(s, volume), hi = _mm_mulhi_epi16(s, volume);
    low = _mm_add_epi32(low, _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 8));
    high = _mm_add_epi32(high, _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 8));
}

constexpr std::size_t kVolumesKept = 16;

// Samples [begin, end) (a multiple of 8 long) of any number of sources, summed in 32 bits. The
// volumes of the first kVolumesKept sources are broadcast once.
void MixEightsWide(std::int16_t* out, std::size_t begin, std::size_t end, const MixSource* sources, std::size_t n) {
    __m128i volumes[kVolumesKept];
    for (std::size_t k = 0; k < n && k < kVolumesKept; ++k) volumes[k] = _mm_set1_epi16(static_cast<short>(sources[k].volume));
    for (std::size_t i = begin; i < end; i += 8) {
        __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
        for (std::size_t k = 0; k < n; ++k) {
            // Sources past the kept ones have their volume broadcast again at each step, so n is
            // not bound by the array.
            const __m128i volume = k < kVolumesKept ? volumes[k] : _mm_set1_epi16(static_cast<short>(sources[k].volume));
            AddEight(sources[k].samples + i, volume, low, high);
        }
        // The pack saturates to 16 bits, as Saturate does.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
    }
}

// Up to kNarrowSources sources sum exactly in 16 bits. For a sample s and a volume v <= 256,
// s * v >> 8 is 4h + r with h = s * v >> 10 (the high half of s times v << 6) and r the bits 8
// and 9 of s * v (of its low half). Each h lies in [-8192, 8191], so four of them add up without
// overflow, and the r (at most 3 each) add up beside them. 4H + R saturated is taken as
// (2H + R) + 2H with saturating adds: where 2H saturates, so does the result, the same way.
constexpr std::size_t kNarrowSources = 4;

// The N (1 to kNarrowSources) sources' samples [begin, end), a multiple of 8 long.
template <std::size_t N>
void MixEightsNarrow(std::int16_t* out, std::size_t begin, std::size_t end, const MixSource* sources) {
    // N is a compile-time constant, so the loops over the sources can be unrolled; MixNarrow picks
    // the instance.
    const std::int16_t* samples[N];
    __m128i high[N], low[N];
    for (std::size_t k = 0; k < N; ++k) {
        samples[k] = sources[k].samples;
        // At volume 256 this is 16384, which fits a signed 16-bit lane; 512 would not. For a
        // sample of 1000 at volume 200 the product is 200000: h = 195, r = 1, and 4 * 195 + 1 =
        // 781 = 200000 >> 8.
        high[k] = _mm_set1_epi16(static_cast<short>(sources[k].volume << 6));
        low[k] = _mm_set1_epi16(static_cast<short>(sources[k].volume));
    }
    // The r are added while still at bits 8 and 9, at most 4 * 0x300 = 0xC00, so one shift after
    // the loop serves all sources.
    const __m128i bits = _mm_set1_epi16(0x300);
    for (std::size_t i = begin; i < end; i += 8) {
        __m128i h = _mm_setzero_si128(), r = _mm_setzero_si128();
#pragma GCC unroll 4
        for (std::size_t k = 0; k < N; ++k) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples[k] + i));
            h = _mm_add_epi16(h, _mm_mulhi_epi16(s, high[k]));
            r = _mm_add_epi16(r, _mm_and_si128(_mm_mullo_epi16(s, low[k]), bits));
        }
        const __m128i twice = _mm_adds_epi16(h, h);
        // R has to go in before the second 2H. With H = -8193 and R = 12 the sum is -32760;
        // saturating 4H to -32768 first would give -32756.
        const __m128i sum = _mm_adds_epi16(_mm_adds_epi16(twice, _mm_srli_epi16(r, 8)), twice);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
    }
}

#ifdef LC_MIX_AVX2
// MixEightsNarrow sixteen samples a step.
template <std::size_t N>
__attribute__((target("avx2"))) void MixSixteensNarrow(std::int16_t* out, std::size_t end, const MixSource* sources) {
    // Built for AVX2 whatever the rest of the file targets, so it may run only where BestMixPath
    // found AVX2. Each operation stays within its own 16-bit lane, so the samples keep their order
    // without any packing.
    const std::int16_t* samples[N];
    __m256i high[N], low[N];
    for (std::size_t k = 0; k < N; ++k) {
        samples[k] = sources[k].samples;
        high[k] = _mm256_set1_epi16(static_cast<short>(sources[k].volume << 6));
        low[k] = _mm256_set1_epi16(static_cast<short>(sources[k].volume));
    }
    const __m256i bits = _mm256_set1_epi16(0x300);
    for (std::size_t i = 0; i < end; i += 16) {
        __m256i h = _mm256_setzero_si256(), r = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (std::size_t k = 0; k < N; ++k) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples[k] + i));
            h = _mm256_add_epi16(h, _mm256_mulhi_epi16(s, high[k]));
            r = _mm256_add_epi16(r, _mm256_and_si256(_mm256_mullo_epi16(s, low[k]), bits));
        }
        const __m256i twice = _mm256_adds_epi16(h, h);
        const __m256i sum = _mm256_adds_epi16(_mm256_adds_epi16(twice, _mm256_srli_epi16(r, 8)), twice);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), sum);
    }
}
#endif

// Samples [begin, end) of n (1 to kNarrowSources) sources, sixteen a step through AVX2 when
// allowed, then eight a step. Returns where it stopped.
std::size_t MixNarrow(std::int16_t* out, std::size_t end, const MixSource* sources, std::size_t n, bool avx2) {
    // With end = 30, AVX2 does samples 0 to 15 and SSE2 16 to 23; the 24 returned is where the
    // caller's plain loop goes on.
    std::size_t i = 0;
#ifdef LC_MIX_AVX2
    if (avx2) {
        i = end / 16 * 16;
        switch (n) {
        case 1: MixSixteensNarrow<1>(out, i, sources); break;
        case 2: MixSixteensNarrow<2>(out, i, sources); break;
        case 3: MixSixteensNarrow<3>(out, i, sources); break;
        // The default stands for exactly 4 and reads four sources, so n must not be 0 or above
        // kNarrowSources.
        default: MixSixteensNarrow<4>(out, i, sources); break;
        }
    }
#else
    (void)avx2;
#endif
    const std::size_t eights = end / 8 * 8;
    switch (n) {
    case 1: MixEightsNarrow<1>(out, i, eights, sources); break;
    case 2: MixEightsNarrow<2>(out, i, eights, sources); break;
    case 3: MixEightsNarrow<3>(out, i, eights, sources); break;
    default: MixEightsNarrow<4>(out, i, eights, sources); break;
    }
    return eights;
}
#endif

MixPath FindBestMixPath() {
#ifdef LC_MIX_AVX2
    // Needed before the query in case a static constructor gets here before the runtime has set up
    // its processor data.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return MixPath::Avx2;
#endif
#ifdef __SSE2__
    // No run-time check: with __SSE2__ defined the whole build already relies on SSE2.
    return MixPath::Sse2;
#else
    return MixPath::Scalar;
#endif
}

MixPath BestMixPath() {
    // The processor is asked once, at the first call.
    static const MixPath best = FindBestMixPath();
    return best;
}

} // namespace

// Relies on MixPath being ordered from Scalar through Sse2 to Avx2, each path implying the ones
// before it.
bool MixPathAvailable(MixPath path) { return path <= BestMixPath(); }

void MixSources(std::int16_t* out, std::size_t count, const MixSource* sources, std::size_t sourceCount) {
    MixSourcesBy(BestMixPath(), out, count, sources, sourceCount);
}

void MixSourcesBy(MixPath path, std::int16_t* out, std::size_t count, const MixSource* sources, std::size_t sourceCount) {
    // An unavailable path falls back to plain code, as its instructions would fault.
    if (!MixPathAvailable(path)) path = MixPath::Scalar;
    // Where every source still has samples, the sum runs in registers; past the end of the
    // shortest one, sample by sample.
    std::size_t common = count;
    for (std::size_t k = 0; k < sourceCount; ++k) common = std::min(common, sources[k].count);
    std::size_t i = 0;
#ifdef __SSE2__
    // Without sources the vector code is skipped and the loop below writes silence.
    if (path != MixPath::Scalar && sourceCount > 0) {
        if (sourceCount <= kNarrowSources) {
            i = MixNarrow(out, common, sources, sourceCount, path == MixPath::Avx2);
        } else {
            i = common / 8 * 8;
            MixEightsWide(out, 0, i, sources, sourceCount);
        }
    }
#endif
    // With sources of 4096 and 100 samples, common is 100 and the SSE2 path stops at 96; from
    // there this loop adds both up to 99, then only the longer one.
    for (; i < count; ++i) {
        std::int32_t sum = 0;
        for (std::size_t k = 0; k < sourceCount; ++k)
            if (i < sources[k].count) sum += Scaled(sources[k].samples[i], sources[k].volume);
        out[i] = Saturate(sum);
    }
}

CSoundMixer::CSoundMixer(int outputRate) : m_rate(outputRate) {}

// Returns 0 on failure, which no valid handle equals because of the tag. The sound is converted
// before a slot is taken, so a refusal leaves the table as it was.
std::uint32_t CSoundMixer::AddSample(const DecodedSound& sound, int maxPlaybacks, std::uint32_t flags) {
    if (maxPlaybacks < 1 || maxPlaybacks > kMaxPlaybacks) return 0;
    std::vector<std::int16_t> frames = ConvertToStereo(sound, m_rate);
    if (frames.empty()) return 0;
    // Freed slots are reused before the table grows.
    std::size_t index = 0;
    while (index < m_samples.size() && m_samples[index].used) ++index;
    if (index == m_samples.size()) {
        if (index >= kMaxSamples) return 0;
        m_samples.emplace_back();
    }
    Sample& s = m_samples[index];
    s.frames = std::move(frames);
    s.flags = flags;
    s.playbacks.assign(static_cast<std::size_t>(maxPlaybacks), Playback());
    s.used = true;
    // Handles given out for the slot's previous sample now fail the generation check in FindSample
    // and Find.
    ++s.generation;
    return kSampleTag | (static_cast<std::uint32_t>(s.generation) << 16) | static_cast<std::uint32_t>(index + 1);
}

CSoundMixer::Sample* CSoundMixer::FindSample(std::uint32_t sample) {
    if ((sample & 0xFF000000u) != kSampleTag) return nullptr;
    // An index field of 0 wraps to a huge value and fails the bounds check.
    const std::size_t index = (sample & 0xFFFF) - 1;
    if (index >= m_samples.size() || !m_samples[index].used) return nullptr;
    Sample& s = m_samples[index];
    return s.generation == ((sample >> 16) & 0xFF) ? &s : nullptr;
}

bool CSoundMixer::FreeSample(std::uint32_t sample) {
    Sample* s = FindSample(sample);
    if (!s) return false;
    // The slot stays in m_samples, as erasing it would shift the indexes inside other handles.
    s->used = false;
    s->frames.clear();
    // clear() alone would keep the memory.
    s->frames.shrink_to_fit();
    s->playbacks.clear();
    return true;
}

// Picks the first idle slot but does not reserve it: two calls with no Play between them return
// the same handle.
std::uint32_t CSoundMixer::GetChannel(std::uint32_t sample) {
    Sample* s = FindSample(sample);
    if (!s) return 0;
    std::size_t chosen = s->playbacks.size();
    for (std::size_t i = 0; i < s->playbacks.size() && chosen == s->playbacks.size(); ++i)
        if (!s->playbacks[i].playing) chosen = i;
    if (chosen == s->playbacks.size()) {
        if (!(s->flags & kSampleOverPosition)) return 0;
        chosen = 0;
        // With all slots busy, the one with the lowest start number, the longest since its last
        // Play, is stopped and handed out again.
        for (std::size_t i = 1; i < s->playbacks.size(); ++i)
            if (s->playbacks[i].started < s->playbacks[chosen].started) chosen = i;
        s->playbacks[chosen].playing = false;
    }
    s->playbacks[chosen].position = 0;
    const std::uint32_t index = static_cast<std::uint32_t>(s - m_samples.data());
    return kChannelTag | (index << 16) | (static_cast<std::uint32_t>(s->generation) << 8) |
           static_cast<std::uint32_t>(chosen);
}

CSoundMixer::Playback* CSoundMixer::Find(std::uint32_t channel, Sample** sample) {
    if (!(channel & kChannelTag)) return nullptr;
    const std::size_t index = (channel >> 16) & 0x7FFF;
    if (index >= m_samples.size() || !m_samples[index].used) return nullptr;
    Sample& s = m_samples[index];
    const std::size_t slot = channel & 0xFF;
    if (s.generation != ((channel >> 8) & 0xFF) || slot >= s.playbacks.size()) return nullptr;
    if (sample) *sample = &s;
    return &s.playbacks[slot];
}

const CSoundMixer::Playback* CSoundMixer::Find(std::uint32_t channel) const {
    // The cast only shares the lookup, which changes nothing, and the result is const again.
    return const_cast<CSoundMixer*>(this)->Find(channel, nullptr);
}

bool CSoundMixer::Play(std::uint32_t channel, bool restart, int volume) {
    Sample* s = nullptr;
    Playback* p = Find(channel, &s);
    if (!p) return false;
    // position counts frames and frames.size() counts samples, hence the 2. Without restart a
    // stopped playback goes on where it stood, unless it had reached the end.
    if (restart || p->position * 2 >= s->frames.size()) p->position = 0;
    // The narrow sums need a volume from 0 to 256.
    p->volume = std::max(0, std::min(kMixerUnityVolume, volume));
    p->playing = true;
    p->started = ++m_playCounter;
    return true;
}

bool CSoundMixer::Stop(std::uint32_t channel) {
    Playback* p = Find(channel, nullptr);
    if (!p) return false;
    p->playing = false;
    return true;
}

int CSoundMixer::IsActive(std::uint32_t channel) const {
    const Playback* p = Find(channel);
    return p && p->playing ? 1 : 0;
}

long long CSoundMixer::LengthBytes(std::uint32_t channel) const {
    // Used only once Find has accepted the handle.
    const std::size_t index = (channel >> 16) & 0x7FFF;
    if (!Find(channel)) return -1;
    // Measured after conversion: one second of 22050 Hz mono on a 44100 Hz mixer is 44100 * 2 * 2
    // = 176400 bytes.
    return static_cast<long long>(m_samples[index].frames.size() * sizeof(std::int16_t));
}

void CSoundMixer::StopAll() {
    // Samples, positions and handles stay valid, so Play can resume.
    for (Sample& s : m_samples)
        for (Playback& p : s.playbacks) p.playing = false;
}

void CSoundMixer::FreeAll() { m_samples.clear(); }

std::size_t CSoundMixer::SampleCount() const {
    // Freed slots remain in the vector, so its size would count too many.
    return static_cast<std::size_t>(std::count_if(m_samples.begin(), m_samples.end(), [](const Sample& s) { return s.used; }));
}

int CSoundMixer::PlayingCount() const {
    int n = 0;
    for (const Sample& s : m_samples)
        for (const Playback& p : s.playbacks) n += p.playing;
    return n;
}

// Overwrites all of out. For a 3000-frame sample and 4096 frames asked, the first block takes 4096
// samples, the second the remaining 1904, and silence follows.
void CSoundMixer::Mix(std::int16_t* out, std::size_t frames) {
    const std::size_t total = frames * 2;
    for (std::size_t done = 0; done < total;) {
        const std::size_t count = std::min(kMixBlock, total - done);
        // Rebuilt for each block, as playbacks end and positions move; clear() keeps the capacity.
        m_sources.clear();
        for (Sample& s : m_samples)
            for (Playback& p : s.playbacks) {
                if (!p.playing) continue;
                // A playing slot has position * 2 below frames.size(), which Play and the check
                // below maintain, so this cannot wrap.
                const std::size_t n = std::min(count, s.frames.size() - p.position * 2);
                m_sources.push_back({s.frames.data() + p.position * 2, n, p.volume});
                // n is even, since count and frames.size() both are. The source already holds its
                // own pointer, so moving on before the sum is harmless.
                p.position += n / 2;
                if (p.position * 2 >= s.frames.size()) p.playing = false;
            }
        MixSources(out + done, count, m_sources.data(), m_sources.size());
        done += count;
    }
}
