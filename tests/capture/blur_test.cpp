#include "core/capture/blur.hpp"
#include "core/platform/fake/fake_screen_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velkorin::testing {
namespace {

using capture::Blur;

std::uint8_t* pixel(BgrxImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels.data() + std::size_t{y} * image.stride() + std::size_t{x} * 4;
}

// A desktop in miniature: a colour gradient, a window with lines of one-pixel
// "text" strokes, and a red square.
BgrxImage desktop(std::uint32_t width, std::uint32_t height) {
  BgrxImage image{.width = width, .height = height, .pixels = {}};
  image.pixels.resize(image.stride() * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      auto* p = pixel(image, x, y);
      const bool window = x >= 20 && x < width - 60 && y >= 30 && y < height - 20;
      const bool text = window && y > 45 && (y - 45) % 12 < 7 && x % 3 != 0 && (x / 5 + y / 12) % 4 != 0;
      const bool red = x >= width - 50 && x < width - 10 && y >= 10 && y < 50;
      p[0] = static_cast<std::uint8_t>(text ? 20 : window ? 240 : red ? 30 : 60 + x * 120 / width);
      p[1] = static_cast<std::uint8_t>(text ? 20 : window ? 240 : red ? 30 : 140 - y * 80 / height);
      p[2] = static_cast<std::uint8_t>(text ? 20 : window ? 240 : red ? 220 : 100);
      p[3] = 0;
    }
  return image;
}

// A true Gaussian, in floating point, with the border repeated outwards.
BgrxImage reference_gaussian(const BgrxImage& image, double sigma) {
  const int reach = static_cast<int>(std::ceil(4 * sigma));
  std::vector<double> kernel;
  double total = 0;
  for (int i = -reach; i <= reach; ++i) total += kernel.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
  for (auto& k : kernel) k /= total;
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  std::vector<double> rows(image.pixels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int i = -reach; i <= reach; ++i)
          sum += kernel[std::size_t(i + reach)] *
                 image.pixels[std::size_t((y * width + std::clamp(x + i, 0, width - 1)) * 4 + c)];
        rows[std::size_t((y * width + x) * 4 + c)] = sum;
      }
  BgrxImage out = image;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int i = -reach; i <= reach; ++i)
          sum += kernel[std::size_t(i + reach)] *
                 rows[std::size_t((std::clamp(y + i, 0, height - 1) * width + x) * 4 + c)];
        out.pixels[std::size_t((y * width + x) * 4 + c)] = static_cast<std::uint8_t>(std::lround(sum));
      }
  return out;
}

// Sum of squared differences between neighbouring pixels in a region: the
// fine detail (text strokes) that makes a picture readable.
double detail(const BgrxImage& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  double energy = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x)
      for (std::size_t c = 0; c < 3; ++c) {
        const auto* p = image.pixels.data() + std::size_t{y} * image.stride() + std::size_t{x} * 4 + c;
        const double dx = double(p[4]) - p[0], dy = double(p[image.stride()]) - p[0];
        energy += dx * dx + dy * dy;
      }
  return energy;
}

double channel_mean(const BgrxImage& image, std::size_t channel) {
  double sum = 0;
  for (std::size_t i = channel; i < image.pixels.size(); i += 4) sum += image.pixels[i];
  return sum / double(std::size_t{image.width} * image.height);
}

// The picture looks as a Gaussian of sigma 10 would leave it: text gone, the
// colours and the layout (window, square, gradient, borders) kept.
TEST(Blur, LooksLikeAGaussianTextUnreadableColoursKept) {
  const auto original = desktop(320, 200);
  auto blurred = original;
  Blur blur;
  blur(blurred);
  const auto expected = reference_gaussian(original, capture::kBlurSigma);

  double total = 0;
  int worst = 0;
  for (std::size_t i = 0; i < blurred.pixels.size(); ++i) {
    const int difference = std::abs(int(blurred.pixels[i]) - int(expected.pixels[i]));
    total += difference;
    worst = std::max(worst, difference);
  }
  EXPECT_LT(total / double(blurred.pixels.size()), 2.0);
  EXPECT_LE(worst, 16);

  // Inside the window, away from its edges: the strokes' detail is gone.
  EXPECT_LT(detail(blurred, 60, 70, 200, 150), detail(original, 60, 70, 200, 150) / 1000);
  for (std::size_t channel = 0; channel < 3; ++channel)
    EXPECT_NEAR(channel_mean(blurred, channel), channel_mean(original, channel), 1.5) << "channel " << channel;
  // The red square still reads as red.
  const auto* square = pixel(blurred, 290, 30);
  EXPECT_GT(square[2], 150);
  EXPECT_LT(square[1], 100);

  // The same blur object serves the next picture (another size) as fresh.
  auto second = desktop(200, 120);
  auto fresh = second;
  blur(second);
  Blur{}(fresh);
  EXPECT_EQ(second.pixels, fresh.pixels);
}

// Any size, even smaller than the blur: a flat picture stays exactly as it was
// (nothing read from outside the picture, no drift in the colour).
TEST(Blur, AFlatPictureOfAnySizeStaysTheSame) {
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {2, 3}, {7, 5}, {33, 17}, {1366, 768}};
  for (const auto& [width, height] : sizes) {
    BgrxImage image{.width = width, .height = height, .pixels = {}};
    for (std::uint32_t i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {37, 180, 220, 0});
    const auto before = image.pixels;
    Blur{}(image);
    EXPECT_EQ(image.pixels, before) << width << "x" << height;
  }
  BgrxImage empty;
  Blur{}(empty);
  EXPECT_TRUE(empty.pixels.empty());
}

}  // namespace
}  // namespace velkorin::testing
