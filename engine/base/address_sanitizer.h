#pragma once
// Whether this build watches the heap with the address sanitizer. Our own pools and mappings step
// aside in such a build, so that every block is one the sanitizer can check.

namespace ke {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace ke
