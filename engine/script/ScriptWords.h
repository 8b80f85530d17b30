// The word classes of the script language.
#pragma once

#include <string_view>

namespace script {

// Words the compiler passes through as statements of their own, with no operand.
inline bool IsStructuralWord(std::string_view w) {
    if (w.size() == 1) return w[0] == '{' || w[0] == '}';
    if (w.size() < 4 || static_cast<unsigned char>(w[0]) < 0x81) return false;  // all others are Chinese
    static constexpr std::string_view words[] = {"并行", "整数", "小数", "句柄", "字符", "默认类型", "匹配完毕", "跳出"};
    for (std::string_view s : words) {
        if (w == s) return true;
    }
    return false;
}

// Statements the compiler copies unchanged up to their ";".
inline bool IsKeptKeyword(std::string_view w) {
    if (w.size() < 4 || static_cast<unsigned char>(w[0]) < 0x81) return false;
    static constexpr std::string_view words[] = {"解释器", "传入", "传出", "变量", "全局变量", "函数",
                                                 "跳转",   "标记", "运算", "返回", "匹配"};
    for (std::string_view s : words) {
        if (w == s) return true;
    }
    return false;
}

}  // namespace script
