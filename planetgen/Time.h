#pragma once
// Stopwatch with class-wide state that prints the console timing lines.

#include <cstdint>
#include <string>

namespace kestrel {

// TTime: one step interval and one total interval, shared by every instance. A line is
// printed only while Enabled is non-zero and the text is not empty: the elapsed milliseconds
// right-aligned in four characters, "ms: ", the text, CR LF (console_print, flushed).
// Intervals are 32-bit wrapping differences of the millisecond clock.
class TTime {
public:
    static int TotalStartTime;  // clock at the last TotalStart
    static int StepStartTime;   // clock at the last Start
    static int StepTime;        // milliseconds measured by the last Stop
    static int TotalTime;       // milliseconds measured by the last TotalStop
    static int Enabled;         // 1; lines print only while non-zero

    virtual ~TTime() = default;

    // Starts the total clock; a non-empty text prints "   0ms: " + text. Returns 0.
    int TotalStart(const std::string& text);
    // Measures TotalTime; a non-empty text prints its timing line. Returns 0.
    int TotalStop(const std::string& text);
    // Starts the step clock; a non-empty text is printed alone. Returns 0.
    int Start(const std::string& text);
    // Measures StepTime; a non-empty text prints its timing line. Returns 0.
    int Stop(const std::string& text);
    // width - length(text) spaces when text is shorter than width, else "" (never the text).
    static std::string Format(const std::string& text, int width);
    // The line printed for n milliseconds and text.
    static std::string TimingLine(int ms, const std::string& text);
};

}  // namespace kestrel
