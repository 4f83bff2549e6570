#pragma once
// <coroutine>. Emscripten 3.1.6's libc++ (14) has only the Coroutines TS
// header; its names are made the standard's here, so the engine's code is
// the same on both toolchains.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::coroutine_traits;
using experimental::noop_coroutine;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif
