// The global allocation functions of the low-memory test program: malloc and free underneath,
// with the bookkeeping and the limit of AllocationLimit. Every form is replaced, so that no
// block passes between this allocator and another one.

#include "platform/support/allocation_limit.h"

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator hands out, the size of a block, and
// hooks on every malloc and free (g++ ships no header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_limit{SIZE_MAX};
std::atomic<std::size_t> g_largest{0};
std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_base{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_refused{0};
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_calls{0};
std::atomic<std::size_t> g_malloc_base{0};
std::atomic<std::size_t> g_malloc_peak{0};
// AllocationFailure: the allocation of this thread to refuse (0: none), whether every later
// one is refused too, and those counted.
thread_local std::size_t t_fail_at = 0;
thread_local bool t_fail_later = false;
thread_local std::size_t t_counted = 0;

// Bytes malloc holds now: the sanitizer's allocator stands in for malloc when there is one.
std::size_t MallocHeld() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void RaisePeak(std::size_t held) {
    std::size_t peak = g_malloc_peak.load(std::memory_order_relaxed);
    while (held > peak && !g_malloc_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
}

void SampleMalloc() { RaisePeak(MallocHeld()); }

#if defined(__SANITIZE_ADDRESS__)
// Every malloc and free while watching, the GL driver's included: bytes taken less bytes given
// back since the watch began, which keeps malloc's peak exact.
std::atomic<std::int64_t> g_hooked{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    const std::int64_t held = g_hooked.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed) +
                              static_cast<std::int64_t>(size);
    if (held > 0) RaisePeak(g_malloc_base.load(std::memory_order_relaxed) + static_cast<std::size_t>(held));
}

void OnFree(const volatile void* p) {
    if (!p || !g_watching.load(std::memory_order_relaxed)) return;
    g_hooked.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

void HookMalloc() {
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)hooked;
}
#else
void HookMalloc() {}
#endif

void* Take(std::size_t size, std::size_t align) {
    if (g_watching.load(std::memory_order_relaxed) && g_calls.fetch_add(1, std::memory_order_relaxed) % 256 == 0)
        SampleMalloc();
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    while (size > largest && !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
    // Refused by an AllocationFailure.
    const bool chosen = t_fail_at != 0 && (++t_counted == t_fail_at || (t_fail_later && t_counted > t_fail_at));
    if (size > g_limit.load(std::memory_order_relaxed) || chosen) {
        g_refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* p = nullptr;
    if (align <= alignof(std::max_align_t)) {
        p = std::malloc(size ? size : 1);
    } else if (posix_memalign(&p, align, size ? size : 1) != 0) {
        p = nullptr;
    }
    if (!p) return nullptr;
    const std::size_t bytes = malloc_usable_size(p);
    const std::size_t held = g_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
    return p;
}

void Give(void* p) {
    if (!p) return;
    g_held.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

void* TakeOrThrow(std::size_t size, std::size_t align) {
    void* p = Take(size, align);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t max_bytes) {
    g_largest = 0;
    g_refused = 0;
    g_base = g_held.load();
    g_peak = g_base.load();
    HookMalloc();
    g_malloc_base = ::MallocHeld();  // malloc's count, not the member (held since the last watch)
    g_malloc_peak = g_malloc_base.load();
#if defined(__SANITIZE_ADDRESS__)
    g_hooked = 0;
#endif
    g_watching = true;
    g_limit = max_bytes;
}

AllocationLimit::~AllocationLimit() {
    g_limit = SIZE_MAX;
    g_watching = false;
}

std::size_t AllocationLimit::LargestAsked() const { return g_largest; }
std::size_t AllocationLimit::PeakHeld() const { return g_peak - g_base; }
std::size_t AllocationLimit::Refused() const { return g_refused; }
std::size_t AllocationLimit::PeakMallocHeld() const {
    SampleMalloc();  // the blocks made since the last sample
    return g_malloc_peak - g_malloc_base;
}

std::size_t AllocationLimit::MallocHeld() const {
    const std::size_t held = ::MallocHeld();
    return held > g_malloc_base ? held - g_malloc_base : 0;
}

AllocationFailure::AllocationFailure(std::size_t nth, Later later) {
    t_counted = 0;
    t_fail_later = later == Later::refused;
    t_fail_at = nth;
}

AllocationFailure::~AllocationFailure() {
    t_fail_at = 0;
    t_fail_later = false;
}

bool AllocationFailure::Failed() const { return t_fail_at != 0 && t_counted >= t_fail_at; }

void* operator new(std::size_t n) { return TakeOrThrow(n, 0); }
void* operator new[](std::size_t n) { return TakeOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Take(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return TakeOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return TakeOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Take(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Take(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Give(p); }
