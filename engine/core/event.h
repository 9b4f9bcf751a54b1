// Multicast callbacks. Subscribers are kept in subscription order; an invocation runs over a snapshot taken
// when it starts, so a handler may subscribe, unsubscribe or raise the same event again (a nested raise runs
// to its end before the outer one goes on). A handler bound to an engine object is skipped once that object
// is removed, so a forgotten unsubscribe never calls into freed memory.
#pragma once

#include "engine/core/object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace sk {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const EventToken&) const = default;
};

namespace detail {
uint64_t NextEventToken();
struct AnyClass {};
using MemberKey = std::array<unsigned char, sizeof(void (AnyClass::*)())>;
}  // namespace detail

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() = default;
  // Copying an event copies nobody's subscription: a copied component starts with no listeners.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  EventToken Subscribe(Callback fn) {
    Handler h;
    h.token = detail::NextEventToken();
    h.fn = std::move(fn);
    Mutable().push_back(std::move(h));
    return {Mutable().back().token};
  }

  template <class O>
  EventToken Subscribe(O* owner, void (O::*method)(Args...)) {
    Handler h;
    h.token = detail::NextEventToken();
    h.owner = owner;
    h.key = KeyOf(method);
    if constexpr (std::is_base_of_v<Object, O>) {
      h.ownerHandle = static_cast<const Object*>(owner)->Handle();
      h.ownerIsObject = true;
    }
    h.fn = [owner, method](Args... a) { (owner->*method)(a...); };
    Mutable().push_back(std::move(h));
    return {Mutable().back().token};
  }

  // Removes the most recent matching subscription; false when there was none.
  template <class O>
  bool Unsubscribe(O* owner, void (O::*method)(Args...)) {
    auto key = KeyOf(method);
    return RemoveLast([&](const Handler& h) { return h.owner == owner && h.key == key; });
  }
  bool Unsubscribe(EventToken token) {
    return RemoveLast([&](const Handler& h) { return h.token == token.id; });
  }
  // Drops every subscription of the owner, whatever the method.
  void UnsubscribeAll(const void* owner) {
    if (!list_) return;
    auto& v = Mutable();
    std::erase_if(v, [&](const Handler& h) { return h.owner == owner; });
  }
  void Clear() { list_.reset(); }

  bool HasListeners() const { return ListenerCount() > 0; }
  size_t ListenerCount() const {
    if (!list_) return 0;
    size_t n = 0;
    for (const Handler& h : *list_) n += Live(h);
    return n;
  }

  template <class... A>
  void Invoke(A&&... args) const {
    if (!list_ || list_->empty()) return;
    std::shared_ptr<const std::vector<Handler>> snapshot = list_;
    for (const Handler& h : *snapshot)
      if (Live(h)) h.fn(args...);
  }
  template <class... A>
  void operator()(A&&... args) const { Invoke(std::forward<A>(args)...); }

 private:
  struct Handler {
    uint64_t token = 0;
    const void* owner = nullptr;
    detail::MemberKey key{};
    ObjectHandle ownerHandle{};
    bool ownerIsObject = false;
    Callback fn;
  };

  static bool Live(const Handler& h) { return !h.ownerIsObject || HandleTable::Resolve(h.ownerHandle); }

  template <class M>
  static detail::MemberKey KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(detail::MemberKey), "member pointer larger than expected");
    detail::MemberKey k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }

  // Copy on write: a running invocation keeps the list it started with.
  std::vector<Handler>& Mutable() {
    if (!list_) {
      list_ = std::make_shared<std::vector<Handler>>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<std::vector<Handler>>(*list_);
    }
    // Dead object-bound handlers are dropped whenever the list changes anyway.
    std::erase_if(*list_, [](const Handler& h) { return !Live(h); });
    return *list_;
  }

  template <class Pred>
  bool RemoveLast(Pred pred) {
    if (!list_) return false;
    auto& v = Mutable();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      if (pred(*it)) {
        v.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<std::vector<Handler>> list_;
};

}  // namespace sk
