#include "framework/logic/UserInfoRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lc {
namespace {

std::string Cell(const std::vector<std::uint8_t>& b, std::size_t offset, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(&b[offset]), n);
}

TEST(UserInfoRecord, EveryFieldAtItsOffsetAndEveryByteRoundTrips) {
    // Every byte differs from its neighbours, so a field read from the wrong place shows, and
    // the text cells hold bytes after their NUL that must come back unchanged.
    std::vector<std::uint8_t> in(UserInfoRecord::kWireSize);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 7 + 1);
    in[40] = 0;
    in[70] = 0;
    UserInfoRecord r;
    ASSERT_TRUE(DecodeRecord(in.data(), in.size(), r));

    const struct {
        std::size_t offset;
        std::int32_t UserInfoRecord::*field;
    } ints[] = {
        {0, &UserInfoRecord::userId},       {4, &UserInfoRecord::flags},
        {8, &UserInfoRecord::status},       {12, &UserInfoRecord::sessionValue},
        {16, &UserInfoRecord::chair},       {20, &UserInfoRecord::value68},
        {24, &UserInfoRecord::portrait},    {28, &UserInfoRecord::netSpeed},
        {32, &UserInfoRecord::clothing},    {84, &UserInfoRecord::silver},
        {88, &UserInfoRecord::levelIndex},  {92, &UserInfoRecord::score},
        {96, &UserInfoRecord::disconnections}, {100, &UserInfoRecord::wins},
        {104, &UserInfoRecord::losses},     {108, &UserInfoRecord::draws},
        {112, &UserInfoRecord::furtherCount}, {116, &UserInfoRecord::experienceSeconds},
    };
    for (const auto& f : ints) {
        EXPECT_EQ(r.*f.field, static_cast<std::int32_t>(LoadLe32(&in[f.offset]))) << "offset " << f.offset;
    }
    EXPECT_EQ(std::string(r.userName, sizeof r.userName), Cell(in, 36, 32));
    EXPECT_EQ(std::string(r.secondName, sizeof r.secondName), Cell(in, 68, 16));
    EXPECT_EQ(std::string(r.unused120, sizeof r.unused120), Cell(in, 120, 16));

    std::vector<std::uint8_t> out(UserInfoRecord::kWireSize);
    ASSERT_TRUE(WriteRecord(r, out.data(), out.size()));
    EXPECT_EQ(out, in);

    // A short record is refused, and so is a buffer too small to take one.
    EXPECT_FALSE(DecodeRecord(in.data(), in.size() - 1, r));
    EXPECT_FALSE(WriteRecord(r, out.data(), out.size() - 1));
}

TEST(UserInfoRecord, FieldListIsItsLayout) {
    EXPECT_TRUE(FieldListMatchesLayout<UserInfoRecord>([](auto& v, const auto& r) { VisitUserInfo(v, r); }));
}

}  // namespace
}  // namespace lc
