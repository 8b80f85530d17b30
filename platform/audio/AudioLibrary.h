// The audio library that the sound manager loads from the program folder at run time: its
// exported entry points (stdcall, undecorated), over the portable mixer and waveOut. Samples
// come from PCM WAV and Ogg Vorbis files or memory; the calls the sound manager only resolves
// fail (0, FALSE or -1).
#pragma once

#include <windows.h>

#include <cstdint>

typedef std::uint64_t QWORD;
typedef DWORD HSAMPLE;
typedef DWORD HCHANNEL;
typedef DWORD HSTREAM;

#ifdef LC_AUDIO_LIBRARY_BUILD
#define LC_AUDIO_API extern "C" __declspec(dllexport)
#else
#define LC_AUDIO_API extern "C" __declspec(dllimport)
#endif

// The library's version: 2.4.
constexpr DWORD kAudioLibraryVersion = 0x02040000;
// Playbacks of a sample beyond its maximum take over the longest playing one.
constexpr DWORD kAudioSampleOverPosition = 0x20000;

// Opens the default output (device -1) at freq Hz in 16-bit stereo; FALSE when there is no
// output device, it cannot be opened, or the library is already initialised.
LC_AUDIO_API BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const void* classId);
// Starts (Start) or pauses (Stop) the output; Free stops it and frees every sample.
LC_AUDIO_API BOOL WINAPI BASS_Start();
LC_AUDIO_API BOOL WINAPI BASS_Stop();
LC_AUDIO_API BOOL WINAPI BASS_Free();
LC_AUDIO_API DWORD WINAPI BASS_GetVersion();
// A sample from a file (mem FALSE: file is an ANSI path, length 0 for the whole file) or from
// memory (mem TRUE: file points at length bytes, copied), decoded at once; at most max
// playbacks at a time. 0 when not initialised or the bytes are no sound the library reads.
LC_AUDIO_API HSAMPLE WINAPI BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max,
                                            DWORD flags);
LC_AUDIO_API BOOL WINAPI BASS_SampleFree(HSAMPLE sample);
LC_AUDIO_API HCHANNEL WINAPI BASS_SampleGetChannel(HSAMPLE sample, BOOL onlyNew);
LC_AUDIO_API BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart);
LC_AUDIO_API BOOL WINAPI BASS_ChannelPause(DWORD handle);
LC_AUDIO_API BOOL WINAPI BASS_ChannelStop(DWORD handle);
// 1 while playing, 0 otherwise.
LC_AUDIO_API DWORD WINAPI BASS_ChannelIsActive(DWORD handle);
// Length in bytes of the output format (mode 0); -1 otherwise.
LC_AUDIO_API QWORD WINAPI BASS_ChannelGetLength(DWORD handle, DWORD mode);
LC_AUDIO_API QWORD WINAPI BASS_ChannelSeconds2Bytes(DWORD handle, double seconds);
LC_AUDIO_API double WINAPI BASS_ChannelBytes2Seconds(DWORD handle, QWORD bytes);

// Exported so that the library offers the whole set; they fail.
LC_AUDIO_API HSTREAM WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
LC_AUDIO_API BOOL WINAPI BASS_StreamFree(HSTREAM stream);
LC_AUDIO_API BOOL WINAPI BASS_ChannelGetInfo(DWORD handle, void* info);
LC_AUDIO_API DWORD WINAPI BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
LC_AUDIO_API BOOL WINAPI BASS_ChannelSetAttribute(DWORD handle, DWORD attribute, float value);
LC_AUDIO_API BOOL WINAPI BASS_ChannelGetAttribute(DWORD handle, DWORD attribute, float* value);
LC_AUDIO_API BOOL WINAPI BASS_ChannelIsSliding(DWORD handle, DWORD attribute);
LC_AUDIO_API DWORD WINAPI BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
LC_AUDIO_API QWORD WINAPI BASS_ChannelGetPosition(DWORD handle, DWORD mode);
LC_AUDIO_API BOOL WINAPI BASS_ChannelSetPosition(DWORD handle, QWORD position, DWORD mode);
