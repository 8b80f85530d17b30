// Helpers that the framework's classes and the game share: texts, the machine id, the hall's
// files, wealth titles, colours, sounds and DPI scaling.
#pragma once

#include <cstddef>
#include <string>

#include "platform/compat/compat.h"

// Removes blanks (0x20 only) at the end, then at the start, in place. Returns the text.
char* TrimSpaces(char* text);

// Splits the text in place at '|' into at most n parts (parts holds n pointers). When n parts
// are taken and text remains, rest points at it, else rest is null. A null text gives 0 and
// leaves rest alone.
int SplitByBar(char* text, char** parts, int n, char** rest);

// Room for the longest wealth title and its terminator.
const std::size_t kWealthTitleSize = 16;
// The title of a player who holds amount silver, into buffer (kWealthTitleSize bytes).
char* GetWealthTitle(int amount, char* buffer);

// "r g b" (blanks between the numbers; one number stands for all three); empty: the default.
COLORREF ParseColor(const char* text, COLORREF defaultColor);

std::string IntToString(int value);

// Puts "http://" in front unless the text begins with "http://" or "https://" (any case).
void EnsureWebScheme(std::string& text);

// An address that may be opened outside the client: a well-formed http or https address (as the
// HTML views parse it) with no quote, so that it stays one argument.
bool IsWebAddress(const std::string& address);

// value times dpi / 96, truncated toward 0.
int DpiScale(int value, int dpi);

// 1 for a screen less than 601 pixels high (the compact layout), else 0.
int IsSmallScreenHeight(int screenHeight);

// The machine id (at most 31 characters) from the adapters' addresses: the hex form of the
// zero-filled 128-byte address buffer, cut to 31 characters; the stored id when there are no
// addresses (length 0 or -1). Blanks are trimmed; the result may be empty.
const std::size_t kMachineIdSize = 32;
const std::size_t kAdapterBufferSize = 128;
void ComposeMachineId(const BYTE* addresses, int length, const char* storedId, char* out);

#ifdef _WIN32
// The hardware addresses of the Ethernet adapters, appended whole while they fit in size bytes.
// Returns the number of bytes written, or -1 when the adapter list cannot be read.
int GetAdapterMacs(BYTE* out, std::size_t size);
// The machine id (kMachineIdSize bytes); a new random id is made and stored when none is found.
void GetMachineUniqueID(char* out);

// The hall's machine file, "wnfe.ini" in the system folder.
std::string GetMachineFilePath();
std::string GetHallExePath();
std::string GetHallDir();
std::string GetAdvertDomainFile();

void PlayResourceSound(UINT resourceId);
BOOL PlayResourceSoundFlags(UINT resourceId, UINT flags);
void PlayHallSound(const char* folder, const char* fileName, DWORD flags);
// Opens a web address (IsWebAddress) with the system's handler, as one argument; FALSE, with a
// log line, for anything else or when no handler takes it.
BOOL OpenInSystemBrowser(const std::string& address);
// What OpenInSystemBrowser hands a checked address to: ShellExecute "open" unless replaced (tests
// record the address instead of starting a browser). Returns the handler it replaces.
typedef BOOL (*SystemBrowserHandler)(const char* address);
SystemBrowserHandler SetSystemBrowserHandler(SystemBrowserHandler handler);

int DpiScaleX(int value);
int DpiScaleY(int value);
BOOL MoveWindowDpi(HWND window, int x, int y, int width, int height, BOOL repaint);
#endif
