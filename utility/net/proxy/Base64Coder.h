// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks); encodes the Basic
// credentials of an HTTP proxy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBase64Coder {
public:
    CBase64Coder();
    virtual ~CBase64Coder();

    // Text to bytes; blanks, tabs, CR and LF are skipped. 1 for valid Base64, else 0 with the
    // output emptied.
    virtual int DecodeText(const std::string& text, std::vector<std::uint8_t>& out);
    virtual int DecodeBytes(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out);
    // Bytes to text; always 1.
    virtual int EncodeText(const std::uint8_t* data, std::size_t n, std::string& out);
    virtual int EncodeBytes(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out);

protected:
    virtual void BuildTable();

private:
    std::int8_t m_decode[256];  // value of each character, -1 outside the alphabet
    bool m_tableBuilt = false;
};
