#include "engine/services/social_client.h"

#include "engine/core/log.h"

#include <exception>

namespace sk {

SocialClient& SocialClient::Instance() {
  static SocialClient client;
  return client;
}

uint64_t SocialClient::Now() const {
  if (Engine* e = hook_.Attached()) return e->GetTime().frameCount;
  return updates_;
}

void SocialClient::Initialize(std::function<void()> onComplete) {
  ++attempts_;
  bool succeeds = failRemaining_ == 0;
  if (!succeeds) --failRemaining_;
  pending_.push_back({Now(), succeeds, std::move(onComplete)});
}

void SocialClient::AttachTo(Engine& engine) {
  hook_.Add(engine, FrameStage::FrameEnd, [this] { Update(); });
}

void SocialClient::Update() {
  if (!hook_.Attached()) ++updates_;
  const uint64_t now = Now();
  // Taken out first: a callback that asks again adds to the list, to be delivered in a later frame.
  std::vector<Pending> due;
  std::erase_if(pending_, [&](Pending& p) {
    if (p.askedAt >= now) return false;
    due.push_back(std::move(p));
    return true;
  });
  for (Pending& p : due) {
    if (p.succeeds) initialized_ = true;
    if (!p.onComplete) continue;
    try {
      p.onComplete();
    } catch (const std::exception& e) {
      Log::Error("the social client's initialisation callback threw: {}", e.what());
    } catch (...) {
      Log::Error("the social client's initialisation callback threw an unknown exception");
    }
  }
}

bool SocialClient::ActivateApp() {
  if (!initialized_) {
    Log::Error("social app activation before the social client was initialised; not recorded");
    return false;
  }
  return log_.Open() && log_.Append({{"event", "social"}, {"id", "activate_app"}});
}

}  // namespace sk
