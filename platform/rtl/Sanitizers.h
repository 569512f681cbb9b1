// Sanitizers.h - what a sanitizer's build changes in the program's own ways.
#pragma once

// A compiler feature named as one compiler names it; 0 for another, which
// names its sanitizers by the macros below instead.
#if defined(__has_feature)
#define VORLANE_HAS_FEATURE(Name) __has_feature(Name)
#else
#define VORLANE_HAS_FEATURE(Name) 0
#endif

// Whether the address sanitizer instruments this build: its allocator stands
// in for the C library's, and its leak check runs after the program has let
// go of what it loaded.
#if defined(__SANITIZE_ADDRESS__) || VORLANE_HAS_FEATURE(address_sanitizer)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif

// Whether the thread sanitizer instruments this build: it ends the program
// when a library it was told to leave unchecked is unloaded.
#if defined(__SANITIZE_THREAD__) || VORLANE_HAS_FEATURE(thread_sanitizer)
inline constexpr bool ThreadSanitized = true;
#else
inline constexpr bool ThreadSanitized = false;
#endif
