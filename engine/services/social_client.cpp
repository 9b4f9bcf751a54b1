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
  // Nobody may have attached the client: the running engine then delivers, so a completion is never stranded.
  if (!hook_.Attached())
    if (Engine* e = Engine::CurrentOrNull()) AttachTo(*e);
  ++attempts_;
  bool succeeds = failRemaining_ == 0;
  if (!succeeds) --failRemaining_;
  pending_.push_back({Now(), succeeds, std::move(onComplete)});
}

void SocialClient::AttachTo(Engine& engine) {
  hook_.Add(engine, FrameStage::FrameEnd, [this] { Update(); });
  // Frames counted on another clock mean nothing on this one: what was asked before is due at its next frame.
  for (Pending& p : pending_) p.askedAt = 0;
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
