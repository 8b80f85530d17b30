// CGameTableLogic: turn order, sides and the status word.
#include "framework/logic/GameTableLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/logic/TableLogicBytes.h"
#include "platform/compat/LeReader.h"
#include "utility/base/Log.h"
#include "utility/base/RandomId.h"

namespace lc {

using namespace table_bytes;

// Counts distinct side values, so sides 0, 1, 0, 1 give 2, and chairs that all still hold -1 count
// as one side.
int CGameTableLogic::CountSides() const {
    int seen[kMaxChairs];
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) {
        bool found = false;
        for (int i = 0; i < n; ++i) found = found || seen[i] == chairs_[c].side;
        if (!found) seen[n++] = chairs_[c].side;
    }
    return n;
}

int CGameTableLogic::CountSideChairs(int side) const {
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) n += chairs_[c].side == side ? 1 : 0;
    return n;
}

int CGameTableLogic::CountOtherSideChairs(int side) const { return chairCount_ - CountSideChairs(side); }

// Walks with PrevChair, so backwards, and tries the start chair itself last: from 0 on three
// chairs the order is 2, 1, 0. An invalid chair or a full round without a match gives -1.
int CGameTableLogic::NextChairOnSide(int chair, int side) const {
    if (!IsValidChair(chair)) return -1;
    int c = chair;
    for (int i = 0; i < chairCount_; ++i) {
        c = PrevChair(c);
        if (chairs_[c].side == side) return c;
    }
    return -1;
}

int CGameTableLogic::NextChairOffSide(int chair, int side) const {
    if (!IsValidChair(chair)) return -1;
    int c = chair;
    for (int i = 0; i < chairCount_; ++i) {
        c = PrevChair(c);
        if (chairs_[c].side != side) return c;
    }
    return -1;
}

void CGameTableLogic::AssignOwnSides() {
    for (int c = 0; c < chairCount_; ++c) chairs_[c].side = c;
}

// Once the game counter has been seen at 1 the value stays 1 here; both arguments are ignored.
int CGameTableLogic::NoteFirstGame(int, int) {
    if (gameCounter_ == 1) secondGameValue_ = 1;
    return secondGameValue_;
}

int CGameTableLogic::SetCurrentChair(int chair) {
    if (chair != currentChair_) {
        const std::uint32_t now = Now();
        // The outgoing chair is credited with its time before the stamps move on; a zero
        // turnStart_ means there is nothing to credit. The unsigned difference stays right when
        // the tick counter wraps.
        if (IsValidChair(currentChair_) && turnStart_ != 0) {
            chairs_[currentChair_].turnTime = ClampToInt(static_cast<long long>(chairs_[currentChair_].turnTime) +
                                                         static_cast<std::uint32_t>(now - turnStart_));
        }
        currentChair_ = chair;
        turnStamp_ = turnStart_ = now;
    }
    return currentChair_;
}

int CGameTableLogic::PrevChair(int chair) const { return ((chair % chairCount_) + chairCount_ - 1) % chairCount_; }

// The inner modulo brings a negative chair into range first: with three chairs -1 becomes 2, and
// its next chair is 0.
int CGameTableLogic::NextChair(int chair) const {
    return (((chair % chairCount_) + chairCount_) % chairCount_ + 1) % chairCount_;
}

int CGameTableLogic::SetStatusBits(int bits) {
    status_ |= bits;
    statusStamp_ = Now();
    return status_;
}

int CGameTableLogic::ClearStatusBits(int bits) {
    status_ &= ~bits;
    statusStamp_ = Now();
    return status_;
}

int CGameTableLogic::SetStatus(int word) {
    status_ = word;
    statusStamp_ = Now();
    return status_;
}

// Bit 0x1 is tested before 0xC, so with both set the same-side rule applies. A mode with none of
// these bits has no partners.
int CGameTableLogic::IsPartnerOfFirst(const GameEndRecord&, int, int chair) const {
    if (!IsValidChair(chair) || !IsValidChair(firstChair_)) return 0;
    if (gameMode_ & 0x1) return chairs_[chair].side == chairs_[firstChair_].side ? 1 : 0;
    if (gameMode_ & 0xC) return chairs_[chair].side != chairs_[firstChair_].side ? 1 : 0;
    return 0;
}

int CGameTableLogic::IsWithinChairTime(int chair, int seconds) {
    if ((status_ & 0x1) || gameCounter_ != 0 || startValues_[2] == 0 || !IsValidChair(chair)) return 0;
    const std::uint32_t stamp = chairs_[chair].turnStamp;
    // A zero stamp counts as never stamped, and an age of exactly the given seconds is already too
    // old.
    return stamp != 0 && (Now() - stamp) < static_cast<std::uint32_t>(seconds) * 1000u ? 1 : 0;
}

// Answers with the asked chair until the turn stamp is more than the given seconds old; after that
// the current chair replaces it.
int CGameTableLogic::GetActingChair(int chair, int seconds) {
    if (chair != currentChair_ && (Now() - turnStamp_) > static_cast<std::uint32_t>(seconds) * 1000u) {
        return currentChair_;
    }
    return chair;
}

int CGameTableLogic::CompareSides(int i, int j, int a) const {
    if (i == j) return -a;
    return Side(i) != Side(j) ? 1 : 0;
}

// Splits c among the chairs off the given chair's side. The first of them walking backwards also
// takes the remainder, so their shares add up to c, also for a negative c.
int CGameTableLogic::ShareOfSide(int, int b, int chair, int c) const {
    if (b == chair || !IsValidChair(chair)) return 0;
    const int others = CountOtherSideChairs(Side(chair));
    if (others <= 0) return 0;
    int share = c / others;
    if (b == NextChairOffSide(chair, Side(chair))) share += c % others;
    return share;
}

}  // namespace lc
