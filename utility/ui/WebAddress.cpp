/*
 * Decides whether an HTML view may open an address or carry it out as a command. Text is first
 * parsed into scheme, host, port and a literal flag, and allow-list entries go through the same
 * host normalisation, so hosts are compared in one form. The allow-list check builds on that
 * comparison, and the routing verdict builds on the allow-list check. Nothing is kept between
 * calls, and text that does not parse counts as not allowed.
 */
#include "utility/ui/WebAddress.h"

#include <cstddef>

namespace web {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Touches ASCII capitals only, so the result does not depend on the locale and bytes above 0x7F
// pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// An IPv6 literal's inside: hex groups and colons (at most one "::"), an IPv4 tail allowed.
bool IsIpv6(const std::string& text) {
    if (text.size() < 2) return false;
    int groups = 0, doubleColons = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ':') {
            if (i + 1 < text.size() && text[i + 1] == ':') {
                ++doubleColons;
                i += 2;
            } else if (i == 0 || i + 1 == text.size()) {
                return false;  // a single colon at either end
            } else {
                ++i;
            }
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && IsHex(text[i])) ++i;
        if (i < text.size() && text[i] == '.') {  // dotted IPv4 tail: the rest up to the end
            int dots = 0;
            for (std::size_t j = start; j < text.size(); ++j) {
                if (text[j] == '.') ++dots;
                else if (!IsDigit(text[j])) return false;
            }
            if (dots != 3) return false;
            groups += 2;
            i = text.size();
            break;
        }
        // No progress means a character that is neither hex nor a colon, as the "g" in "1g"; a
        // group has at most four digits.
        if (i == start || i - start > 4) return false;
        ++groups;
    }
    if (doubleColons > 1) return false;
    // A "::" stands for at least one zero group, so at most seven may be written beside it;
    // without it all eight are needed.
    return doubleColons ? groups < 8 : groups == 8;
}

// A host name or IPv4 text (already lower case, trailing dot dropped): letters, digits, '-' and
// '_' in non-empty labels of at most 63 bytes, at most 253 in all.
bool IsHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t label = 0;
    for (char c : host) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (IsAlpha(c) || IsDigit(c) || c == '-' || c == '_') {
            if (++label > 63) return false;
        } else {
            return false;
        }
    }
    // A dot at the end leaves the count at 0, so "a." fails here; the caller has already dropped
    // the one dot that is permitted.
    return label > 0;
}

// A last label of digits only (or a 0x number) makes a browser read the name as an IPv4 address.
bool LooksNumeric(const std::string& host) {
    const std::size_t dot = host.rfind('.');
    const std::string last = dot == std::string::npos ? host : host.substr(dot + 1);
    // Relies on lower-case input to catch "0X7F" as well.
    if (last.size() > 2 && last[0] == '0' && last[1] == 'x') return true;
    for (char c : last) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// Host text (with brackets for IPv6) to its compared form; false when it is none.
bool NormaliseInto(const std::string& text, std::string& host, bool& ipLiteral) {
    // The shortest literal is "[::]", four characters. The outputs are written only once the text
    // has passed its checks.
    if (!text.empty() && text[0] == '[') {
        if (text.size() < 4 || text.back() != ']' || !IsIpv6(text.substr(1, text.size() - 2))) return false;
        host = LowerAscii(text);
        ipLiteral = true;
        return true;
    }
    std::string name = LowerAscii(text);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (!IsHostName(name)) return false;
    ipLiteral = LooksNumeric(name);
    host = name;
    return true;
}

}  // namespace

bool ParseAddress(const std::string& address, ParsedAddress& out) {
    // The unsigned cast keeps bytes from 0x80 up from comparing as negative and being refused as
    // control characters; they may stand in a path. Browsers read a backslash as a slash in web
    // addresses, so accepting one could yield a different host here than the one opened.
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '\\') return false;
    }
    std::size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || !IsAlpha(address[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = address[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    if (address.compare(colon + 1, 2, "//") != 0) return false;
    const std::size_t start = colon + 3;
    std::size_t end = address.find_first_of("/?#", start);
    if (end == std::string::npos) end = address.size();
    const std::string authority = address.substr(start, end - start);
    if (authority.find('@') != std::string::npos) return false;

    std::string hostText, portText;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        hostText = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            hasPort = true;
            portText = authority.substr(close + 2);
        }
    } else {
        const std::size_t portColon = authority.find(':');
        // Without a colon the position is npos and substr takes the whole authority. An
        // unbracketed IPv6 text splits at its first colon and then fails as a port.
        hostText = authority.substr(0, portColon);
        if (portColon != std::string::npos) {
            hasPort = true;
            portText = authority.substr(portColon + 1);
        }
    }
    int port = -1;
    if (hasPort && !portText.empty()) {
        if (portText.size() > 5) return false;
        port = 0;
        for (char c : portText) {
            if (!IsDigit(c)) return false;
            port = port * 10 + (c - '0');
        }
        if (port > 65535) return false;
    }
    ParsedAddress parsed;
    if (!NormaliseInto(hostText, parsed.host, parsed.ipLiteral)) return false;
    parsed.scheme = LowerAscii(address.substr(0, colon));
    parsed.port = port;
    // The caller's object stays untouched on every failure.
    out = parsed;
    return true;
}

std::string NormaliseHost(const std::string& text) {
    std::string host;
    bool ip = false;
    return NormaliseInto(text, host, ip) ? host : std::string();
}

bool HostMatches(const ParsedAddress& address, const std::string& listedHost) {
    const std::string listed = NormaliseHost(listedHost);
    // An entry such as "x.y:80" normalises to nothing, as a colon is no host character, and so
    // matches no address.
    if (listed.empty()) return false;
    if (address.host == listed) return true;
    if (address.ipLiteral) return false;
    const std::size_t n = address.host.size(), m = listed.size();
    // For "a.x.y" and "x.y", n is 5 and m is 3: the tail from 2 matches and index 1 holds the dot.
    // The length test comes first, so n - m - 1 cannot wrap and at least one character precedes
    // the dot.
    return n > m + 1 && address.host.compare(n - m, m, listed) == 0 && address.host[n - m - 1] == '.';
}

bool ParseWebAddress(const std::string& address, ParsedAddress& out) {
    // With another scheme, such as ftp, this returns false although out has already been filled.
    return ParseAddress(address, out) && (out.scheme == "http" || out.scheme == "https");
}

bool IsAddressAllowed(const std::string& address, const std::vector<std::string>& listedHosts) {
    ParsedAddress parsed;
    if (!ParseWebAddress(address, parsed)) return false;
    for (const std::string& listed : listedHosts) {
        if (HostMatches(parsed, listed)) return true;
    }
    return false;
}

bool IsCommandAddress(const std::string& address) {
    return StartsWithNoCase(address, "zorold:") || StartsWithNoCase(address, "zornew:") ||
           StartsWithNoCase(address, "zorapp:");
}

Navigation RouteNavigation(const std::string& address, bool topFrame, const std::string& pageAddress,
                           bool filterOn, const std::vector<std::string>& listedHosts) {
    if (IsCommandAddress(address)) {
        // The page shown is checked here, not the command address, and this holds even with the
        // filter off.
        return topFrame && IsAddressAllowed(pageAddress, listedHosts) ? Navigation::Command : Navigation::Refuse;
    }
    // With the filter on, an address without "//", such as "about:blank", does not parse and is
    // refused too.
    if (filterOn && !IsAddressAllowed(address, listedHosts)) return Navigation::Refuse;
    return Navigation::Allow;
}

}  // namespace web
