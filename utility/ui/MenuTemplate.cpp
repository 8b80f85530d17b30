/*
 * Parses a binary menu template into a tree of nodes, and pads menu texts so that their
 * accelerators line up. The parser walks the bytes once through a bounds-checked cursor and keeps
 * a stack of open levels instead of recursing: a popup opens a level, and an end flag lets one or
 * more close. The tree is built aside and swapped into the caller's vector on success only, so a
 * failed parse leaves that vector as it was.
 */
#include "utility/ui/MenuTemplate.h"

#include <algorithm>

namespace ui {
namespace {

const std::size_t kMaxDepth = 16;
const int kMaxPadding = 256;

struct Reader {
    const BYTE* data;
    std::size_t size;
    std::size_t pos;

    bool Word(WORD& out) {
        // Testing pos against size first keeps the unsigned subtraction from wrapping to a huge
        // count.
        if (pos > size || size - pos < 2) return false;
        out = static_cast<WORD>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool Text(std::u16string& out) {
        out.clear();
        for (WORD c; Word(c);) {
            if (c == 0) return true;
            out.push_back(static_cast<char16_t>(c));
        }
        return false;
    }
};

}  // namespace

bool ParseMenuTemplate(const BYTE* data, std::size_t size, std::vector<MenuNode>& top) {
    Reader r{data, size, 0};
    WORD version = 0, offset = 0;
    if (!r.Word(version) || !r.Word(offset)) return false;
    r.pos += offset;
    if (r.pos > size) return false;
    struct Level {
        std::vector<MenuNode>* items;
        bool end;
    };
    std::vector<MenuNode> parsed;
    std::vector<Level> stack{{&parsed, false}};
    while (!stack.empty()) {
        MenuNode node;
        WORD option = 0;
        if (!r.Word(option)) return false;
        node.flags = static_cast<WORD>(option & ~kMenuEnd);
        if (!(option & kMenuPopup) && !r.Word(node.id)) return false;
        if (!r.Text(node.text)) return false;
        const bool ends = (option & kMenuEnd) != 0;
        Level& level = stack.back();
        level.items->push_back(std::move(node));
        if (option & kMenuPopup) {
            // The level is only marked here; it is popped after the popup's own children end, so
            // one last leaf can close several levels at once.
            if (ends) level.end = true;
            if (stack.size() >= kMaxDepth) return false;
            // The pointer into the parent's vector stays valid because nothing is added to the
            // parent until this child level has been popped.
            stack.push_back({&level.items->back().children, false});
            continue;
        }
        if (ends) level.end = true;
        while (!stack.empty() && stack.back().end) stack.pop_back();
    }
    top.swap(parsed);
    return true;
}

void AlignAccelerators(std::vector<std::u16string>& texts, const std::function<int(const std::u16string&)>& width) {
    int widest = 0;
    for (const std::u16string& t : texts) widest = std::max(widest, width(t.substr(0, t.find(u'\t')) + u" "));
    for (std::u16string& t : texts) {
        const std::size_t tab = t.find(u'\t');
        if (tab == std::u16string::npos) continue;
        std::u16string head = t.substr(0, tab);
        // The cap ends the loop for a measure that does not grow with added spaces.
        for (int n = 0; n < kMaxPadding && width(head) < widest; ++n) head += u' ';
        t = head + t.substr(tab);
    }
}

}  // namespace ui
