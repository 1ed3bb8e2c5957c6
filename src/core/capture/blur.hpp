#pragma once
// The blur that makes a screen picture unreadable while keeping its colours
// and layout, for screenshots and recorded frames alike.
//
// A Gaussian of sigma 10 at full size cost about 1.5 cores while recording
// (30 frames a second at 1280x720). The same look comes from blurring a
// quarter-size copy and scaling it back up: block means bring the picture
// down, three box blurs (together close to a Gaussian) soften the small copy,
// and a bilinear scale brings it back. The steps share out the Gaussian's
// variance between them. Each step is a few adds per pixel; libyuv's own
// scalers and box blur were tried and drift the colours (see blur.cpp). bench/bench_capture weighs it
// against the full-size Gaussian.
#include "core/platform/screen_capture.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkorin::capture {

inline constexpr double kBlurSigma = 10.0;

// Blurs pictures in place about as a Gaussian of `sigma` pixels would. Keeps
// its working memory from one picture to the next: fresh memory for every
// frame costs more in page faults than the blur itself.
class Blur {
public:
  explicit Blur(double sigma = kBlurSigma);
  void operator()(BgrxImage& image);

private:
  void shrink(const BgrxImage& image, std::uint8_t* inner);
  void box_rows(const std::uint8_t* in, std::uint8_t* out) const;
  void box_columns(const std::uint8_t* in, std::uint8_t* out);
  std::uint32_t source(std::uint32_t i) const;
  void enlarge(BgrxImage& image);

  std::uint32_t factor_ = 1;  // the small copy's size is 1 / factor_
  int radius_ = 1;            // of each box blur, in small-copy pixels
  std::uint32_t multiplier_ = 0;
  BgrxImage small_, spare_;
  std::vector<std::uint32_t> sums_, block_sums_, columns_;
  struct WideRow {
    std::ptrdiff_t row = -1;  // of the small copy
    std::vector<std::uint8_t> values;
  };
  WideRow wide_[2];
};

}  // namespace velkorin::capture
