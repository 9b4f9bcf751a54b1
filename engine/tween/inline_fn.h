// A move-only callable kept in place: callables up to kInlineFnCapacity bytes and pointer-aligned (a lambda
// capturing a few pointers) live inside the object, so storing one in a reused tween record allocates nothing. Bigger ones
// go to the heap once, when stored; calling never allocates.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace sk {

inline constexpr size_t kInlineFnCapacity = 32;

template <class Sig>
class InlineFn;

template <class R, class... A>
class InlineFn<R(A...)> {
 public:
  InlineFn() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFn> && std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
  InlineFn(F&& f) {  // NOLINT: implicit on purpose, lambdas convert
    Emplace(std::forward<F>(f));
  }
  InlineFn(InlineFn&& o) noexcept { TakeFrom(o); }
  InlineFn& operator=(InlineFn&& o) noexcept {
    if (this != &o) {
      Reset();
      TakeFrom(o);
    }
    return *this;
  }
  InlineFn(const InlineFn&) = delete;
  InlineFn& operator=(const InlineFn&) = delete;
  ~InlineFn() { Reset(); }

  explicit operator bool() const { return call_ != nullptr; }
  R operator()(A... a) const { return call_(const_cast<unsigned char*>(buf_), std::forward<A>(a)...); }

  void Reset() {
    if (manage_) manage_(Op::Destroy, buf_, nullptr);
    call_ = nullptr;
    manage_ = nullptr;
  }

 private:
  enum class Op { Destroy, Move };
  using Call = R (*)(unsigned char*, A...);
  using Manage = void (*)(Op, unsigned char* self, unsigned char* to);

  template <class F>
  void Emplace(F&& f) {
    using D = std::decay_t<F>;
    if constexpr (sizeof(D) <= kInlineFnCapacity && alignof(D) <= alignof(void*) &&
                  std::is_nothrow_move_constructible_v<D>) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      call_ = [](unsigned char* s, A... a) -> R { return (*std::launder(reinterpret_cast<D*>(s)))(std::forward<A>(a)...); };
      if constexpr (!std::is_trivially_copyable_v<D>) {
        manage_ = [](Op op, unsigned char* s, unsigned char* to) {
          D* self = std::launder(reinterpret_cast<D*>(s));
          if (op == Op::Move) ::new (static_cast<void*>(to)) D(std::move(*self));
          self->~D();
        };
      }
    } else {
      D* p = new D(std::forward<F>(f));
      ::new (static_cast<void*>(buf_)) D*(p);
      call_ = [](unsigned char* s, A... a) -> R { return (**reinterpret_cast<D**>(s))(std::forward<A>(a)...); };
      manage_ = [](Op op, unsigned char* s, unsigned char* to) {
        D* p = *reinterpret_cast<D**>(s);
        if (op == Op::Move) ::new (static_cast<void*>(to)) D*(p);
        else delete p;
      };
    }
  }

  void TakeFrom(InlineFn& o) noexcept {
    if (!o.call_) return;
    // After a move the source forgets its callable without destroying it again (for a heap callable the
    // pointer just changed hands).
    if (o.manage_) o.manage_(Op::Move, o.buf_, buf_);
    else std::memcpy(buf_, o.buf_, kInlineFnCapacity);
    manage_ = o.manage_;
    call_ = o.call_;
    o.call_ = nullptr;
    o.manage_ = nullptr;
  }

  // The call and the state it reads first, the rarely used manager last: a caller touches one run of bytes.
  Call call_ = nullptr;
  alignas(void*) unsigned char buf_[kInlineFnCapacity];
  Manage manage_ = nullptr;
};

}  // namespace sk
