// The rules the HTML views apply to addresses: an address is parsed (RFC 3986: scheme, authority,
// host) before its host is compared with the allow list, and command addresses of the platform's
// own schemes are carried out only for allowed pages. Portable; the views apply the verdicts.
#pragma once

#include <string>
#include <vector>

namespace web {

struct ParsedAddress {
    std::string scheme;      // lower case, without the ':'
    std::string host;        // lower case, a trailing dot dropped; an IPv6 literal keeps its brackets
    int port = -1;           // -1 when the address names none
    bool ipLiteral = false;  // an IPv4 or IPv6 address rather than a name
};

// Parses an absolute address with an authority ("scheme://host[:port][/path][?query][#fragment]").
// Refused (false): no scheme or no "//", user information ('@' in the authority), backslashes,
// blanks or control characters anywhere, non-ASCII or percent-encoded bytes in the host, empty
// labels, a port that is not a number up to 65535, and malformed IPv6 literals.
bool ParseAddress(const std::string& address, ParsedAddress& out);

// ParseAddress, and the scheme is http or https.
bool ParseWebAddress(const std::string& address, ParsedAddress& out);

// A listed host in the form hosts are compared in (lower case, trailing dot dropped); empty when
// the text is no host name or IP literal.
std::string NormaliseHost(const std::string& text);

// True when the host is the listed host or lies under it on a label boundary ("a.x.y" under
// "x.y", not "ax.y"); an IP literal must equal the listed text.
bool HostMatches(const ParsedAddress& address, const std::string& listedHost);

// True when the address is http or https and its host matches one of the listed hosts (as they
// come from the allow-list file; entries that are no host never match). An empty list refuses all.
bool IsAddressAllowed(const std::string& address, const std::vector<std::string>& listedHosts);

// The platform's command schemes: "zorold:" and "zornew:" (pages to open) and "zorapp:"
// (commands to the client and the hall), case ignored.
bool IsCommandAddress(const std::string& address);

// What a before-navigate event asks of the HTML control.
enum class Navigation {
    Command,  // a command address from an allowed top-level page: hand it to the command object
    Refuse,   // cancel: a command from a frame or from a page outside the list, or a filtered address
    Allow,    // let the browser control navigate
};

// The verdict for a navigation to `address` in the top frame (`topFrame`) or a sub-frame of the
// page now shown at `pageAddress`. A command address is handed on only from the top frame of an
// allowed page; any other address is refused only while the filter is on and the list refuses it.
Navigation RouteNavigation(const std::string& address, bool topFrame, const std::string& pageAddress,
                           bool filterOn, const std::vector<std::string>& listedHosts);

}  // namespace web
