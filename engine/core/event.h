// Multicast callbacks. Subscribers are kept in subscription order; an invocation runs over the subscribers
// there were when it started, so a handler may subscribe, unsubscribe or raise the same event again (a nested
// raise runs to its end before the outer one goes on; one unsubscribed during a raise is still called in it,
// one subscribed during it is not). A handler bound to an engine object is skipped once that object is
// removed, so a forgotten unsubscribe never calls into freed memory.
// Subscribing and unsubscribing cost the same however many subscribers there are (amortised): removed
// handlers stay in place, marked, until a raise-free moment when they outnumber the others.
#pragma once

#include "engine/core/object.h"
#include "engine/core/position_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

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
// An (owner, member function) subscription's identity.
struct MemberId {
  const void* owner = nullptr;
  MemberKey key{};
  bool operator==(const MemberId&) const = default;
};
struct MemberIdHash {
  size_t operator()(const MemberId& m) const noexcept;
};
struct TokenHash {
  size_t operator()(uint64_t token) const noexcept {
    uint64_t h = token * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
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
    h.fn = std::move(fn);
    return Add(std::move(h));
  }

  template <class O>
  EventToken Subscribe(O* owner, void (O::*method)(Args...)) {
    Handler h;
    h.owner = owner;
    h.key = KeyOf(method);
    if constexpr (std::is_base_of_v<Object, O>) {
      h.ownerHandle = static_cast<const Object*>(owner)->Handle();
      h.ownerIsObject = true;
    }
    h.call = &CallMember<O>;
    return Add(std::move(h));
  }

  // Removes the most recent matching subscription; false when there was none.
  template <class O>
  bool Unsubscribe(O* owner, void (O::*method)(Args...)) {
    if (!state_) return false;
    State& s = *state_;
    const detail::MemberId id{owner, KeyOf(method)};
    uint32_t* newest = s.byMember.Find(id);
    if (!newest) return false;
    // The chain runs from the newest subscription back; handlers already removed (by token) or whose owner
    // is gone are passed over for good.
    uint32_t at = *newest;
    bool removed = false;
    while (at != kNone) {
      Handler& h = s.handlers[at];
      at = h.prevSame;
      if (h.removedAt) continue;
      const bool live = Live(h);
      MarkRemoved(s, h);
      if (live) {
        removed = true;
        break;
      }
    }
    if (at == kNone) s.byMember.Erase(id);
    else *newest = at;
    if (removed) CompactIfSparse(s);
    return removed;
  }
  bool Unsubscribe(EventToken token) {
    if (!state_) return false;
    State& s = *state_;
    const uint32_t* at = s.byToken.Find(token.id);
    if (!at) return false;
    Handler& h = s.handlers[*at];
    const bool live = Live(h);
    MarkRemoved(s, h);  // a handler of a removed owner counts as gone already
    CompactIfSparse(s);
    return live;
  }
  // Drops every subscription of the owner, whatever the method. Walks every subscriber.
  void UnsubscribeAll(const void* owner) {
    if (!state_) return;
    State& s = *state_;
    for (Handler& h : s.handlers)
      if (!h.removedAt && h.owner == owner) MarkRemoved(s, h);
    CompactIfSparse(s);
  }
  void Clear() { state_.reset(); }

  bool HasListeners() const {
    if (!state_) return false;
    for (const Handler& h : state_->handlers)
      if (!h.removedAt && Live(h)) return true;
    return false;
  }
  size_t ListenerCount() const {
    if (!state_) return 0;
    size_t n = 0;
    for (const Handler& h : state_->handlers) n += !h.removedAt && Live(h);
    return n;
  }

