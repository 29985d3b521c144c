// Read streams: a file made of part of the input, then a script of seeks and typed reads
// from the rest. Failures must come as KestrelError; positions must stay where they were.

#include <fuzzer/FuzzedDataProvider.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/system.h"
#include "ScratchFile.h"

using namespace kestrel;

namespace {

// Offsets that matter most: inside the file, just past it, and near the top of the range.
std::int64_t PickOffset(FuzzedDataProvider& in, std::int64_t size) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeIntegralInRange<std::int64_t>(0, size + 16);
        case 1: return INT64_MAX - in.ConsumeIntegralInRange<std::int64_t>(0, 70000);
        case 2: return in.ConsumeIntegral<std::int64_t>();
        default: return size - in.ConsumeIntegralInRange<std::int64_t>(0, 8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::vector<std::uint8_t> file = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 1 << 17));
    std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f) std::abort();
    if (!file.empty() && std::fwrite(file.data(), 1, file.size(), f) != file.size()) std::abort();
    std::fclose(f);

    StreamPtr s = stream_open_read(in.ConsumeBool() ? "littleendian::" + ScratchPath() : ScratchPath());
    if (!s || s->Size() != static_cast<std::int64_t>(file.size())) std::abort();
    volatile std::uint64_t sink = 0;  // unsigned: the sum may wrap
    while (in.remaining_bytes() > 0) {
        const std::int64_t before = s->Pos();
        const int op = in.ConsumeIntegralInRange(0, 9);
        try {
            switch (op) {
                case 0: {
                    const std::int64_t to = PickOffset(in, s->Size());
                    if (s->Seek(to) != to) std::abort();
                    break;
                }
                case 1: sink = sink + s->ReadByte(); break;
                case 2: sink = sink + s->ReadShort(); break;
                case 3: sink = sink + static_cast<std::uint64_t>(s->ReadInt()); break;
                case 4: sink = sink + static_cast<std::uint64_t>(s->ReadLong()); break;
                case 5: sink = sink + (s->ReadFloat() > 0); break;
                case 6: sink = sink + (s->ReadDouble() > 0); break;
                case 7: sink = sink + static_cast<std::uint64_t>(s->ReadString(in.ConsumeIntegralInRange(-4, 1 << 17)).size()); break;
                case 8: sink = sink + s->ReadLine().size(); break;
                default: sink = sink + s->Eof() + static_cast<std::uint64_t>(s->Pos()); break;
            }
            // A read that succeeds and moves ends inside the file.
            if (op >= 1 && op <= 8 && s->Pos() != before && s->Pos() > s->Size()) std::abort();
        } catch (const KestrelError&) {
            if (s->Pos() != before) std::abort();  // a failed read or seek moves nothing
        }
    }
    return 0;
}
