/*
 * Keeps exceptions from leaving a program body: each becomes one line on the given stream and exit
 * status 1.
 */
#include "apps/ProgramMain.h"

#include <exception>
#include <new>

namespace kestrel {

int ProgramMain(int (*body)(), std::FILE* errors) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        std::fprintf(errors, "Out of memory\n");
    } catch (const std::exception& e) {  // KestrelError included: its text is the message
        std::fprintf(errors, "%s\n", e.what());
    } catch (...) {
        std::fprintf(errors, "Unknown error\n");
    }
    // Only the catch branches fall through to here.
    return 1;
}

}  // namespace kestrel
