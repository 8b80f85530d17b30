/*
 * Exports a set of C calls that play decoded samples through waveOut. The calls find their shared
 * state through State() and, where they touch it, hold its one mutex while they work on the mixer.
 * A thread in CWaveOutput takes the same mutex to mix each free buffer, then queues it on the
 * device. BASS_Init must succeed before samples load or playbacks are made, and BASS_Start must
 * follow before the mix moves on. BASS_Free ends the thread first and the mixer after it.
 */
#include "platform/audio/AudioLibrary.h"

#include "platform/audio/SoundMixer.h"

#include <mmsystem.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Files larger than this are not read.
constexpr DWORD kMaxFileBytes = 256u * 1024 * 1024;
// Queue depth sets the delay: 4 buffers of 2048 frames are 8192 frames, about 186 ms at 44.1 kHz,
// so a change in the mix can be heard that much later.
constexpr int kBuffers = 4;
constexpr std::size_t kBufferFrames = 2048;  // 46 ms at 44.1 kHz

// waveOut fed by a thread that mixes each buffer the device hands back.
class CWaveOutput {
public:
    CWaveOutput(CSoundMixer& mixer, std::mutex& lock) : m_mixer(mixer), m_lock(lock) {}
    ~CWaveOutput() { Close(); }

    // On failure m_device is null again, so the Close in the destructor does nothing. A device
    // that opens always gets its thread, which Close relies on when it joins.
    bool Open(int rate) {
        if (waveOutGetNumDevs() == 0) return false;
        WAVEFORMATEX format = {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = static_cast<DWORD>(rate);
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = format.nSamplesPerSec * 4;
        // Auto-reset and unsignalled: each signal releases one wait, and nobody has to reset the
        // event.
        m_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!m_event) return false;
        if (waveOutOpen(&m_device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(m_event), 0, CALLBACK_EVENT) !=
            MMSYSERR_NOERROR) {
            m_device = nullptr;
            CloseHandle(m_event);
            m_event = nullptr;
            return false;
        }
        for (int i = 0; i < kBuffers; ++i) {
            // Two 16-bit samples per frame: 4096 values, which are the 8192 bytes given to the
            // header below. The vector must not be resized afterwards, because the header keeps
            // its data pointer.
            m_buffers[i].assign(kBufferFrames * 2, 0);
            WAVEHDR& h = m_headers[i];
            h = WAVEHDR();
            h.lpData = reinterpret_cast<LPSTR>(m_buffers[i].data());
            h.dwBufferLength = static_cast<DWORD>(kBufferFrames * 4);
            waveOutPrepareHeader(m_device, &h, sizeof h);
        }
        // Cleared before the thread starts, or Run would leave its loop at once after an earlier
        // Close. The thread comes last because it uses the prepared headers straight away.
        m_quit = false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // The order matters. The quit flag is set before the event so that the woken thread sees it,
    // and the join makes sure nothing more is queued. waveOutReset then hands back the buffers
    // still queued, as a header cannot be unprepared while the device holds it.
    void Close() {
        if (!m_device) return;
        m_quit = true;
        SetEvent(m_event);
        m_thread.join();
        waveOutReset(m_device);
        for (WAVEHDR& h : m_headers) waveOutUnprepareHeader(m_device, &h, sizeof h);
        waveOutClose(m_device);
        CloseHandle(m_event);
        m_device = nullptr;
        m_event = nullptr;
    }

    // Takes effect at the next buffer filled; buffers already queued still play out.
    void SetRunning(bool on) { m_running = on; }

private:
    // Entered from the thread's start with the 4-byte stack alignment Windows gives; the
    // mixer's vector code below needs 16.
    __attribute__((force_align_arg_pointer)) void Run() {
        while (!m_quit) {
            // All headers are looked at on each wake, since several buffers finishing close
            // together may leave only one signal. On the first pass none is queued, so all four
            // are filled.
            for (int i = 0; i < kBuffers; ++i) {
                WAVEHDR& h = m_headers[i];
                // The device still reads this buffer, so it must not be overwritten.
                if (h.dwFlags & WHDR_INQUEUE) continue;
                if (m_running) {
                    // Held for one buffer's mix only and released before waveOutWrite, so an
                    // exported call waits for little more than that mix.
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_mixer.Mix(m_buffers[i].data(), kBufferFrames);
                } else {
                    // While stopped, silence is queued and the mixer is not called, so playbacks
                    // keep their place and the device stays fed.
                    std::fill(m_buffers[i].begin(), m_buffers[i].end(), 0);
                }
                waveOutWrite(m_device, &h, sizeof h);
            }
            // The timeout makes the loop look at the headers and the quit flag again even without
            // a signal.
            WaitForSingleObject(m_event, 100);
        }
    }

    CSoundMixer& m_mixer;
    std::mutex& m_lock;
    HWAVEOUT m_device = nullptr;
    HANDLE m_event = nullptr;
    WAVEHDR m_headers[kBuffers] = {};
    std::vector<std::int16_t> m_buffers[kBuffers];
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_running{false};
};

struct Library {
    std::mutex lock;
    std::unique_ptr<CSoundMixer> mixer;
    std::unique_ptr<CWaveOutput> output;
};

// Never destroyed: at the process's end the output thread is gone, and joining it from the
// library's unloading would wait on the loader.
Library& State() {
    static Library* library = new Library;
    return *library;
}

// The whole file, or nothing when it cannot be read or is too large.
std::vector<std::uint8_t> ReadFileBytes(const char* path, QWORD offset, DWORD length) {
    std::vector<std::uint8_t> bytes;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size;
    if (GetFileSizeEx(f, &size) && static_cast<QWORD>(size.QuadPart) > offset) {
        const QWORD available = static_cast<QWORD>(size.QuadPart) - offset;
        const QWORD wanted = length ? std::min<QWORD>(length, available) : available;
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD read = 0;
        if (wanted <= kMaxFileBytes && SetFilePointerEx(f, at, nullptr, FILE_BEGIN)) {
            bytes.resize(static_cast<std::size_t>(wanted));
            if (!ReadFile(f, bytes.data(), static_cast<DWORD>(wanted), &read, nullptr) || read != wanted) bytes.clear();
        }
    }
    CloseHandle(f);
    return bytes;
}

} // namespace

BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD, HWND, const void*) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    // The mixer's presence marks the library as initialised.
    if (l.mixer || device != -1 || freq < 8000 || freq > 192000) return FALSE;
    auto mixer = std::make_unique<CSoundMixer>(static_cast<int>(freq));
    // The output keeps a reference to the mixer object, which stays at its address when the
    // pointer is moved below. Declared after the mixer, it is also destroyed first if opening
    // fails.
    auto output = std::make_unique<CWaveOutput>(*mixer, l.lock);
    if (!output->Open(static_cast<int>(freq))) return FALSE;
    l.mixer = std::move(mixer);
    l.output = std::move(output);
    return TRUE;
}

BOOL WINAPI BASS_Start() {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    if (!l.output) return FALSE;
    l.output->SetRunning(true);
    return TRUE;
}

BOOL WINAPI BASS_Stop() {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    if (!l.output) return FALSE;
    l.output->SetRunning(false);
    return TRUE;
}

BOOL WINAPI BASS_Free() {
    Library& l = State();
    std::unique_ptr<CWaveOutput> output;
    {
        std::lock_guard<std::mutex> hold(l.lock);
        if (!l.mixer) return FALSE;
        // Start and Stop fail from here on, while the remaining mixer still makes BASS_Init
        // refuse.
        output = std::move(l.output);
    }
    // Done without the lock, because Run may be waiting for it and the join would never return.
    // The mixer can go only afterwards, since the thread mixes through it.
    output.reset();  // joins the output thread, which takes the lock
    std::lock_guard<std::mutex> hold(l.lock);
    l.mixer.reset();
    return TRUE;
}

DWORD WINAPI BASS_GetVersion() { return kAudioLibraryVersion; }

