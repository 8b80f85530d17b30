// CLongCardData: the game's two blocks about the table, the last table block (notification
// 211040, request 201140) and the last round result (notification 211080), with accessors of
// the table block's head. Both are stored only whole and when every field is in range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/TableBlocks.h"

class CLongCardData {
public:
    CLongCardData();
    virtual ~CLongCardData() = default;

    virtual lc::RoundResultBlock& GetRoundResultBlock() { return m_result; }
    virtual lc::TableBlock& GetTableBlock() { return m_table; }
    virtual int IsDealRunning() const { return (m_table.status & lc::STATUS_RUNNING) ? 1 : 0; }
    virtual std::int32_t GetForceQuitLock() const { return m_table.forceQuitLock; }
    virtual std::int32_t GetStatusWord() const { return m_table.status; }
    virtual void SetStatusWord(std::int32_t value) { m_table.status = value; }
    virtual std::int32_t GetDealNumber() const { return m_table.dealNumber; }
    virtual std::int32_t GetSilverPerUnit() const { return m_table.silverPerUnit; }
    virtual std::int32_t GetPointsPerUnit() const { return m_table.pointsPerUnit; }
    virtual void SetCurrentChair(std::int32_t value) { m_table.currentChair = value; }
    virtual std::int32_t GetCurrentChair() const { return m_table.currentChair; }
    virtual std::int32_t GetDealerChair() const { return m_table.dealer; }
    virtual std::int32_t GetThrowWait() const { return m_table.throwWait; }
    virtual std::int32_t GetPgchWait() const { return m_table.pgchWait; }
    virtual std::int32_t GetQipaiWait() const { return m_table.qipaiWait; }
    virtual std::int32_t GetStealWait() const { return m_table.stealWait; }
    // The 6908-byte block; false (logged, the stored block unchanged) for a short body or a
    // field out of range.
    virtual bool SetTableData(const void* body, std::size_t length);
    // Clears the status word (no deal running), then stores the 1104-byte result; false (logged,
    // the stored result unchanged, the status word cleared all the same) as above.
    virtual bool SetRoundResult(const void* body, std::size_t length);

    // The table block as the framework writes the answer of 201140 into it.
    std::uint8_t* TableBuffer() { return reinterpret_cast<std::uint8_t*>(&m_table); }
    static constexpr std::size_t TableBufferSize() { return lc::TableBlock::kWireSize; }
    // After the framework wrote into the buffer: a block that does not read back is cleared
    // (logged); true when it stands.
    bool CheckTableBuffer();

private:
    lc::TableBlock m_table;
    lc::RoundResultBlock m_result;
};
