// CGameTableLogic: users, chairs and lookers-on.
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

// Takes ownership and returns a borrowed pointer. An earlier user with the same id is removed
// first, which also clears chairs and looker-on maps that point at it; replacing the map entry
// alone would leave them dangling.
CTableUser* CGameTableLogic::AddUser(std::unique_ptr<CTableUser> user) {
    if (!user) return nullptr;
    const int id = user->userId;
    RemoveUserEverywhere(id, 1);
    CTableUser* p = user.get();
    users_[id] = std::move(user);
    return p;
}

// The chair only borrows the user, so the user must already have been added. A former looker-on
// becomes a player by the cleared mark.
bool CGameTableLogic::SeatPlayer(int chair, int userId) {
    auto it = users_.find(userId);
    if (!IsValidChair(chair) || it == users_.end()) return false;
    it->second->lookerOn = 0;
    chairs_[chair].player = it->second.get();
    return true;
}

bool CGameTableLogic::AddLookerOn(int chair, int userId) {
    auto it = users_.find(userId);
    if (!IsValidChair(chair) || it == users_.end()) return false;
    it->second->lookerOn = 1;
    lookers_[chair][userId] = it->second.get();
    return true;
}

// Zeroing the whole state also drops the player pointer and the turn times. The side then goes
// back to -1, because 0 is a real side.
void CGameTableLogic::ClearChair(int chair) {
    if (!IsValidChair(chair)) return;
    lookers_[chair].clear();
    ChairState& s = chairs_[chair];
    std::memset(&s, 0, sizeof s);
    s.side = -1;
}

void CGameTableLogic::RemoveUserFromChair(int userId, int chair) {
    auto it = users_.find(userId);
    if (it != users_.end()) {
        // No chair may keep pointing at a deleted user.
        for (ChairState& s : chairs_)
            if (s.player == it->second.get()) s.player = nullptr;
        for (auto& m : lookers_) m.erase(userId);
        users_.erase(it);
    }
    if (IsValidChair(chair)) lookers_[chair].erase(userId);
}

// With a zero flag the user stays in users_ and only the looker-on entries go.
void CGameTableLogic::RemoveUserEverywhere(int userId, int flag) {
    if (flag) RemoveUserFromChair(userId, -1);
    for (auto& m : lookers_) m.erase(userId);
}

// Takes the user off its chair and returns that chair, or -1 when it sat at none. With deleteFlag
// the user is destroyed and the keeper role passed on; without it the object is kept in detached_.
int CGameTableLogic::RemovePlayer(int userId, int deleteFlag) {
    int chair = -1;
    for (int c = 0; c < kMaxChairs; ++c) {
        if (chairs_[c].player && chairs_[c].player->userId == userId) {
            chairs_[c].player = nullptr;
            chair = c;
        }
    }
    auto it = users_.find(userId);
    std::unique_ptr<CTableUser> leaving;
    if (it != users_.end()) {
        // Ownership moves out before the erase, so the keeper fields can still be read below.
        leaving = std::move(it->second);
        users_.erase(it);
        for (auto& m : lookers_) m.erase(userId);
    }
    if (deleteFlag) {
        if (users_.empty()) {
            // Users who follow a leaving keeper get a new one: the first follower in chair order
            // becomes the heir, and the others are pointed at it. If 1 leaves and 2 and 3 follow,
            // both end with keeper 2.
            keeperId_ = 0;
        } else if (leaving && leaving->keeperMark && leaving->keeperId == leaving->userId) {
            CTableUser* heir = nullptr;
            for (int c = 0; c < chairCount_; ++c) {
                CTableUser* p = chairs_[c].player;
                if (!p || p->keeperId != userId) continue;
                if (!heir) heir = p;
                p->keeperId = heir->userId;
            }
            if (heir) {
                keeperId_ = heir->userId;
                keeperChanged_ = true;
            }
        } else if (keeperId_ == userId) {
            keeperId_ = users_.begin()->first;
            keeperChanged_ = true;
        }
    } else if (leaving) {
        detached_.push_back(std::move(leaving));
    }
    // Comes last, as it also resets the chair's side and clears its lookers-on.
    if (chair >= 0) ClearChair(chair);
    return chair;
}

bool CGameTableLogic::IsPlayer(int userId) const {
    auto it = users_.find(userId);
    return it != users_.end() && it->second->lookerOn == 0;
}

bool CGameTableLogic::IsLookerOn(int userId) const {
    auto it = users_.find(userId);
    return it != users_.end() && it->second->lookerOn != 0;
}

bool CGameTableLogic::IsUserAtChair(int userId, int chair) const {
    return IsValidChair(chair) && chairs_[chair].player && chairs_[chair].player->userId == userId;
}

CTableUser* CGameTableLogic::FindPlayer(int userId) const {
    return IsPlayer(userId) ? users_.at(userId).get() : nullptr;
}

CTableUser* CGameTableLogic::FindLookerOn(int userId) const {
    return IsLookerOn(userId) ? users_.at(userId).get() : nullptr;
}

// Fills kMaxChairs entries, with 0 for empty seats and for chairs beyond the table's count, so
// each array needs that much room. Either pointer may be null.
void CGameTableLogic::PlayerValues(int* score, int* silver) const {
    for (int c = 0; c < kMaxChairs; ++c) {
        const CTableUser* p = c < chairCount_ ? chairs_[c].player : nullptr;
        if (score) score[c] = p ? p->score : 0;
        if (silver) silver[c] = p ? p->silver : 0;
    }
}

// Only the first chairCount_ entries of v are filled, and only those are passed on.
bool CGameTableLogic::AnyFirstFlag(int bits) const {
    int v[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) v[c] = chairs_[c].firstFlags;
    return AnyHasBits(v, chairCount_, bits) != 0;
}

bool CGameTableLogic::AnySecondFlag(int bits) const {
    int v[kMaxChairs];
    for (int c = 0; c < chairCount_; ++c) v[c] = chairs_[c].secondFlags;
    return AnyHasBits(v, chairCount_, bits) != 0;
}

int CGameTableLogic::GetUserValue(int userId) const {
    auto it = users_.find(userId);
    return (it != users_.end() && it->second->userId == userId) ? it->second->further : 0;
}

// A seated user with an id of zero or below is not counted, though CountActivePlayers may count
// it.
int CGameTableLogic::CountSeated() const {
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) n += (chairs_[c].player && chairs_[c].player->userId > 0) ? 1 : 0;
    return n;
}

std::string CGameTableLogic::GetDefaultName(int chair) const {
    static const char* const kStems[kMaxChairs] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                   "【戊】", "【己】", "【庚】", "【辛】"};
    return std::string("游戏玩家") + (chair >= 0 && chair < kMaxChairs ? kStems[chair] : "【-】");
}

int CGameTableLogic::CountActivePlayers() const {
    // Held across the virtual IsActive calls, so an IsActive that takes this mutex again would
    // break: it is not recursive.
    std::lock_guard<std::mutex> lock(playersLock_);
    int n = 0;
    for (int c = 0; c < chairCount_; ++c) n += (chairs_[c].player && chairs_[c].player->IsActive()) ? 1 : 0;
    return n;
}

}  // namespace lc