HSAMPLE WINAPI BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags) {
    if (!file) return 0;
    std::vector<std::uint8_t> bytes;
    if (mem) {
        // The size of a memory block cannot be found out, so here 0 is refused, unlike for a file.
        if (!length) return 0;
        const auto* start = static_cast<const std::uint8_t*>(file) + offset;
        bytes.assign(start, start + length);
    } else {
        bytes = ReadFileBytes(static_cast<const char*>(file), offset, length);
    }
    // Decoding runs before the lock is taken, so a long file does not hold up the output thread.
    DecodedSound sound;
    if (bytes.empty() || !DecodeSound(bytes.data(), bytes.size(), sound)) return 0;
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    if (!l.mixer) return 0;
    return l.mixer->AddSample(sound, static_cast<int>(max), flags);
}

BOOL WINAPI BASS_SampleFree(HSAMPLE sample) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.mixer && l.mixer->FreeSample(sample) ? TRUE : FALSE;
}

HCHANNEL WINAPI BASS_SampleGetChannel(HSAMPLE sample, BOOL) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.mixer ? l.mixer->GetChannel(sample) : 0;
}

BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.mixer && l.mixer->Play(handle, restart != FALSE) ? TRUE : FALSE;
}

// Takes no lock itself: BASS_ChannelStop does, and std::mutex cannot be locked twice by one
// thread.
BOOL WINAPI BASS_ChannelPause(DWORD handle) { return BASS_ChannelStop(handle); }

BOOL WINAPI BASS_ChannelStop(DWORD handle) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.mixer && l.mixer->Stop(handle) ? TRUE : FALSE;
}

DWORD WINAPI BASS_ChannelIsActive(DWORD handle) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    return l.mixer ? static_cast<DWORD>(l.mixer->IsActive(handle)) : 0;
}

QWORD WINAPI BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    // The -1 for failure becomes the largest QWORD, so callers must test for that and not for a
    // negative value.
    const long long bytes = l.mixer && mode == 0 ? l.mixer->LengthBytes(handle) : -1;
    return static_cast<QWORD>(bytes);
}

QWORD WINAPI BASS_ChannelSeconds2Bytes(DWORD handle, double seconds) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    if (!l.mixer || l.mixer->LengthBytes(handle) < 0 || seconds < 0) return static_cast<QWORD>(-1);
    // Cut to whole frames before the multiplication, so the result is always a multiple of 4: 0.5
    // s at 44100 Hz is 22050 frames, or 88200 bytes.
    return static_cast<QWORD>(seconds * l.mixer->OutputRate()) * 4;
}

double WINAPI BASS_ChannelBytes2Seconds(DWORD handle, QWORD bytes) {
    Library& l = State();
    std::lock_guard<std::mutex> hold(l.lock);
    if (!l.mixer || l.mixer->LengthBytes(handle) < 0) return -1;
    // The integer division drops a partial frame: 88203 bytes count as 22050 frames, 0.5 s at
    // 44100 Hz.
    return static_cast<double>(bytes / 4) / l.mixer->OutputRate();
}

// This call and those below use neither their arguments nor the shared state, so they need no lock
// and answer the same before and after BASS_Init.
HSTREAM WINAPI BASS_StreamCreateFile(BOOL, const void*, QWORD, QWORD, DWORD) { return 0; }
BOOL WINAPI BASS_StreamFree(HSTREAM) { return FALSE; }
BOOL WINAPI BASS_ChannelGetInfo(DWORD, void*) { return FALSE; }
DWORD WINAPI BASS_ChannelFlags(DWORD, DWORD, DWORD) { return static_cast<DWORD>(-1); }
BOOL WINAPI BASS_ChannelSetAttribute(DWORD, DWORD, float) { return FALSE; }
BOOL WINAPI BASS_ChannelGetAttribute(DWORD, DWORD, float*) { return FALSE; }
BOOL WINAPI BASS_ChannelIsSliding(DWORD, DWORD) { return FALSE; }
DWORD WINAPI BASS_ChannelGetData(DWORD, void*, DWORD) { return static_cast<DWORD>(-1); }
QWORD WINAPI BASS_ChannelGetPosition(DWORD, DWORD) { return static_cast<QWORD>(-1); }
BOOL WINAPI BASS_ChannelSetPosition(DWORD, QWORD, DWORD) { return FALSE; }
