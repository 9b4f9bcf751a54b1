/*
 * Builds an OpenGL ES 3.0 context through EGL with no window or surface behind it, and gives it a
 * framebuffer to draw into. Open works through the display, the extension checks, the
 * configuration and the context to CreateFramebuffer, and stops at the first step that fails with
 * the reason in `error`. The display is shared by the whole process, while the context,
 * framebuffer and renderbuffers belong to one object and go with it. GL acts on whichever context
 * is current, so MakeCurrent must come first when another may have been current since.
 */
#include "engine/platform/offscreen_gl_context.h"

#include "engine/render/gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <fmt/format.h>

#include <atomic>
#include <cstring>

namespace sk {
namespace {

// Matches whole names in a space-separated list: searching "EGL_foo" in "EGL_foo_bar EGL_foo"
// passes over the first hit, which is followed by '_', and accepts the second. A null list, as
// from a failed query, has no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == ' ' || p[n] == '\0';
    if (startOk && endOk) return true;
  }
  return false;
}

// The display is opened once per process and kept: EGL displays are not reference counted, so terminating
// one context's display would pull it from under any other context still open.
EGLDisplay SurfacelessDisplay(std::string& error) {
  // The first attempt settles the outcome for the process: later calls get the same display, or
  // the same failure text, without asking EGL again.
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::string failure;
  static bool tried = false;
  if (tried) {
    error = failure;
    return display;
  }
  tried = true;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!clientExtensions) {
    failure = "no EGL client extensions (EGL 1.5 or EGL_EXT_client_extensions is needed)";
  } else if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless; install Mesa's libegl-mesa0)";
  } else {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = getPlatformDisplay
                       ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                       : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY) {
      failure = "EGL could not open the surfaceless display";
    } else if (!eglInitialize(d, &major, &minor)) {
      failure = fmt::format("EGL could not initialise the surfaceless display (error 0x{:x}; is Mesa's "
                            "libgl1-mesa-dri installed?)", eglGetError());
    } else {
      display = d;
    }
  }
  error = failure;
  return display;
}

std::atomic<int> openedCount{0};

}  // namespace

int OffscreenGlContext::OpenedCount() { return openedCount.load(); }

std::unique_ptr<OffscreenGlContext> OffscreenGlContext::Open(int width, int height, std::string& error) {
  error.clear();
  // Refused before the counter moves and before EGL is touched, so a bad size does not count as an
  // attempt.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    error = fmt::format("offscreen size {}x{} is out of range (1..16384 each way)", width, height);
    return nullptr;
  }
  ++openedCount;
  EGLDisplay display = SurfacelessDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    error = "EGL cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
    return nullptr;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = "EGL has no OpenGL ES API";
    return nullptr;
  }
  // The surface type is set to 0 because EGL otherwise asks for window support, which a
  // surfaceless display need not offer.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig can succeed with no match, so the count is tested too.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
    error = "EGL offers no configuration for OpenGL ES 3";
    return nullptr;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    error = fmt::format("EGL could not create an OpenGL ES 3.0 context (error 0x{:x})", eglGetError());
    return nullptr;
  }
  // From here the object owns the context, so the failing returns below release it through the
  // destructor.
  std::unique_ptr<OffscreenGlContext> result(new OffscreenGlContext());
  result->width_ = width;
  result->height_ = height;
  result->display_ = display;
  result->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = fmt::format("EGL could not make the offscreen context current (error 0x{:x})", eglGetError());
    return nullptr;
  }
  if (!result->CreateFramebuffer(error)) return nullptr;
  return result;
}

// Needs this object's context current. The names are stored as they are made, so after a failure
// the destructor can delete them; on success the framebuffer stays bound, ready for drawing.
bool OffscreenGlContext::CreateFramebuffer(std::string& error) {
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = fmt::format("the offscreen framebuffer of {}x{} is incomplete (status 0x{:x})", width_, height_, status);
    return false;
  }
  glViewport(0, 0, width_, height_);
  return true;
}

// The GL objects can be deleted only with their own context current. If that fails they are left
// to go with the context.
OffscreenGlContext::~OffscreenGlContext() {
  if (!context_) return;
  if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }
  // Released first, since EGL puts off destroying a context for as long as it is current.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

// Binds the framebuffer again as well, because without a surface the context has no usable default
// framebuffer to draw into.
bool OffscreenGlContext::MakeCurrent() {
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

// Leaves this context current and its framebuffer bound; the result is empty when the context
// cannot be made current.
std::vector<std::uint8_t> OffscreenGlContext::ReadPixelsRgba() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
  if (!MakeCurrent()) return {};
  // Rows must be packed without padding to fit the vector: under an alignment of 8, a row of 3
  // pixels would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's first row is the bottom one.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3 change
  // places, and row 2 stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = pixels.data() + y * row;
    std::uint8_t* b = pixels.data() + (height_ - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return pixels;
}

// Asks the current context, so this one should be current; a null answer becomes an empty string.
std::string OffscreenGlContext::RendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

}  // namespace sk
