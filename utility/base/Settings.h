// Reading the game's settings file (an INI file) and its keys.
#pragma once

#include <string>
#include <vector>

#include "platform/compat/compat.h"

// The value of key in [section] (names compared without regard to ASCII case, value trimmed).
// False when the file cannot be read or has no such key.
bool ReadIniString(const std::string& path, const char* section, const char* key, std::string& value);

// Exactly 2 * bytes hex digits into bytes bytes.
bool ParseHexKey(const std::string& text, std::size_t bytes, std::vector<BYTE>& key);

// The keys of section [KEYS]: the game server's AES key, the hall-record key and the key of the
// web views' allow-list file (128 bits, 32 hex digits each) and the web signing key (16 characters).
struct KeySettings {
    std::vector<BYTE> serverKey;
    std::vector<BYTE> hallKey;
    std::string signKey;
    std::vector<BYTE> allowListKey;
};

// Reads and checks all four; on failure error names what is missing or malformed (never a
// key's value).
bool LoadKeySettings(const std::string& path, KeySettings& keys, std::string& error);
