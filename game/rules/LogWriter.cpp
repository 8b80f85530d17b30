/*
 * Passes the rules' log lines to the utility library through one shared writer, built on first
 * use.
 */
#include "game/rules/LogWriter.h"

#include "utility/base/Log.h"

namespace lc {

namespace {

class CDailyLogWriter : public ILogWriter {
public:
    void WriteLine(const char* text) override { WriteLogText(text); }
};

}  // namespace

ILogWriter& DailyLogWriter() {
    static CDailyLogWriter writer;
    return writer;
}

}  // namespace lc
