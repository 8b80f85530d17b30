/*
 * Turns enciphered fixed-size records into lower-case host texts; the file reader passes one
 * record at a time to the decoder, which also accepts a buffer of several.
 */
#include "utility/ui/AllowList.h"

#include <cstdio>
#include <cstring>

#include "utility/net/PacketFilter.h"

namespace web {

void DecodeAllowList(const BYTE* data, std::size_t size, const BYTE key[16], std::vector<std::string>& hosts) {
    const CCipherFilter cipher;
    const std::size_t records = size / kAllowListRecordBytes;
    for (std::size_t r = 0; r < records && r < kAllowListMaxRecords; ++r) {
        BYTE plain[kAllowListRecordBytes] = {};
        std::size_t length = 0;
        if (!cipher.Process(key, 128, data + r * kAllowListRecordBytes, kAllowListRecordBytes, plain, &length,
                            FILTER_CIPHER | FILTER_DECODE)) {
            // A record that fails ends this call and keeps the hosts already appended; the file
            // reader, calling once per record, goes on with the next.
            return;
        }
        const void* nul = std::memchr(plain, 0, sizeof plain);
        std::string host(reinterpret_cast<const char*>(plain),
                         nul ? static_cast<const BYTE*>(nul) - plain : sizeof plain);
        for (char& c : host) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        hosts.push_back(host);
    }
}

bool ReadAllowListFile(const std::string& path, const BYTE key[16], std::vector<std::string>& hosts) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    BYTE record[kAllowListRecordBytes];
    for (std::size_t r = 0; r < kAllowListMaxRecords; ++r) {
        // A short read, at the end of the file or on an error, ends the loop before the piece is
        // decoded.
        if (std::fread(record, 1, sizeof record, f) != sizeof record) break;
        DecodeAllowList(record, sizeof record, key, hosts);
    }
    std::fclose(f);
    return true;
}

}  // namespace web
