#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/DesktopStandIns.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlFontLibrary.h"
#include "engine/platform/SdlRenderDevice.h"

namespace engine {

namespace {

// Printable ASCII codes from 32 to 126 become kCharacter, and PollEvents then passes the code
// itself along: the A key has code 97. Named keys are matched first.
Key MapKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE: return Key::kEscape;
    case SDLK_AC_BACK: return Key::kBack;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::kReturn;
    case SDLK_BACKSPACE: return Key::kBackspace;
    case SDLK_DELETE: return Key::kDelete;
    case SDLK_TAB: return Key::kTab;
    case SDLK_LEFT: return Key::kLeft;
    case SDLK_RIGHT: return Key::kRight;
    case SDLK_UP: return Key::kUp;
    case SDLK_DOWN: return Key::kDown;
    case SDLK_HOME: return Key::kHome;
    case SDLK_END: return Key::kEnd;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::kControl;
    default: return (code >= 32 && code < 127) ? Key::kCharacter : Key::kUnknown;
  }
}

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() = default;
  // The order matters: the device uses the window's renderer without owning it, so it goes before
  // the renderer, and the renderer before its window. Each handle is checked because Open may have
  // stopped half-way.
  ~SdlPlatform() override {
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    fonts_.reset();
    device_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  Status Open(const Options& options) {
    headless_ = options.headless;
    int imgFlags = IMG_INIT_PNG | IMG_INIT_JPG;
    // A missing decoder is only logged; the platform still opens.
    if ((IMG_Init(imgFlags) & imgFlags) != imgFlags) Log::Warning(std::string("image decoders: ") + IMG_GetError());
    if (headless_) {
      int w = options.width > 0 ? options.width : 750;
      // With no size given this makes 750 by 1334 at the default aspect.
      int h = options.height > 0 ? options.height : static_cast<int>(std::lround(w / options.canvasAspect));
      device_ = SdlRenderDevice::CreateOffscreen(w, h);
      if (!device_) return Error{std::string("cannot create the offscreen renderer: ") + SDL_GetError()};
    } else {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{std::string("cannot open a window: ") + SDL_GetError()};
      int w = options.width, h = options.height;
      // If either side is missing, both are chosen from the display. A usable height of 800 gives
      // 720, and the default aspect then gives a width of 405. The preset rectangle stands in when
      // SDL cannot tell the bounds.
      if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 1280, 800};
        SDL_GetDisplayUsableBounds(0, &usable);
        h = static_cast<int>(usable.h * 0.9);
        w = static_cast<int>(std::lround(h * options.canvasAspect));
      }
      window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!window_) return Error{std::string("cannot open a window: ") + SDL_GetError()};
      // Vertical sync off: the frame loop paces itself to the target frame rate.
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      // Without an accelerated renderer the software one is tried before giving up.
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) return Error{std::string("cannot create a renderer: ") + SDL_GetError()};
      device_ = std::make_unique<SdlRenderDevice>(renderer_);
      float ddpi = 0;
      // If SDL has no usable answer, the default of 160 stays.
      if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) dpi_ = ddpi;
      // SDL may begin with text input on; turning it off means text events come only after
      // StartTextInput.
      SDL_StopTextInput();
      OpenAccelerometer();
    }
    fonts_ = std::make_unique<SdlFontLibrary>(options.findFont);
    return Status::Ok();
  }

  bool headless() const override { return headless_; }
  RenderDevice& device() override { return *device_; }
  FontLibrary& fonts() override { return *fonts_; }
  float dpi() const override { return dpi_; }
  void StartTextInput() override {
    textInputActive_ = true;
    if (!headless_) SDL_StartTextInput();
  }
  void StopTextInput() override {
    textInputActive_ = false;
    if (!headless_) SDL_StopTextInput();
  }
  double Now() const override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override {
    // Zero or negative times return at once, so a frame that ran late needs no check by the
    // caller.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

  void PollEvents(std::vector<InputEvent>& out) override {
    if (headless_) return;
    SDL_Event e;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // Mouse positions come in window units, which differ from output pixels on high-density
    // displays: a window 400 wide with an output of 800 gives a factor of 2, so x = 150 becomes
    // 300. The lower bound of 1 avoids dividing by zero.
    float sx = static_cast<float>(ow) / std::max(1, ww), sy = static_cast<float>(oh) / std::max(1, wh);
    while (SDL_PollEvent(&e)) {
      InputEvent ev;
      switch (e.type) {
        case SDL_QUIT:
          ev.type = InputEvent::Type::kQuit;
          break;
        case SDL_WINDOWEVENT:
          // Here and below, `continue` goes on to the next SDL event, so nothing is pushed for
          // this one.
          if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) continue;
          ev.type = InputEvent::Type::kFocusGained;
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID) continue;  // touches arrive as finger events
          ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::kPointerDown : InputEvent::Type::kPointerUp;
          // Left is 0, middle is 1, and the right button and any extra ones are 2.
          ev.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_MIDDLE ? 1 : 2;
          ev.position = {e.button.x * sx, e.button.y * sy};
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
          ev.type = InputEvent::Type::kPointerMove;
          ev.position = {e.motion.x * sx, e.motion.y * sy};
          break;
        case SDL_MOUSEWHEEL:
          ev.type = InputEvent::Type::kWheel;
          ev.wheel = {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
          ev.control = (SDL_GetModState() & KMOD_CTRL) != 0;
          {
            // The position is asked for separately, in window units like the other mouse
            // positions, and scaled the same way.
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            ev.position = {mx * sx, my * sy};
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
          if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) continue;  // a mouse posing as a finger
          ev.type = e.type == SDL_FINGERDOWN ? InputEvent::Type::kPointerDown
                    : e.type == SDL_FINGERUP ? InputEvent::Type::kPointerUp
                                             : InputEvent::Type::kPointerMove;
          ev.pointerId = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN, e.type == SDL_FINGERUP);
          if (ev.pointerId == 0) continue;  // a move or lift of a finger we never saw go down
          // Finger positions run from 0 to 1 across the window, so they are multiplied by the
          // output size and not by the mouse factors: 0.5 on an output 1080 wide is 540.
          ev.position = {e.tfinger.x * ow, e.tfinger.y * oh};
          break;
        case SDL_SENSORUPDATE: {
          if (!accelerometer_ || e.sensor.which != SDL_SensorGetInstanceID(accelerometer_)) continue;
          // The sensor reports m/s^2 including the reaction to gravity (+9.8 on y when upright);
          // the game reads g with gravity pulling down, as phones report it to games.
          ev.type = InputEvent::Type::kAcceleration;
          // The sign flip turns +9.8 on y into about -1.
          ev.ax = -e.sensor.data[0] / SDL_STANDARD_GRAVITY;
          ev.ay = -e.sensor.data[1] / SDL_STANDARD_GRAVITY;
          ev.az = -e.sensor.data[2] / SDL_STANDARD_GRAVITY;
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::kKeyDown : InputEvent::Type::kKeyUp;
          ev.key = MapKey(e.key.keysym.sym);
          // The key code ignores Shift: Shift with A still gives 'a', with the shift flag set.
          // Typed text arrives as text input events instead.
          if (ev.key == Key::kCharacter) ev.character = static_cast<char32_t>(e.key.keysym.sym);
          ev.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
          ev.control = (e.key.keysym.mod & KMOD_CTRL) != 0;
          ev.repeat = e.key.repeat != 0;
          break;
        case SDL_TEXTINPUT:
          ev.type = InputEvent::Type::kTextInput;
          ev.text = e.text.text;
          break;
        default:
          continue;
      }
      out.push_back(std::move(ev));
    }
    // Runs even when SDL had no events. It gets the whole list, including anything the caller left
    // in it, as this method only appends.
    standIns_.Translate(out, Now(), textInputActive_);
  }

 private:
  // Finger ids from SDL can be large and arbitrary; the game sees small ones from 1, reused once
  // a finger lifts. Returns 0 for a finger it does not know (a move or lift without a down).
  int FingerPointer(SDL_FingerID finger, bool down, bool up) {
    if (down) {
      int id = 1;
      auto taken = [this](int candidate) {
        return std::any_of(fingers_.begin(), fingers_.end(), [candidate](const auto& f) { return f.second == candidate; });
      };
      while (id < kStandInPointerBase - 1 && taken(id)) ++id;
      fingers_[finger] = id;
      return id;
    }
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return 0;
    // Read before the erase, which makes the iterator invalid; the lift itself still reports the
    // finger's id.
    int id = it->second;
    if (up) fingers_.erase(it);
    return id;
  }

  // The device's accelerometer, where SDL finds one (phones; rarely a desktop).
  void OpenAccelerometer() {
    // Having no sensor is not an error: the pointer stays null and sensor events are skipped.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
      if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
        accelerometer_ = SDL_SensorOpen(i);
        if (accelerometer_) return;
      }
    }
  }

  bool headless_ = false;
  bool textInputActive_ = false;
  // Holds only the fingers now down, from their down event to their lift.
  std::map<SDL_FingerID, int> fingers_;
  SDL_Sensor* accelerometer_ = nullptr;
  DesktopStandIns standIns_;
  SDL_Window* window_ = nullptr;
  // Null when headless, where the render device owns its own renderer.
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderDevice> device_;
  std::unique_ptr<SdlFontLibrary> fonts_;
  float dpi_ = 160;
};

}  // namespace

Result<std::unique_ptr<Platform>> Platform::Create(const Options& options) {
  auto platform = std::make_unique<SdlPlatform>();
  // On failure the half-opened platform is destroyed here, and its destructor releases whatever
  // was already made.
  if (Status s = platform->Open(options); !s) return s.error();
  return std::unique_ptr<Platform>(std::move(platform));
}

}  // namespace engine