  template <class... A>
  void Invoke(A&&... args) const {
    if (!state_ || state_->handlers.empty()) return;
    // Held for the raise: a handler may clear the event or end its owner.
    std::shared_ptr<State> held = state_;
    State& s = *held;
    const size_t count = s.handlers.size();
    const uint64_t since = s.removals;
    ++s.raising;
    struct EndOfRaise {
      State& s;
      ~EndOfRaise() {
        if (--s.raising == 0) CompactIfSparse(s);
      }
    } end{s};
    // Appending keeps the handlers where they are (a deque), and nothing is dropped while a raise runs.
    for (size_t i = 0; i < count; ++i) {
      const Handler& h = s.handlers[i];
      if (h.removedAt && h.removedAt <= since) continue;
      if (!Live(h)) continue;
      if (h.call) h.call(h, args...);
      else h.fn(args...);
    }
  }
  template <class... A>
  void operator()(A&&... args) const { Invoke(std::forward<A>(args)...); }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Handler {
    uint64_t token = 0;
    uint64_t removedAt = 0;  // the removal's stamp; 0 while subscribed
    const void* owner = nullptr;
    detail::MemberKey key{};
    ObjectHandle ownerHandle{};
    bool ownerIsObject = false;
    uint32_t prevSame = kNone;  // the previous subscription of the same owner and member
    void (*call)(const Handler&, Args...) = nullptr;  // an owner's member function
    Callback fn;                                      // otherwise
  };
  struct State {
    std::deque<Handler> handlers;  // subscription order, removed ones included until a compaction
    detail::PositionTable<uint64_t, detail::TokenHash> byToken;  // subscribed handlers by token
    detail::PositionTable<detail::MemberId, detail::MemberIdHash> byMember;  // the newest of each
    uint64_t removals = 0;  // stamps removals, so a raise tells those before it from those during it
    size_t removed = 0;     // marked handlers still held
    size_t sweepAt = 16;    // size at which a subscription looks for handlers of removed owners
    int raising = 0;
  };

  static bool Live(const Handler& h) { return !h.ownerIsObject || HandleTable::Resolve(h.ownerHandle); }

  template <class M>
  static detail::MemberKey KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(detail::MemberKey), "member pointer larger than expected");
    detail::MemberKey k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }

  template <class O>
  static void CallMember(const Handler& h, Args... a) {
    void (O::*method)(Args...);
    std::memcpy(&method, h.key.data(), sizeof method);
    (static_cast<O*>(const_cast<void*>(h.owner))->*method)(a...);
  }

  EventToken Add(Handler h) {
    if (!state_) state_ = std::make_shared<State>();
    State& s = *state_;
    if (s.handlers.size() >= s.sweepAt && s.raising == 0) {
      // Handlers of removed owners are found only by looking; a look per doubling keeps it amortised.
      for (Handler& old : s.handlers)
        if (!old.removedAt && !Live(old)) MarkRemoved(s, old);
      CompactIfSparse(s);
      s.sweepAt = std::max<size_t>(16, 2 * s.handlers.size());
    }
    h.token = detail::NextEventToken();
    const auto at = static_cast<uint32_t>(s.handlers.size());
    if (h.call) {
      auto [newest, fresh] = s.byMember.TryEmplace(detail::MemberId{h.owner, h.key}, at);
      if (!fresh) {
        h.prevSame = *newest;
        *newest = at;
      }
    }
    s.byToken.TryEmplace(h.token, at);
    s.handlers.push_back(std::move(h));
    return {s.handlers.back().token};
  }

  static void MarkRemoved(State& s, Handler& h) {
    h.removedAt = ++s.removals;
    ++s.removed;
    s.byToken.Erase(h.token);
  }

  // Drops the removed handlers once they are at least half of all, when no raise is running.
  static void CompactIfSparse(State& s) {
    if (s.raising != 0 || s.removed == 0 || 2 * s.removed < s.handlers.size()) return;
    std::deque<Handler> kept;
    const size_t survivors = s.handlers.size() - s.removed;
    s.byToken.Reset(survivors);
    s.byMember.Reset(survivors);
    for (Handler& h : s.handlers) {
      if (h.removedAt) continue;
      const auto at = static_cast<uint32_t>(kept.size());
      h.prevSame = kNone;
      if (h.call) {
        auto [newest, fresh] = s.byMember.TryEmplace(detail::MemberId{h.owner, h.key}, at);
        if (!fresh) {
          h.prevSame = *newest;
          *newest = at;
        }
      }
      s.byToken.TryEmplace(h.token, at);
      kept.push_back(std::move(h));
    }
    s.handlers = std::move(kept);
    s.removed = 0;
  }

  std::shared_ptr<State> state_;
};

}  // namespace sk
