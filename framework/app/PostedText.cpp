/*
 * Keeps the addresses of the heap copies under way between threads in one locked set, which
 * decides whether a received parameter may be read and freed.
 */
#include "framework/app/PostedText.h"

#include <cstring>
#include <mutex>
#include <set>

namespace {
std::mutex g_lock;
std::set<UINT_PTR> g_texts;
}  // namespace

char* NewPostedText(const char* text) {
    if (!text) {
        text = "";
    }
    std::size_t n = std::strlen(text);
    char* copy = new char[n + 2];  // the text and two terminators
    std::memcpy(copy, text, n);
    copy[n] = copy[n + 1] = '\0';
    std::lock_guard<std::mutex> lock(g_lock);
    g_texts.insert(reinterpret_cast<UINT_PTR>(copy));
    return copy;
}

bool TakePostedText(UINT_PTR param, std::string& text) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // Looking up and removing are one step under the lock, so of two takers only one gets the
        // copy and it is freed once.
        if (g_texts.erase(param) == 0) {
            return false;
        }
    }
    char* copy = reinterpret_cast<char*>(param);
    text = copy;
    delete[] copy;
    return true;
}

void DiscardPostedText(char* copy) {
    std::string ignored;
    TakePostedText(reinterpret_cast<UINT_PTR>(copy), ignored);
}
