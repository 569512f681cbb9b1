// Sanitizers.h - what a sanitizer's build changes in the program's own ways.
#pragma once

// Whether the address sanitizer instruments this build: its allocator stands
// in for the C library's, and its leak check runs after the program has let
// go of what it loaded.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif
#else
inline constexpr bool AddressSanitized = false;
#endif

// Whether the thread sanitizer instruments this build: it ends the program
// when a library it was told to leave unchecked is unloaded.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool ThreadSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool ThreadSanitized = true;
#else
inline constexpr bool ThreadSanitized = false;
#endif
#else
inline constexpr bool ThreadSanitized = false;
#endif
