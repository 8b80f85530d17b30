/*
 * Guards the stored table block and round result so that neither is ever half updated. Incoming
 * bodies are parsed into a local and assigned only on success; the buffer the framework fills
 * directly is checked afterwards instead.
 */
#include "game/app/LongCardData.h"

#include <cstring>
#include <string>

#include "utility/base/Log.h"

CLongCardData::CLongCardData() {
    std::memset(&m_table, 0, sizeof m_table);
    std::memset(&m_result, 0, sizeof m_result);
}

bool CLongCardData::SetTableData(const void* body, std::size_t length) {
    lc::TableBlock block;
    std::string error;
    if (!body || !lc::ReadTableBlock(body, length, block, &error)) {
        WriteLog("table block of %u bytes refused: %s", static_cast<unsigned>(length), error.c_str());
        return false;
    }
    m_table = block;
    return true;
}

bool CLongCardData::SetRoundResult(const void* body, std::size_t length) {
    SetStatusWord(0);
    lc::RoundResultBlock result;
    std::string error;
    if (!body || !lc::ReadRoundResult(body, length, result, &error)) {
        WriteLog("round result of %u bytes refused: %s", static_cast<unsigned>(length), error.c_str());
        return false;
    }
    m_result = result;
    return true;
}

bool CLongCardData::CheckTableBuffer() {
    // The parsed copy is thrown away: only the verdict matters, as the bytes already lie in
    // m_table. With no earlier block to return to, a refusal leaves all zeros, which reads back as
    // valid.
    lc::TableBlock copy;
    std::string error;
    if (lc::ReadTableBlock(&m_table, sizeof m_table, copy, &error)) return true;
    WriteLog("table block in the buffer refused: %s", error.c_str());
    std::memset(&m_table, 0, sizeof m_table);
    return false;
}
