/*
 * Times a whole run and its steps with one class-wide pair of clocks, printing aligned millisecond
 * lines to the console; each Stop or TotalStop measures from the latest matching start.
 */
#include "planetgen/Time.h"

#include "platform/system.h"
#include "platform/text.h"

namespace kestrel {

int TTime::TotalStartTime = 0;
int TTime::StepStartTime = 0;
int TTime::StepTime = 0;
int TTime::TotalTime = 0;
int TTime::Enabled = 1;

namespace {
int Now() { return static_cast<int>(time_millisecs()); }
// Unsigned subtraction survives the clock wrapping past the int range: a start of 2147483640 and a
// now of -2147483646 give 10.
int Since(int start) { return static_cast<int>(static_cast<std::uint32_t>(Now()) - static_cast<std::uint32_t>(start)); }
}  // namespace

std::string TTime::Format(const std::string& text, int width) {
    const int length = static_cast<int>(text.size());
    // Only the padding is returned and callers append the text: "42" with width 4 gives two
    // spaces, so TimingLine yields "  42ms: ".
    return length < width ? std::string(static_cast<std::size_t>(width - length), ' ') : std::string();
}

std::string TTime::TimingLine(int ms, const std::string& text) {
    const std::string number = string_from_int(ms);
    return Format(number, 4) + number + "ms: " + text;
}

int TTime::TotalStart(const std::string& text) {
    TotalStartTime = Now();
    if (Enabled != 0 && !text.empty()) console_print(Format("0", 4) + "0ms: " + text);
    return 0;
}

int TTime::TotalStop(const std::string& text) {
    TotalTime = Since(TotalStartTime);
    if (Enabled != 0 && !text.empty()) console_print(TimingLine(TotalTime, text));
    return 0;
}

int TTime::Start(const std::string& text) {
    StepStartTime = Now();
    if (Enabled != 0 && !text.empty()) console_print(text);
    return 0;
}

int TTime::Stop(const std::string& text) {
    StepTime = Since(StepStartTime);
    if (Enabled != 0 && !text.empty()) console_print(TimingLine(StepTime, text));
    return 0;
}

}  // namespace kestrel
