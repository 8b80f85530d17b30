// Where the rules write their log lines (one GBK text a line, no line end).
#pragma once

namespace lc {

class ILogWriter {
public:
    virtual ~ILogWriter() = default;
    virtual void WriteLine(const char* text) = 0;
};

// Writes each line as an entry of the utility library's daily log.
ILogWriter& DailyLogWriter();

}  // namespace lc
