#include "core/capture/blur.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace velkorin::capture {
namespace {

// Box blurs in a row: three come within a few per cent of a Gaussian.
constexpr int kBoxPasses = 3;
// The small copy keeps about one sample per 2.5 sigma-pixels, which leaves
// the bilinear scale-up no visible steps.
constexpr double kPixelsPerSample = 2.5;

void resize(BgrxImage& image, std::uint32_t width, std::uint32_t height) {
  image.width = width;
  image.height = height;
  image.pixels.resize(image.stride() * height);
}

// The index `i` would have if everything beyond the border repeated the border.
std::size_t inside(std::ptrdiff_t i, std::size_t length) {
  return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(length) - 1));
}

}  // namespace

Blur::Blur(double sigma) {
  factor_ = static_cast<std::uint32_t>(std::max(1.0, std::floor(sigma / kPixelsPerSample)));
  // The box scale-down and the bilinear scale-up each blur a little (together
  // a variance of about (f² - 1) / 4 pixels²); the box blurs give the rest.
  const double f2 = double(factor_) * factor_;
  const double small_variance = std::max(0.0, (sigma * sigma - (f2 - 1) / 4) / f2);
  // A box of radius r has variance r (r + 1) / 3.
  const double r_r1 = small_variance * 3 / kBoxPasses;
  radius_ = std::max(1, static_cast<int>(std::lround((std::sqrt(1 + 4 * r_r1) - 1) / 2)));
  const auto window = 2 * static_cast<std::uint32_t>(radius_) + 1;
  multiplier_ = ((1U << 16) + window / 2) / window;
}

void Blur::operator()(BgrxImage& image) {
  if (image.width == 0 || image.height == 0) return;
  // The small copy has a margin as wide as the box blurs reach, filled with
  // its border's pixels, so the blur sees the picture's border repeated
  // outwards (as a Gaussian that extends the border would). Blurring without
  // it would repeat the border as each pass left it and wash out the edges.
  const std::uint32_t margin = static_cast<std::uint32_t>(radius_) * kBoxPasses;
  const std::uint32_t width = (image.width + factor_ - 1) / factor_;
  const std::uint32_t height = (image.height + factor_ - 1) / factor_;
  resize(small_, width + 2 * margin, height + 2 * margin);
  resize(spare_, small_.width, small_.height);
  sums_.resize(small_.stride());
  const std::size_t stride = small_.stride();
  std::uint8_t* inner = small_.pixels.data() + margin * stride + std::size_t{margin} * 4;

  shrink(image, inner);
  for (std::uint32_t y = margin; y < margin + height; ++y) {
    std::uint8_t* row = small_.pixels.data() + y * stride;
    for (std::uint32_t x = 0; x < margin; ++x) {
      std::memcpy(row + std::size_t{x} * 4, row + std::size_t{margin} * 4, 4);
      std::memcpy(row + std::size_t{margin + width + x} * 4, row + std::size_t{margin + width - 1} * 4, 4);
    }
  }
  for (std::uint32_t y = 0; y < margin; ++y) {
    std::memcpy(small_.pixels.data() + y * stride, small_.pixels.data() + margin * stride, stride);
    std::memcpy(small_.pixels.data() + (margin + height + y) * stride,
                small_.pixels.data() + (margin + height - 1) * stride, stride);
  }

  for (int pass = 0; pass < kBoxPasses; ++pass) {
    box_rows(small_.pixels.data(), spare_.pixels.data());
    box_columns(spare_.pixels.data(), small_.pixels.data());
  }
  enlarge(image);
}

// Each small pixel the rounded mean of its block of factor x factor pixels,
// fewer at the right and bottom when the size is no multiple of the factor.
// (libyuv's box filter darkens by a few levels at such sizes.)
void Blur::shrink(const BgrxImage& image, std::uint8_t* inner) {
  const std::size_t factor = factor_;
  const std::size_t stride = small_.stride();
  const std::size_t width = (image.width + factor - 1) / factor;
  const std::size_t height = (image.height + factor - 1) / factor;
  const auto reciprocal = [](std::uint64_t count) { return ((std::uint64_t{1} << 32) + count / 2) / count; };
  const std::uint64_t full = reciprocal(factor * factor);
  // Plain locals in the loops: stores through a byte pointer could touch any
  // member, which would keep the compiler from vectorising.
  const std::size_t in_stride = image.stride();
  block_sums_.resize(in_stride);
  std::uint32_t* sums = block_sums_.data();
  for (std::size_t sy = 0; sy < height; ++sy) {
    const std::size_t rows = std::min<std::size_t>(factor, image.height - sy * factor);
    std::fill_n(sums, in_stride, 0U);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* src = image.pixels.data() + (sy * factor + r) * in_stride;
      for (std::size_t k = 0; k < in_stride; ++k) sums[k] += src[k];
    }
    std::uint8_t* dst = inner + sy * stride;
    for (std::size_t sx = 0; sx < width; ++sx) {
      const std::size_t columns = std::min<std::size_t>(factor, image.width - sx * factor);
      const std::uint64_t scale = rows == factor && columns == factor ? full : reciprocal(rows * columns);
      std::uint64_t sum[4] = {};
      for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t c = 0; c < 4; ++c) sum[c] += sums[(sx * factor + j) * 4 + c];
      for (std::size_t c = 0; c < 4; ++c)
        dst[sx * 4 + c] = static_cast<std::uint8_t>((sum[c] * scale + (std::uint64_t{1} << 31)) >> 32);
    }
  }
}

