#include "core/platform/fake/fake_screen_capture.hpp"

namespace velkorin {

void FakeScreenCapture::add_screen(ScreenInfo screen, BgrxImage picture) {
  std::lock_guard lock(mutex_);
  screens_.push_back(screen);
  pictures_[screen.id] = std::move(picture);
}

void FakeScreenCapture::fail_screen(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  pictures_.erase(id);
}

void FakeScreenCapture::clear() {
  std::lock_guard lock(mutex_);
  screens_.clear();
  pictures_.clear();
}

void FakeScreenCapture::fail_enumeration(bool on) {
  std::lock_guard lock(mutex_);
  enumeration_fails_ = on;
}

std::expected<std::vector<ScreenInfo>, std::string> FakeScreenCapture::screens() {
  std::lock_guard lock(mutex_);
  if (enumeration_fails_) return std::unexpected(std::string("no desktop"));
  return screens_;
}

std::expected<BgrxImage, std::string> FakeScreenCapture::capture(const ScreenInfo& screen) {
  std::lock_guard lock(mutex_);
  ++captures_;
  auto it = pictures_.find(screen.id);
  if (it == pictures_.end()) return std::unexpected("Display " + std::to_string(screen.id) + " is gone");
  return it->second;
}

BgrxImage checkerboard(std::uint32_t width, std::uint32_t height, std::uint32_t cell) {
  BgrxImage image{.width = width, .height = height, .pixels = {}};
  image.pixels.resize(image.stride() * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool light = ((x / cell) + (y / cell)) % 2 == 0;
      auto* p = image.pixels.data() + y * image.stride() + x * 4;
      p[0] = light ? 230 : 20;  // blue
      p[1] = light ? 200 : 60;  // green
      p[2] = light ? 40 : 220;  // red
      p[3] = 0;                 // the pad byte X11 leaves at zero
    }
  return image;
}

}  // namespace velkorin
