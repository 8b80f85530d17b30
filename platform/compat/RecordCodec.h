// Little-endian codec of records made of int32 fields and fixed text cells, beside the reader it
// rests on. A record lists its fields once, in wire order, in a Visit function; the writer, the
// reader and the layout check walk that list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/compat/LeReader.h"

namespace lc {

class RecordWriter {
public:
    RecordWriter(void* out, std::size_t size) : p_(static_cast<std::uint8_t*>(out)), size_(out ? size : 0) {}
    void Int(const std::int32_t& v) {
        if (pos_ + 4 > size_) {
            ok_ = false;
            return;
        }
        StoreLe32(p_ + pos_, static_cast<std::uint32_t>(v));
        pos_ += 4;
    }
    void Ints(const std::int32_t* v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Int(v[i]);
    }
    void Text(const char* text, std::size_t n) {
        if (pos_ + n > size_) {
            ok_ = false;
            return;
        }
        std::memcpy(p_ + pos_, text, n);
        pos_ += n;
    }
    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }

private:
    std::uint8_t* p_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class RecordReader {
public:
    RecordReader(const void* data, std::size_t size) : r_(data, size) {}
    void Int(std::int32_t& v) {
        if (!r_.ReadI32(v)) v = 0;
    }
    void Ints(std::int32_t* v, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Int(v[i]);
    }
    void Text(char* text, std::size_t n) {
        if (!r_.ReadBytes(text, n)) std::memset(text, 0, n);
    }
    bool Ok() const { return r_.Ok(); }

private:
    LeReader r_;
};

// Writes the record into out (size bytes at least its wire size); false when it does not fit.
template <class Record>
bool WriteRecord(const Record& record, void* out, std::size_t size) {
    if (!out || size < Record::kWireSize) return false;
    std::memset(out, 0, Record::kWireSize);
    RecordWriter w(out, Record::kWireSize);
    Visit(w, record);
    return w.Ok() && w.Position() == Record::kWireSize;
}

// Decodes the record; false for a record shorter than its wire size.
template <class Record>
bool DecodeRecord(const void* data, std::size_t size, Record& record) {
    std::memset(&record, 0, sizeof record);
    if (!data || size < Record::kWireSize) return false;
    RecordReader r(data, Record::kWireSize);
    Visit(r, record);
    return r.Ok();
}

// Walks a record's field list over the record itself: each field must lie at the record's wire
// position (so the struct's offsetof table is its field list), and the list must cover the record.
class RecordLayoutCheck {
public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    explicit RecordLayoutCheck(const void* record) : base_(static_cast<const std::uint8_t*>(record)) {}
    void Int(const std::int32_t& v) { Field(&v, 4); }
    void Ints(const std::int32_t* v, std::size_t n) { Field(v, 4 * n); }
    void Text(const char* text, std::size_t n) { Field(text, n); }
    // The wire offset of the first field that lies elsewhere, kNone when every field is in place.
    std::size_t FirstMisplaced() const { return misplaced_; }
    std::size_t Position() const { return pos_; }

private:
    void Field(const void* field, std::size_t n) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(field) - base_);
        if (misplaced_ == kNone && at != pos_) misplaced_ = pos_;
        pos_ += n;
    }
    const std::uint8_t* base_;
    std::size_t pos_ = 0;
    std::size_t misplaced_ = kNone;
};

// True when visit (a record's Visit function for any visitor) lists every field of the record in
// place and covers exactly Record::kWireSize bytes, which is also sizeof(Record).
template <class Record, class VisitFields>
bool FieldListMatchesLayout(VisitFields visit) {
    static const Record record{};
    RecordLayoutCheck check(&record);
    visit(check, record);
    return check.FirstMisplaced() == RecordLayoutCheck::kNone && check.Position() == Record::kWireSize &&
           sizeof(Record) == Record::kWireSize;
}

// True when the cell holds a terminating zero.
inline bool IsTerminated(const char* text, std::size_t n) { return std::memchr(text, 0, n) != nullptr; }

}  // namespace lc
