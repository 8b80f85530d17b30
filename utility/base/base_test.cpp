/*
 * Checks the base helpers against known answers: hashes, the byte buffer, path and string
 * handling, random ids, version mapping, number helpers, the record reader, key settings and
 * system services. Many tests run a table of inputs and expected results through one loop, and
 * each test builds its own objects. The settings test goes through real files in the working
 * folder, written with AppendToFile and read back by LoadKeySettings. The socket test and the live
 * version query are built only on Windows.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility/base/ByteBuffer.h"
#include "utility/base/Crc32.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Md5.h"
#include "utility/base/Numbers.h"
#include "utility/base/OsVersion.h"
#include "utility/base/Paths.h"
#include "utility/base/RandomId.h"
#include "utility/base/Settings.h"
#ifdef _WIN32
#include "utility/base/SocketUtil.h"
#endif
#include "utility/base/System.h"

namespace {

// Feeds the text to the hash in pieces of chunk bytes, so one digest can be checked for several
// ways of splitting the input. With chunk 7, "message digest" goes in as 7 + 7 bytes. An empty
// text makes no update call at all. The chunk must not be 0, or the loop would not advance.
std::string Md5Hex(const std::string& text, std::size_t chunk) {
    Md5Context ctx;
    Md5Init(&ctx);
    for (std::size_t i = 0; i < text.size(); i += chunk) {
        Md5Update(&ctx, text.data() + i, std::min(chunk, text.size() - i));
    }
    Md5Final(&ctx);
    std::string hex;
    AppendHex(ctx.digest, 16, hex);
    return hex;
}

TEST(Md5, Rfc1321SuiteInWholeAndPieces) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        // MD5 works on 64-byte blocks. Size 1 fills a block byte by byte, 64 matches it, and 1000
        // passes each text in one call. Size 7 makes a piece straddle the boundary: in the
        // 80-character text the tenth piece covers bytes 63 to 69.
        for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(1000)}) {
            EXPECT_EQ(Md5Hex(c.text, chunk), c.digest) << c.text << " chunk " << chunk;
        }
    }
}

TEST(Crc32, StandardVectorsAndContinuation) {
    EXPECT_EQ(Crc32("abc", 3), 0x352441C2u);
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    // A null pointer gives 0 whatever the length says.
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
    EXPECT_EQ(Crc32("abc", 0), 0u);
    // Continuation starts from a finished checksum, so the parts "1234" and "56789" must give the
    // value of the whole text.
    EXPECT_EQ(Crc32Continue(Crc32("1234", 4), "56789", 5), 0xCBF43926u);
}

// The short-input loop gives zlib's value at every length, alignment and split.
TEST(Crc32, EqualsZlibAtEveryLength) {
    // The 8 spare bytes leave room for the largest offset, 6, at the longest length.
    std::vector<BYTE> bytes(2100 + 8);
    std::uint32_t x = 99;
    // A generator with a fixed start value makes a failure repeatable. The byte comes from bits 16
    // to 23, since the low bits of such a generator repeat after few steps.
    for (BYTE& b : bytes) b = static_cast<BYTE>((x = x * 1103515245u + 12345u) >> 16);
    for (std::size_t offset = 0; offset < 8; offset += 3) {
        // Lengths go up singly to 80, then in steps of 37, which keeps the run short while still
        // reaching large inputs.
        for (std::size_t n = 0; n <= 2100; n += (n < 80 ? 1 : 37)) {
            const BYTE* p = bytes.data() + offset;
            // The inner call with a null pointer is zlib's way to obtain the starting value.
            const DWORD zlibValue = static_cast<DWORD>(crc32(crc32(0, nullptr, 0), p, static_cast<uInt>(n)));
            ASSERT_EQ(Crc32Continue(0, p, n), zlibValue) << n << " at " << offset;
            // The split is at a third: n = 10 gives parts of 3 and 7 bytes, and n below 3 gives an
            // empty first part.
            const std::size_t half = n / 3;
            ASSERT_EQ(Crc32Continue(Crc32Continue(0, p, half), p + half, n - half), zlibValue) << n;
        }
    }
}

TEST(ByteBuffer, CapacityStepsAndFrontReads) {
    CByteBuffer b;
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetData(), nullptr);
    b.Clear();
    EXPECT_EQ(b.GetCapacity(), 1024u);
    // One byte more than the 1024 of the first step, so the capacity has to go on to 2048.
    std::vector<BYTE> bytes(1025);
    // Neighbouring bytes differ by 7, so a copy shifted by one byte would not compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
    EXPECT_EQ(b.Append(bytes.data(), bytes.size()), 1025u);
    EXPECT_EQ(b.GetCapacity(), 2048u);
    EXPECT_EQ(0, std::memcmp(b.GetData(), bytes.data(), bytes.size()));

    CByteBuffer small;
    small.Append("abcd", 4);
    // Zero-filled, so the four bytes read are followed by a terminator for the string comparison.
    char out[10] = {};
    EXPECT_EQ(small.Read(out, 10), 4u);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(small.GetLength(), 0u);

    // A read larger than the capacity still reads what is held.
    CByteBuffer big;
    big.Append("xyz", 3);
    std::vector<char> sink(5000);
    EXPECT_EQ(big.Read(sink.data(), sink.size()), 3u);

    CByteBuffer b2;
    b2.Append("cdef", 4);
    b2.Prepend("ab", 2);
    // Skipping takes the "a" off the front. The following Prepend must place "XY" directly before
    // "b" and not bring the skipped byte back.
    EXPECT_EQ(b2.Skip(1), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b2.GetData()), b2.GetLength()), "bcdef");
    b2.Prepend("XY", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b2.GetData()), b2.GetLength()), "XYbcdef");
    // Capacity is rounded up to a multiple of 1024: 5000 becomes 5 * 1024 = 5120. The requests
    // below it need no growth and return 0.
    EXPECT_EQ(b2.Reserve(5000), 5120u);
    EXPECT_EQ(b2.Reserve(100), 0u);
    EXPECT_EQ(b2.EnsureCapacity(3), 0u);
    // The argument is an offset into the held bytes, here past "XY".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b2.GetData(2)), 5), "bcdef");
}

TEST(ByteBuffer, ManySmallReadsKeepTheStreamIntact) {
    CByteBuffer b;
    std::string expected, got;
    for (int i = 0; i < 5000; ++i) {
        // Each round adds 2 to 5 bytes ("0," up to "4999,") and takes 1 to 3 from the front. The
        // backlog therefore grows while its start keeps moving, which exercises growth and front
        // reads together.
        const std::string piece = std::to_string(i) + ",";
        expected += piece;
        b.Append(piece.data(), piece.size());
        char out[4];
        const std::size_t n = b.Read(out, i % 3 + 1);
        // Uses the returned count, as a read may yield less than it asked for.
        got.append(out, n);
    }
    // Whatever is still held comes last; joined to the earlier reads it must equal the whole input
    // in order.
    got.append(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(b.GetCapacity() % 1024, 0u);
}

TEST(Paths, PartsTable) {
    // The flags are bits that add up: 1 drive, 2 folder, 4 name, 8 extension. So 12 gives "b.txt"
    // and 3 gives the drive with the folder. The folder keeps its last separator and the extension
    // its dot. Only the last dot splits, so "a.b.c" has the name "a.b", and a dot in a folder name
    // starts no extension. A network share's host and share names count as folder.
    const struct {
        const char* path;
        int flags;
        const char* out;
    } cases[] = {
        {"C:\\a\\b.txt", 12, "b.txt"},
        {"C:\\a\\b.txt", 3, "C:\\a\\"},
        {"C:\\a\\b.txt", 1, "C:"},
        {"C:\\a\\b.txt", 8, ".txt"},
        {"\\\\srv\\share\\f.ini", 2, "\\\\srv\\share\\"},
        {"/", 2, "/"},
        {"/", 4, ""},
        {"dir/noext", 4, "noext"},
        {"dir/noext", 8, ""},
        {"a.b.c", 4, "a.b"},
        {"a.b.c", 8, ".c"},
        {"name.", 8, "."},
        {"x.d\\file", 8, ""},
        // A two-byte character whose second byte is '\\' is not a separator.
        {"C:\\\x84\\.txt", 4, "\x84\\"},
        {"C:\\\x84\\.txt", 2, "\\"},
    };
    for (const auto& c : cases) {
        std::string out;
        GetPathParts(c.path, c.flags, out);
        EXPECT_EQ(out, c.out) << c.path << " flags " << c.flags;
    }
}

TEST(Paths, CopyStringAlwaysTerminatesOnCharacterBoundary) {
    char dest[8];
    // The filler makes a missing terminator visible: without it the comparison would run on into
    // the Z bytes.
    std::memset(dest, 'Z', sizeof(dest));
    // The size includes the terminator, so 8 leaves room for seven characters.
    CopyString(dest, "abcdefghij", 8);
    EXPECT_STREQ(dest, "abcdefg");
    CopyString(dest, "ab", 8);
    EXPECT_STREQ(dest, "ab");
    // The 4th and 5th bytes form one character: cutting at 6 keeps the whole character out.
    CopyString(dest, "abc\xb0\xa1\xb0\xa1", 5);
    // Size 5 leaves four bytes for text. The fourth would be the first half of a pair, so the copy
    // ends after "abc".
    EXPECT_STREQ(dest, "abc");
    // With -1 as the size the text arrives uncut.
    CopyString(dest, "xyz", -1);
    EXPECT_STREQ(dest, "xyz");
    // A null source leaves the destination as it was, so the earlier "xyz" is still there.
    CopyString(dest, nullptr, 8);
    EXPECT_STREQ(dest, "xyz");
}

TEST(RandomId, FillsOnlyAnEmptyText) {
    // Thirty hexadecimal digits and the terminator fill the 31 bytes.
    char id[31] = "";
    EXPECT_EQ(MakeRandomIdIfEmpty(id), 1);
    ASSERT_EQ(std::strlen(id), 30u);
    for (char c : std::string(id)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
    char other[31] = "";
    MakeRandomIdIfEmpty(other);
    EXPECT_STRNE(id, other);
    char kept[31] = "keep";
    // The result tells whether an id was made: 1 for the empty text above, 0 here, where the
    // existing text must survive.
    EXPECT_EQ(MakeRandomIdIfEmpty(kept), 0);
    EXPECT_STREQ(kept, "keep");
}

TEST(OsVersion, MappingTable) {
    // Platform 0 is Win32s, 1 the 95, 98 and ME line, 2 the NT line. Within NT one version number
    // covers several products, so the product type decides: 6.1 with type 1 is Windows 7, with
    // type 3 Server 2008 R2. For NT 4 the text "WINNT" or "SERVERNT" does this instead. The last
    // field turns 5.2 from Server 2003 into its R2 edition. Version 6.4 matches no known release
    // and yields only the workstation bits.
    const struct {
        OsVersionInfo info;
        DWORD flags;
    } cases[] = {
        {{0, 3, 10, false, 0, nullptr, false}, OS_WIN32S},
        {{1, 4, 0, false, 0, nullptr, false}, OS_WIN95},
        {{1, 4, 10, false, 0, nullptr, false}, OS_WIN98},
        {{1, 4, 90, false, 0, nullptr, false}, OS_WINME},
        {{2, 4, 0, false, 0, "WINNT", false}, OS_WINNT4 | OS_WORKSTATION},
        {{2, 4, 0, false, 0, "SERVERNT", false}, OS_WINNT4 | OS_SERVER},
        {{2, 5, 0, true, 1, nullptr, false}, OS_WIN2000 | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 5, 1, true, 1, nullptr, false}, OS_WINXP | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 5, 2, true, 3, nullptr, false}, OS_SERVER2003 | OS_SERVER},
        {{2, 5, 2, true, 3, nullptr, true}, OS_SERVER2003R2 | OS_SERVER},
        {{2, 6, 0, true, 1, nullptr, false}, OS_VISTA | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 6, 0, true, 2, nullptr, false}, OS_SERVER2008 | OS_DOMAIN_CONTROLLER},
        {{2, 6, 1, true, 1, nullptr, false}, OS_WIN7 | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 6, 1, true, 3, nullptr, false}, OS_SERVER2008R2 | OS_SERVER},
        {{2, 6, 2, true, 1, nullptr, false}, OS_WIN8 | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 6, 2, true, 3, nullptr, false}, OS_SERVER2012 | OS_SERVER},
        {{2, 6, 3, true, 1, nullptr, false}, OS_WIN81 | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 6, 3, true, 3, nullptr, false}, OS_SERVER2012R2 | OS_SERVER},
        {{2, 10, 0, true, 1, nullptr, false}, OS_WIN10 | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 10, 0, true, 3, nullptr, false}, OS_SERVER2016 | OS_SERVER},
        {{2, 11, 0, true, 1, nullptr, false}, OS_NT_ABOVE_10 | OS_WORKSTATION | OS_WORKSTATION_TYPE},
        {{2, 6, 4, true, 1, nullptr, false}, OS_WORKSTATION | OS_WORKSTATION_TYPE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapOsVersionFlags(c.info), c.flags)
            << c.info.platform << " " << c.info.major << "." << c.info.minor << " type " << int(c.info.productType);
    }
#ifdef _WIN32
    DWORD flags = 0;
    ASSERT_NE(GetOsVersionFlags(&flags), 0);
    EXPECT_NE(flags & (OS_WINXP | OS_VISTA | OS_WIN7 | OS_WIN8 | OS_WIN81 | OS_WIN10), 0u) << std::hex << flags;
#endif
}

TEST(Numbers, Log2AndPowers) {
    // Zero has no logarithm and is expected to give 0. The pair 1023 and 1024 tests both sides of
    // a power, and 2^40 needs more than 32 bits.
    const unsigned long long values[] = {0, 1, 2, 3, 4, 1023, 1024, 1ULL << 40};
    const int logs[] = {0, 0, 1, 1, 2, 9, 10, 40};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(FloorLog2(values[i]), logs[i]) << values[i];
    // A negative exponent is treated like 0 and gives 1.
    EXPECT_EQ(PowerOfTwo(-3), 1u);
    EXPECT_EQ(PowerOfTwo(0), 1u);
    EXPECT_EQ(PowerOfTwo(10), 1024u);
}

TEST(LeReader, RefusesShortRecords) {
    // Two whole little-endian words and one byte over: the first reads as 1, the second as -1 when
    // signed.
    const BYTE rec[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9};
    LeReader r(rec, sizeof(rec));
    std::uint32_t u = 0;
    std::int32_t i = 0;
    EXPECT_TRUE(r.ReadU32(u));
    EXPECT_EQ(u, 1u);
    EXPECT_TRUE(r.ReadI32(i));
    EXPECT_EQ(i, -1);
    // One byte is left where four are needed. The read fails and the position stays at 8.
    EXPECT_FALSE(r.ReadU32(u));
    EXPECT_EQ(r.Position(), 8u);
    BYTE b = 0;
    // The last byte would be enough for this read; it is the earlier failure that refuses it.
    EXPECT_FALSE(r.ReadBytes(&b, 1)) << "a reader that failed stays failed";
    // A null record counts as empty even with a length of 100.
    LeReader empty(nullptr, 100);
    EXPECT_FALSE(empty.Skip(1));
}

TEST(Settings, ReadsKeysAndRefusesMalformedOnes) {
    const std::string path = "settings_test.ini";
    // The first row shows what is tolerated: another section with the same key, names in any case,
    // spaces around values, and both line endings. Each later row spoils one key and expects its
    // name in the error: a missing ServerKey, one of 31 digits, a G among the hexadecimal digits,
    // a short SignKey, and an AllowListKey of two bytes.
    const struct {
        const char* text;
        bool ok;
        const char* errorNames;
    } cases[] = {
        {"[other]\nServerKey=00\n[Keys]\r\n ServerKey = 000102030405060708090a0b0c0d0e0f \r\n"
         "hallkey=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1F0\nSignKey=abcdefghijklmnop\n"
         "AllowListKey=202122232425262728292a2b2c2d2e2f\n",
         true, ""},
        {"[KEYS]\nHallKey=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1F0\nSignKey=abcdefghijklmnop\n", false, "ServerKey"},
        {"[KEYS]\nServerKey=000102030405060708090a0b0c0d0e0\nHallKey=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1F0\n", false,
         "ServerKey"},
        {"[KEYS]\nServerKey=000102030405060708090a0b0c0d0e0f\nHallKey=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1FG\n", false,
         "HallKey"},
        {"[KEYS]\nServerKey=000102030405060708090a0b0c0d0e0f\nHallKey=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1F0\n"
         "SignKey=short\n",
         false, "SignKey"},
        {"[KEYS]\nServerKey=000102030405060708090a0b0c0d0e0f\nHallKey=FFFEFDFCFBFAF9F8F7F6F5F4F3F2F1F0\n"
         "SignKey=abcdefghijklmnop\nAllowListKey=2021\n",
         false, "AllowListKey"},
    };
    for (const auto& c : cases) {
        // AppendToFile adds to what is there, so the text goes to a temporary name. The rename
        // then takes that name away, and the next row starts with a new file.
        ASSERT_TRUE(AppendToFile(path + ".tmp", c.text, std::strlen(c.text)));
        // On Windows rename does not replace an existing file, so the previous row's file has to
        // go first.
        std::remove(path.c_str());
        ASSERT_EQ(std::rename((path + ".tmp").c_str(), path.c_str()), 0);
        KeySettings keys;
        std::string error;
        EXPECT_EQ(LoadKeySettings(path, keys, error), c.ok) << c.text;
        if (c.ok) {
            ASSERT_EQ(keys.serverKey.size(), 16u);
            EXPECT_EQ(keys.serverKey[15], 0x0f);
            EXPECT_EQ(keys.hallKey[0], 0xFF);
            EXPECT_EQ(keys.signKey, "abcdefghijklmnop");
            ASSERT_EQ(keys.allowListKey.size(), 16u);
            EXPECT_EQ(keys.allowListKey[0], 0x20);
        } else {
            EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
            EXPECT_EQ(error.find("0102030405"), std::string::npos) << "no key value in the error";
        }
    }
    std::remove(path.c_str());
    KeySettings keys;
    std::string error;
    EXPECT_FALSE(LoadKeySettings("no such file.ini", keys, error));
}

TEST(System, PathsAndProgramFolder) {
    std::string dir;
    EXPECT_EQ(GetProgramDir(dir), 1);
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(dir.back() == '\\' || dir.back() == '/') << dir;
    // The folder still ends in its separator here, so PathExists must accept that form.
    EXPECT_TRUE(PathExists(dir.c_str(), 1));
    EXPECT_FALSE(PathExists(dir.c_str(), 0));
    EXPECT_FALSE(PathExists("surely/not/here.txt", 0));
    // This value lies in September 2020, so a clock giving an earlier time fails.
    EXPECT_GT(GetCurrentTimeSeconds(), 1600000000LL);
}

#ifdef _WIN32
TEST(SocketUtil, ResolveAndConnectTime) {
    WSADATA data;
    // Winsock must be started before the other socket calls.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    sockaddr_in a;
    // An empty host name stands for all local addresses, as a listener wants.
    ASSERT_EQ(ResolveAddress("", 80, &a), 1);
    EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_EQ(a.sin_port, htons(80));
    ASSERT_EQ(ResolveAddress("127.0.0.1", 21231, &a), 1);
    EXPECT_EQ(a.sin_addr.s_addr, inet_addr("127.0.0.1"));
    EXPECT_EQ(ntohs(a.sin_port), 21231);
    // The .invalid domain is reserved and does not resolve. The failure must also leave WSAEINVAL
    // as the last error.
    EXPECT_EQ(ResolveAddress("no-such-host.invalid", 1, &a), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    // A name of 128 characters is refused.
    EXPECT_EQ(ResolveAddress(std::string(128, 'a').c_str(), 1, &a), 0);
    // Connected or not, as SO_CONNECT_TIME tells.
    EXPECT_EQ(GetConnectTime(INVALID_SOCKET), -1);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed port lets the system choose a free one. getsockname then reads it back into the
    // same structure, which connect uses.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = inet_addr("127.0.0.1");
    int size = sizeof(any);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&any), &size);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_FALSE(IsSocketConnected(client));
    // The listener's queue completes the connection, so no accept call is needed.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    EXPECT_TRUE(IsSocketConnected(client));
    closesocket(client);
    closesocket(listener);
    WSACleanup();
}
#endif

}  // namespace
