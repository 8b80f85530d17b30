// The allow-list file of the HTML views: 64-byte records, each enciphered with AES-128 in ECB mode
// under the [KEYS] AllowListKey setting, one host text per record (up to its first zero byte or
// the record's end). A trailing piece shorter than a record is ignored.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/compat/compat.h"

namespace web {

const std::size_t kAllowListRecordBytes = 64;
// Records read at most from one file; the rest of a larger file is ignored.
const std::size_t kAllowListMaxRecords = 16384;

// Appends the host text of every whole record of `data`, lower-cased (ASCII), to `hosts`.
void DecodeAllowList(const BYTE* data, std::size_t size, const BYTE key[16], std::vector<std::string>& hosts);

// Reads the file and appends its host texts; false (nothing appended) when it cannot be opened.
bool ReadAllowListFile(const std::string& path, const BYTE key[16], std::vector<std::string>& hosts);

}  // namespace web
