/*
 * Swaps the engine's allocation bindings for functions that put each block just before an
 * inaccessible page, with pattern bytes in between. The static replacements reach the one living
 * watcher through a file-level pointer. Writes into the pattern are found when a block is released
 * or when Overruns() is called, while touching the page raises a fault whose handler describes the
 * block and hands the fault on. Released mappings are reused for later blocks of the same mapping
 * size, and the destructor unmaps them and restores bindings and handler.
 */
#include "tests/engine/GuardedAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/AVUtilStubs.h"

namespace vorlane::test {

namespace {

// Not zero, so stray zero bytes written past a block are noticed too.
constexpr uint8_t pattern = 0xA5;
// av_malloc's alignment: what the engine's callers may count on.
constexpr size_t blockAlign = 64;

// The one watcher the bindings lead to (they are plain function pointers).
TGuardedAllocations* active = nullptr;
// The fault handler is a plain function without access to the watcher's private list, so the list
// is published here.
std::vector<TGuardedAllocations::TBlock>* activeBlocks = nullptr;
struct sigaction previousAction {};

size_t pageSize()
{
    return size_t(::sysconf(_SC_PAGESIZE));
}

void say(const char* Text)
{
    // write() may be called from a signal handler, unlike the stdio functions, which may take
    // locks or allocate.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, Text, std::strlen(Text));
}

void sayNumber(size_t Value)
{
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are reversed below: 157 is gathered as 7, 5, 1. The do loop
    // makes zero print as "0".
    do {
        digits[n++] = char('0' + Value % 10);
        Value /= 10;
    } while (Value != 0 && n < 23);
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    say(text);
}

// A touch of a guard page: names the block before the crash, then lets the
// earlier handler (or the default one) have the fault.
void onFault(int Signal, siginfo_t* Info, void*)
{
    // Returning from the handler runs the faulting instruction again, which is why putting the
    // earlier action back is enough to pass the fault on.
    if (activeBlocks != nullptr)
        for (const auto& block : *activeBlocks) {
            const auto* at = static_cast<const uint8_t*>(Info->si_addr);
            if (at >= block.Guard && at < block.Guard + pageSize()) {
                say("\na read or write reached ");
                // Counted from 1: touching the byte right after the block is 1 past its end.
                sayNumber(size_t(at - (block.Start + block.Size)) + 1);
                say(" bytes past the end of a block of ");
                sayNumber(block.Size);
                say(" bytes\n");
            }
        }
    ::sigaction(Signal, &previousAction, nullptr);
}

}  // namespace

TGuardedAllocations::TGuardedAllocations(int PatternBytes) : FPattern(std::max(0, PatternBytes))
{
    EXPECT_EQ(active, nullptr) << "one watcher at a time";
    // The previous functions are kept for the destructor and for freeing blocks that were not
    // taken here.
    FMalloc = ff::av_malloc;
    FMallocz = ff::av_mallocz;
    FFree = ff::av_free;
    // Must be set before the bindings are replaced, since the replacements use it without a check.
    active = this;
    activeBlocks = &FBlocks;
    ff::av_malloc = &TGuardedAllocations::allocate;
    ff::av_mallocz = &TGuardedAllocations::allocateZeroed;
    ff::av_free = &TGuardedAllocations::release;
    struct sigaction action {};
    action.sa_sigaction = &onFault;
    // Without this flag the handler would not be given the fault address.
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &previousAction);
}

TGuardedAllocations::~TGuardedAllocations()
{
    ::sigaction(SIGSEGV, &previousAction, nullptr);
    EXPECT_TRUE(FBlocks.empty()) << FBlocks.size() << " blocks still held";
    for (const TBlock& block : FBlocks)
        ::munmap(block.Mapping, block.MappingSize);
    for (const TKept& kept : FKept)
        ::munmap(kept.Mapping, kept.Size);
    ff::av_malloc = FMalloc;
    ff::av_mallocz = FMallocz;
    ff::av_free = FFree;
    activeBlocks = nullptr;
    active = nullptr;
}

void* TGuardedAllocations::allocate(size_t Size)
{
    return active->take(Size);
}

void* TGuardedAllocations::allocateZeroed(size_t Size)
{
    return active->take(Size);  // every block starts zeroed
}

void TGuardedAllocations::release(void* Block)
{
    // Blocks taken before the watcher existed are not in its list and must go back to the
    // allocator they came from.
    if (Block != nullptr && !active->give(Block))
        active->FFree(Block);
}

// Mappings are kept for the next block of their size: unmapping in a
// process with threads costs every core a flush of its address cache.
void* TGuardedAllocations::take(size_t Size)
{
    const size_t page = pageSize();
    // Rounded up to whole pages, with blockAlign added so that aligning the start downwards cannot
    // leave the mapping. With 4096-byte pages, a size of 100 and 16 pattern bytes, room is 4096,
    // the block starts at 3968 and ends at 4068, and 28 pattern bytes follow.
    const size_t room = (Size + size_t(FPattern) + blockAlign + page - 1) / page * page;
    void* mapping = nullptr;
    if (const auto kept = std::find_if(FKept.begin(), FKept.end(), [&](const TKept& k) { return k.Size == room + page; });
        kept != FKept.end()) {
        // A kept mapping still has its protected last page; only a new one needs mprotect.
        mapping = kept->Mapping;
        FKept.erase(kept);
    } else {
        mapping = ::mmap(nullptr, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return nullptr;
        ::mprotect(static_cast<uint8_t*>(mapping) + room, page, PROT_NONE);
    }
    auto* guard = static_cast<uint8_t*>(mapping) + room;
    auto* start = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(guard) - size_t(FPattern) - Size) & ~uintptr_t(blockAlign - 1));
    // A reused mapping holds the earlier block's bytes, so both the contents and the pattern are
    // written afresh.
    std::memset(start, 0, Size);
    std::memset(start + Size, pattern, size_t(guard - (start + Size)));
    FBlocks.push_back({start, Size, mapping, room + page, guard});
    return start;
}

bool TGuardedAllocations::give(void* Block)
{
    const auto it = std::find_if(FBlocks.begin(), FBlocks.end(), [&](const TBlock& b) { return b.Start == Block; });
    if (it == FBlocks.end())
        return false;
    // Checked now, because the next block in this mapping overwrites the evidence.
    if (std::string said = overrun(*it); !said.empty())
        FFreedOverruns.push_back(std::move(said));
    FKept.push_back({it->Mapping, it->MappingSize});
    FBlocks.erase(it);
    return true;
}

// What was written past the block since it was last reported.
std::string TGuardedAllocations::overrun(TBlock& Block)
{
    const uint8_t* end = Block.Start + Block.Size;
    size_t last = 0;
    // Finds the farthest changed byte, not how many changed: a single write to the third byte past
    // the end gives 3.
    for (const uint8_t* p = end; p < Block.Guard; ++p)
        if (*p != pattern)
            last = size_t(p - end) + 1;
    // Only damage reaching farther than the last report counts as new, so repeated calls do not
    // report the same overrun again.
    if (last <= Block.Reported)
        return std::string();
    Block.Reported = last;
    return std::to_string(last) + " bytes past a block of " + std::to_string(Block.Size) + " bytes";
}

std::vector<std::string> TGuardedAllocations::Overruns()
{
    std::vector<std::string> said = std::move(FFreedOverruns);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    FFreedOverruns.clear();
    for (TBlock& block : FBlocks)
        if (std::string one = overrun(block); !one.empty())
            said.push_back(std::move(one));
    return said;
}

}  // namespace vorlane::test
