// A page has no drawing surface other than its canvas, which the page's own loop draws into: an offscreen
// context is never had in a browser, and the run that asked (headless screenshots) says so and goes on.
#include "engine/platform/offscreen_gl_context.h"

namespace sk {
namespace {
int& Opened() {
  static int n = 0;
  return n;
}
}  // namespace

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::Open(int, int, std::string& error) {
  ++Opened();
  error = "a browser page draws only into its canvas; there is no offscreen context";
  return nullptr;
}
OffscreenGlContext::~OffscreenGlContext() = default;
bool OffscreenGlContext::MakeCurrent() { return false; }
std::vector<std::uint8_t> OffscreenGlContext::ReadPixelsRgba() { return {}; }
std::string OffscreenGlContext::RendererName() const { return {}; }
int OffscreenGlContext::OpenedCount() { return Opened(); }
bool OffscreenGlContext::CreateFramebuffer(std::string&) { return false; }

}  // namespace sk
