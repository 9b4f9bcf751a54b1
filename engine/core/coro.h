// The one place that names the coroutine header: some toolchains (the browser one among them) still ship it
// only under experimental/, so engine code says sk::coro::coroutine_handle and never includes it directly.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace sk::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace sk::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace sk::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sk::coro
#else
#error "this toolchain has no coroutine support"
#endif
