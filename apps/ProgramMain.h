#pragma once
// The outermost frame of a program: nothing thrown leaves main.

#include <cstdio>

namespace kestrel {

// Runs body and returns its exit status. An exception that leaves it becomes one line on
// `errors` and exit status 1: the message of a runtime error (KestrelError) or of any other
// standard exception, "Out of memory" for a failed allocation, "Unknown error" otherwise.
int ProgramMain(int (*body)(), std::FILE* errors = stderr);

}  // namespace kestrel
