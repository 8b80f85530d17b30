/*
 * Checks that OpenURL gives null for an address that refuses the connection, for a null address
 * and after Close.
 */
#include "platform/mfc/CInternetSession.h"

#include <gtest/gtest.h>

namespace {

TEST(CInternetSession, AnAddressNobodyServesGivesNoFile) {
    CInternetSession session;
    EXPECT_EQ(session.OpenURL("http://127.0.0.1:1/notify/game/1.txt"), nullptr);
    EXPECT_EQ(session.OpenURL(nullptr), nullptr);
    session.Close();
    EXPECT_EQ(session.OpenURL("http://127.0.0.1:1/"), nullptr);  // closed: nothing opens
}

}  // namespace
