#pragma once
// KORVELIN_UNDER_ASAN is defined when the tests are built with
// AddressSanitizer, whose own mappings count against address-space and data
// limits: tests that set such limits skip themselves there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVELIN_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVELIN_UNDER_ASAN 1
#endif
