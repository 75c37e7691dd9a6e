// The SDL2 window behind host::Window. Every SDL call runs with the
// floating-point traps masked: SDL and the drivers below it compute their
// scaling and timing in floating point, and none of that is the program's.
#include "window.h"

#include "fpe.h"

#if VGA_HAVE_SDL

#include <SDL.h>
#include <stdlib.h>
#include <string.h>

namespace host {
namespace {

// Window size at start: 960 x 720, that is 4:3 and three times 320 wide.
const int kWidth = 960;
const int kHeight = 720;

// Scan codes that the console hands out after a 0 for the extended keys.
int ExtendedCode(SDL_Keycode key) {
  switch (key) {
  case SDLK_UP:
    return 0x48;
  case SDLK_DOWN:
    return 0x50;
  case SDLK_LEFT:
    return 0x4B;
  case SDLK_RIGHT:
    return 0x4D;
  case SDLK_HOME:
    return 0x47;
  case SDLK_END:
    return 0x4F;
  case SDLK_PAGEUP:
    return 0x49;
  case SDLK_PAGEDOWN:
    return 0x51;
  case SDLK_INSERT:
    return 0x52;
  case SDLK_DELETE:
    return 0x53;
  case SDLK_F11:
    return 0x85;
  default:
    break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return 0x3B + (key - SDLK_F1);
  return -1;
}

// Keys that produce a character but no text event.
int ControlCharacter(const SDL_KeyboardEvent &k) {
  switch (k.keysym.sym) {
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    return 13;
  case SDLK_BACKSPACE:
    return 8;
  case SDLK_TAB:
    return 9;
  case SDLK_ESCAPE:
    return 27;
  default:
    break;
  }
  if ((k.keysym.mod & KMOD_CTRL) && k.keysym.sym >= SDLK_a && k.keysym.sym <= SDLK_z)
    return 1 + (k.keysym.sym - SDLK_a);
  return -1;
}

class SdlWindow : public Window {
public:
  SdlWindow(SDL_Window *w, SDL_Renderer *r) : window_(w), renderer_(r) {}

  ~SdlWindow() override {
    FloatingPointQuiet quiet;
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void Present(const vga::Frame &frame) override {
    if (frame.width <= 0 || frame.height <= 0) return;
    FloatingPointQuiet quiet;
    if (texture_ == nullptr || tex_w_ != frame.width || tex_h_ != frame.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   frame.width, frame.height);
      tex_w_ = frame.width;
      tex_h_ = frame.height;
    }
    if (texture_ == nullptr) return;
    SDL_UpdateTexture(texture_, nullptr, frame.rgb.data(), frame.width * 4);

    // The largest 4:3 rectangle that fits, centred; black bars around it.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Rect dst;
    if (w * 3 > h * 4) {
      dst.h = h;
      dst.w = h * 4 / 3;
    } else {
      dst.w = w;
      dst.h = w * 3 / 4;
    }
    dst.x = (w - dst.w) / 2;
    dst.y = (h - dst.h) / 2;
    // Enlarged, each pixel stays a sharp block; made smaller, nearest
    // sampling would drop whole rows (a 400-row picture in a 300-row
    // window loses every fourth), so the rows are blended instead.
    bool smaller = dst.w < frame.width || dst.h < frame.height;
    SDL_SetTextureScaleMode(texture_, smaller ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  Events Pump(std::deque<int> &keys) override {
    FloatingPointQuiet quiet;
    Events events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
      case SDL_QUIT:
        events.closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) events.closed = true;
        break;
      case SDL_TEXTINPUT:
        // Printable keys; characters beyond ASCII have no single console byte.
        for (const char *c = e.text.text; *c; ++c)
          if (static_cast<unsigned char>(*c) >= 0x20 && static_cast<unsigned char>(*c) < 0x7F)
            keys.push_back(static_cast<unsigned char>(*c));
        break;
      case SDL_KEYDOWN: {
        if (e.key.keysym.sym == SDLK_F12) {
          if (!e.key.repeat) events.screenshot = true;
          break;
        }
        int code = ExtendedCode(e.key.keysym.sym);
        if (code >= 0) {
          keys.push_back(0);
          keys.push_back(code);
          break;
        }
        int c = ControlCharacter(e.key);
        if (c >= 0) keys.push_back(c);
        break;
      }
      default:
        break;
      }
    }
    return events;
  }

  void Wait(int ms) override {
    FloatingPointQuiet quiet;
    SDL_WaitEventTimeout(nullptr, ms);
  }

private:
  SDL_Window *window_;
  SDL_Renderer *renderer_;
  SDL_Texture *texture_ = nullptr;
  int tex_w_ = 0;
  int tex_h_ = 0;
};

} // namespace

// Whether there is anything to open a window on. Without it SDL would try
// every driver in turn, and some of them talk on standard error.
bool DisplayAvailable() {
  const char *const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  for (const char *name : names) {
    const char *v = getenv(name);
    if (v && *v) return true;
  }
  return false;
}

std::unique_ptr<Window> Window::Open(const char *title, std::string *why) {
  auto fail = [why](const std::string &reason) {
    if (why) *why = reason;
    return nullptr;
  };
  if (!DisplayAvailable()) return fail("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
  FloatingPointQuiet quiet;
  // Ctrl-C in the terminal ends the program as usual, not through the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Only the kind of display the environment names is tried: an X display
  // with no server behind it must not send SDL on to other drivers.
  const char *chosen = getenv("SDL_VIDEODRIVER");
  if (chosen == nullptr || *chosen == '\0') {
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    bool has_x11 = x11 != nullptr && *x11 != '\0';
    bool has_wayland = wayland != nullptr && *wayland != '\0';
    if (has_x11 != has_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x11 ? "x11" : "wayland");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  // These drivers "succeed" without anything anyone could see.
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0 ||
      strcmp(driver, "evdev") == 0) {
    std::string reason = std::string("the video driver '") + (driver ? driver : "") +
                         "' shows nothing";
    SDL_Quit();
    return fail(reason);
  }
  SDL_Window *w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                   kHeight, SDL_WINDOW_RESIZABLE);
  if (w == nullptr) {
    std::string reason = SDL_GetError();
    SDL_Quit();
    return fail(reason);
  }
  SDL_Renderer *r = SDL_CreateRenderer(w, -1, 0);
  if (r == nullptr) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (r == nullptr) {
    std::string reason = SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_Quit();
    return fail(reason);
  }
  SDL_StartTextInput();
  return std::unique_ptr<Window>(new SdlWindow(w, r));
}

} // namespace host

#else

namespace host {
std::unique_ptr<Window> Window::Open(const char *, std::string *why) {
  if (why) *why = "built without SDL";
  return nullptr;
}
} // namespace host

#endif
