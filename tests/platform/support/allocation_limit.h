#pragma once
// Test helper of the low-memory test program only, which replaces the global operator new
// and delete (allocation_limit.cpp): a test can make large allocations fail as on a machine
// short of memory, or one allocation of its choice, and see what the code under test asked for.

#include <cstddef>
#include <cstdint>

// While one exists, every operator new of more than `max_bytes` fails: the throwing forms
// throw std::bad_alloc, the nothrow forms give null. It also records, from its making on,
// the largest single allocation asked for (failed ones included) and the peak of the bytes
// held above those held when it was made. Not nested.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t max_bytes = SIZE_MAX);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    std::size_t LargestAsked() const;
    std::size_t PeakHeld() const;
    // Peak of the bytes malloc holds above those it held when this was made, blocks of C code
    // (the GL driver's) included: under AddressSanitizer counted at every malloc and free;
    // otherwise sampled at every 256th operator new while this exists, so it can miss the
    // blocks around the peak.
    std::size_t PeakMallocHeld() const;
    // Bytes malloc holds now above those it held when this was made (0 when fewer).
    std::size_t MallocHeld() const;
    // Allocations refused so far.
    std::size_t Refused() const;
};

// While one exists, the nth operator new of this thread from its making on (1: the first)
// fails as under AllocationLimit; every other one is served, or with Later::refused every one
// after it fails too, as when memory stays short (other threads are not counted). A test
// makes one per step it wants to fail, for n = 1, 2, ... until Failed() stays false.
// Not nested.
class AllocationFailure {
public:
    enum class Later { served, refused };
    explicit AllocationFailure(std::size_t nth, Later later = Later::served);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // True once the nth allocation was asked for (and refused).
    bool Failed() const;
};
