#pragma once
// <bit>, with std::bit_cast where the standard library lacks it (Emscripten
// 3.1.6's libc++ 14): the compiler's own builtin, which is what the
// standard's is.
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
