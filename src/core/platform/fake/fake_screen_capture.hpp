#pragma once
// Scripted displays for tests: each serves a fixed picture until it is taken
// away, and a display can be made to fail its capture.
#include "core/platform/screen_capture.hpp"

#include <atomic>
#include <map>
#include <mutex>

namespace velkorin {

class FakeScreenCapture final : public ScreenCapture {
public:
  // A display showing `picture`; listed in the order added (primary first).
  void add_screen(ScreenInfo screen, BgrxImage picture);
  // Captures of that display fail from now on, as when it is unplugged.
  void fail_screen(std::uint32_t id);
  void clear();
  // The enumeration itself fails.
  void fail_enumeration(bool on);

  std::expected<std::vector<ScreenInfo>, std::string> screens() override;
  std::expected<BgrxImage, std::string> capture(const ScreenInfo& screen) override;

  int captures() const { return captures_.load(); }

private:
  mutable std::mutex mutex_;
  std::vector<ScreenInfo> screens_;
  std::map<std::uint32_t, BgrxImage> pictures_;
  bool enumeration_fails_ = false;
  std::atomic<int> captures_{0};
};

// A picture with sharp detail (a checkerboard of `cell`-pixel squares in two
// colours), so blur and scaling show in it.
BgrxImage checkerboard(std::uint32_t width, std::uint32_t height, std::uint32_t cell = 8);

}  // namespace velkorin
