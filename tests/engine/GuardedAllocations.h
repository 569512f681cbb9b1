// GuardedAllocations.h - the engine's library allocations watched for
// accesses past their ends: while one lives, every block the engine takes
// through its av_malloc and av_mallocz bindings is followed by a run of
// pattern bytes and then a page no one may touch. A write into the pattern
// shows as changed bytes; a read or write reaching the page stops the
// program with a word on the block it went past.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::test {

class TGuardedAllocations {
public:
    // PatternBytes of pattern (at least; more when the block's size leaves
    // a gap before the page at its 64-byte alignment) between each block and
    // its page: 0 puts the page as near as the alignment allows, for readers.
    explicit TGuardedAllocations(int PatternBytes);
    // Puts the library's allocator back. Blocks still held are a test's
    // fault: declare this before whatever takes blocks through it.
    ~TGuardedAllocations();
    TGuardedAllocations(const TGuardedAllocations&) = delete;
    TGuardedAllocations& operator=(const TGuardedAllocations&) = delete;

    // How far past its end each block was written since the last call
    // (held blocks and those freed meanwhile), as "N bytes past a block of
    // M bytes"; empty when none was.
    std::vector<std::string> Overruns();
    // The blocks held now.
    int Held() const { return int(FBlocks.size()); }

    struct TBlock {
        uint8_t* Start = nullptr;
        size_t Size = 0;
        void* Mapping = nullptr;
        size_t MappingSize = 0;
        const uint8_t* Guard = nullptr;
        size_t Reported = 0;  // the overrun already reported
    };

private:
    static void* allocate(size_t Size);
    static void* allocateZeroed(size_t Size);
    static void release(void* Block);
    void* take(size_t Size);
    bool give(void* Block);
    static std::string overrun(TBlock& Block);

    int FPattern;
    struct TKept {
        void* Mapping;
        size_t Size;
    };
    std::vector<TBlock> FBlocks;
    std::vector<TKept> FKept;
    std::vector<std::string> FFreedOverruns;
    void* (*FMalloc)(size_t) = nullptr;
    void* (*FMallocz)(size_t) = nullptr;
    void (*FFree)(void*) = nullptr;
};

}  // namespace vorlane::test