// Where output pixel `i` falls in the small copy (margin included), in 256ths
// of a small pixel, centres lined up with the blocks shrink() averaged.
std::uint32_t Blur::source(std::uint32_t i) const {
  return (2 * i + 1) * 256 / (2 * factor_) + static_cast<std::uint32_t>(radius_ * kBoxPasses) * 256 - 128;
}

// Bilinear, in two passes: each small row widened to the picture's width
// once (two at a time are kept), then each output row mixed from the two
// widened rows around it, a loop along memory. The weights add up to exactly
// one and each step rounds, so a flat colour comes back unchanged (libyuv's bilinear filter loses
// about one per cent of the brightness). The margin holds the blurred
// picture's continuation, so no pixel needs clamping.
void Blur::enlarge(BgrxImage& image) {
  const std::size_t out_stride = image.stride();
  const std::uint32_t width = image.width;
  columns_.resize(image.width);
  for (std::uint32_t x = 0; x < image.width; ++x) columns_[x] = source(x);
  for (auto& wide : wide_) {
    wide.row = -1;
    wide.values.resize(out_stride);
  }
  const auto widened = [&](std::ptrdiff_t row) -> const std::uint8_t* {
    auto& wide = wide_[static_cast<std::size_t>(row) & 1U];
    if (wide.row != row) {
      const std::uint8_t* in = small_.pixels.data() + static_cast<std::size_t>(row) * small_.stride();
      const std::uint32_t* columns = columns_.data();
      std::uint8_t* values = wide.values.data();
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t right = columns[x] & 255U;
        const std::uint8_t* left = in + std::size_t{columns[x] >> 8} * 4;
        for (std::size_t c = 0; c < 4; ++c)
          values[std::size_t{x} * 4 + c] =
              static_cast<std::uint8_t>((left[c] * (256 - right) + left[c + 4] * right + 128) >> 8);
      }
      wide.row = row;
    }
    return wide.values.data();
  };
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint32_t at = source(y);
    const std::uint32_t below = at & 255U;
    const std::uint8_t* upper = widened(at >> 8);
    const std::uint8_t* lower = widened((at >> 8) + 1);
    const auto above = static_cast<std::uint16_t>(256 - below);
    const auto under = static_cast<std::uint16_t>(below);
    std::uint8_t* out = image.pixels.data() + y * out_stride;
    // Sixteen bits suffice (255 * 256 at most), twice the lanes of 32.
    for (std::size_t k = 0; k < out_stride; ++k)
      out[k] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(upper[k] * above + lower[k] * under + 128) >> 8);
  }
}

// The box blurs keep running sums, so a pixel costs the same at any radius,
// and divide by a rounded fixed-point multiply, so the mean colour stays.
// (libyuv's own box blur rounds down, which darkens the picture by about half
// a level each pass.)
void Blur::box_rows(const std::uint8_t* in, std::uint8_t* out) const {
  const std::size_t width = small_.width;
  const std::size_t height = small_.height;
  const int radius = radius_;
  const std::uint32_t multiplier = multiplier_;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* src = in + y * width * 4;
    std::uint8_t* dst = out + y * width * 4;
    std::uint32_t sum[4] = {};
    for (int i = -radius; i <= radius; ++i)
      for (std::size_t c = 0; c < 4; ++c) sum[c] += src[inside(i, width) * 4 + c];
    for (std::size_t x = 0; x < width; ++x) {
      const auto at = static_cast<std::ptrdiff_t>(x);
      const std::uint8_t* enter = src + inside(at + radius + 1, width) * 4;
      const std::uint8_t* leave = src + inside(at - radius, width) * 4;
      for (std::size_t c = 0; c < 4; ++c) {
        dst[x * 4 + c] = static_cast<std::uint8_t>((sum[c] * multiplier + (1U << 15)) >> 16);
        sum[c] += enter[c];
        sum[c] -= leave[c];
      }
    }
  }
}

// Whole rows at a time, so the inner loop runs along memory.
void Blur::box_columns(const std::uint8_t* in, std::uint8_t* out) {
  const std::size_t stride = small_.stride();
  const std::size_t height = small_.height;
  const int radius = radius_;
  const std::uint32_t multiplier = multiplier_;
  std::uint32_t* sums = sums_.data();
  std::fill_n(sums, stride, 0U);
  for (int i = -radius; i <= radius; ++i) {
    const std::uint8_t* row = in + inside(i, height) * stride;
    for (std::size_t k = 0; k < stride; ++k) sums[k] += row[k];
  }
  for (std::size_t y = 0; y < height; ++y) {
    const auto at = static_cast<std::ptrdiff_t>(y);
    const std::uint8_t* enter = in + inside(at + radius + 1, height) * stride;
    const std::uint8_t* leave = in + inside(at - radius, height) * stride;
    std::uint8_t* dst = out + y * stride;
    for (std::size_t k = 0; k < stride; ++k) {
      dst[k] = static_cast<std::uint8_t>((sums[k] * multiplier + (1U << 15)) >> 16);
      sums[k] += enter[k];
      sums[k] -= leave[k];
    }
  }
}

}  // namespace velkorin::capture
