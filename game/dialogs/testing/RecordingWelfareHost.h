// For the welfare tests: a host whose cache lives in memory and which records what the scene and
// the windows were asked to show.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/dialogs/Welfare.h"

template <class Base>
class RecordingWelfareHost : public Base {
public:
    using Base::Base;
    bool hasCache = false;
    welfare::WelfareCache cache;
    int cacheWrites = 0;
    std::vector<std::pair<int, int>> applied;  // (result, amount)
    std::vector<std::string> shown;            // "notice:", "offer", "denied:", "button", "hide"

    bool ReadCache(welfare::WelfareCache& c) override {
        if (hasCache) c = cache;
        return hasCache;
    }
    void WriteCache(const welfare::WelfareCache& c) override {
        cache = c;
        hasCache = true;
        ++cacheWrites;
    }
    void OnGrantApplied(int result, int amount) override { applied.push_back({result, amount}); }
    void ShowNotice(const std::string& text) override { shown.push_back("notice:" + text); }
    void ShowOffer(const welfare::WelfareRecord&) override { shown.push_back("offer"); }
    void ShowDenied(const std::string& reason, const welfare::WelfareRecord&) override {
        shown.push_back("denied:" + reason);
    }
    void ShowButton(const welfare::WelfareRecord&) override { shown.push_back("button"); }
    void HideButton() override { shown.push_back("hide"); }
};
