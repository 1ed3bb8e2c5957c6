// Screen capture's costs against the raw libraries in the same run:
// - one 1920x1080 screenshot (the picture from the fake display, optionally
//   blurred, encoded) against libwebp alone at the same settings (and against
//   libvips' blur plus libwebp with blur on): the ratio should stay within 1.5;
// - the WebP method table at quality 80: time, bytes and PSNR per method,
//   which chose the method the program uses;
// - one recorded 1280x720 frame (scale, I420, H.264) against OpenH264's own
//   encode of a ready frame, and the two scalers weighed for the video path;
// - the blur on a 1280x720 frame, ours against libvips' Gaussian (the blur
//   used before), alone and inside a recorded frame: a frame with blur should
//   cost under twice a frame without.
#include "core/capture/blur.hpp"
#include "core/capture/h264_encoder.hpp"
#include "core/capture/image_pipeline.hpp"
#include "core/capture/recording.hpp"
#include "core/platform/fake/fake_screen_capture.hpp"

#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <webp/encode.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace velkorin;

// Something like a desktop: soft gradients, windows, and lines of "text".
BgrxImage desktop_picture(std::uint32_t width, std::uint32_t height, std::uint32_t seed = 1) {
  BgrxImage image{.width = width, .height = height, .pixels = {}};
  image.pixels.resize(image.stride() * height);
  std::mt19937 random(seed);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      auto* p = image.pixels.data() + y * image.stride() + x * 4;
      p[0] = static_cast<std::uint8_t>(80 + x * 100 / width);
      p[1] = static_cast<std::uint8_t>(60 + y * 120 / height);
      p[2] = 90;
      p[3] = 0;
    }
  for (int w = 0; w < 6; ++w) {
    const std::uint32_t x0 = random() % (width / 2), y0 = random() % (height / 2);
    const std::uint32_t ww = width / 3 + random() % (width / 3), wh = height / 3 + random() % (height / 3);
    for (auto y = y0; y < std::min(height, y0 + wh); ++y)
      for (auto x = x0; x < std::min(width, x0 + ww); ++x) {
        auto* p = image.pixels.data() + y * image.stride() + x * 4;
        const bool text = (y - y0) % 18 < 11 && (y - y0) > 30 && (random() % 4 != 0) && (x - x0) % 7 < 5;
        p[0] = p[1] = p[2] = text ? 30 : 245;
      }
  }
  return image;
}

const BgrxImage& picture_1080p() {
  static const BgrxImage picture = desktop_picture(1920, 1080);
  return picture;
}

FakeScreenCapture& fake_display() {
  static FakeScreenCapture* capture = [] {
    auto* c = new FakeScreenCapture();
    c->add_screen({.id = 1, .x = 0, .y = 0, .width = 1920, .height = 1080, .primary = true}, picture_1080p());
    return c;
  }();
  return *capture;
}

std::size_t raw_webp(const BgrxImage& image, int method, float* psnr = nullptr) {
  WebPConfig config;
  WebPConfigInit(&config);
  config.quality = capture::kWebpQuality;
  config.method = method;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  WebPPictureImportBGRX(&picture, image.pixels.data(), static_cast<int>(image.stride()));
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  if (psnr != nullptr) config.show_compressed = 1;
  WebPEncode(&config, &picture);
  if (psnr != nullptr) {
    WebPPicture original;
    WebPPictureInit(&original);
    original.width = picture.width;
    original.height = picture.height;
    WebPPictureImportBGRX(&original, image.pixels.data(), static_cast<int>(image.stride()));
    float distortion[5] = {};
    WebPPictureDistortion(&original, &picture, 0, distortion);
    *psnr = distortion[4];
    WebPPictureFree(&original);
  }
  const auto size = writer.size;
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  return size;
}

void BM_Screenshot_Ours(benchmark::State& state) {
  const bool blur = state.range(0) != 0;
  const ScreenInfo screen{.id = 1, .x = 0, .y = 0, .width = 1920, .height = 1080, .primary = true};
  for (auto _ : state) {
    auto picture = fake_display().capture(screen).value();
    if (blur) capture::Blur{}(picture);
    benchmark::DoNotOptimize(capture::encode_webp(picture));
  }
}
BENCHMARK(BM_Screenshot_Ours)->Arg(0)->Arg(1)->ArgName("blur")->Unit(benchmark::kMillisecond);

void BM_Screenshot_RawLibwebp(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(raw_webp(picture_1080p(), capture::default_webp_method()));
}
BENCHMARK(BM_Screenshot_RawLibwebp)->Unit(benchmark::kMillisecond);

void BM_Screenshot_RawVipsBlurThenLibwebp(benchmark::State& state) {
  if (VIPS_INIT("bench") != 0) state.SkipWithError("libvips did not start");
  vips_cache_set_max(0);
  for (auto _ : state) {
    auto copy = picture_1080p();
    VipsImage* in =
        vips_image_new_from_memory(copy.pixels.data(), copy.pixels.size(), 1920, 1080, 4, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    vips_gaussblur(in, &out, capture::kBlurSigma, "precision", VIPS_PRECISION_INTEGER, nullptr);
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(out, &size);
    std::memcpy(copy.pixels.data(), memory, size);
    g_free(memory);
    g_object_unref(out);
    g_object_unref(in);
    benchmark::DoNotOptimize(raw_webp(copy, capture::default_webp_method()));
  }
}
BENCHMARK(BM_Screenshot_RawVipsBlurThenLibwebp)->Unit(benchmark::kMillisecond);

// The quality/time table: one row per method at quality 80.
void BM_WebpMethod(benchmark::State& state) {
  const int method = static_cast<int>(state.range(0));
  float psnr = 0;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = raw_webp(picture_1080p(), method);
  raw_webp(picture_1080p(), method, &psnr);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["psnr_dB"] = psnr;
}
BENCHMARK(BM_WebpMethod)->DenseRange(0, 6)->ArgName("method")->Unit(benchmark::kMillisecond);

// Screen content between two frames: the desktop with a window-sized block
// that moves (a dragged window, a scrolled page), the rest unchanged.
class MovingDesktop {
public:
  explicit MovingDesktop(std::uint32_t width = 1920, std::uint32_t height = 1080)
      : base_(desktop_picture(width, height)), current_(base_) {}
  const BgrxImage& next() {
    paint(position_, &base_);
    position_ = (position_ + 24) % (current_.width - kBlock);
    paint(position_, nullptr);
    return current_;
  }

private:
  static constexpr std::uint32_t kBlock = 400;
  void paint(std::uint32_t x0, const BgrxImage* from) {
    for (std::uint32_t y = 200; y < 200 + kBlock; ++y) {
      auto* row = current_.pixels.data() + y * current_.stride() + std::size_t{x0} * 4;
      if (from != nullptr) std::memcpy(row, from->pixels.data() + (row - current_.pixels.data()), kBlock * 4);
      else
        for (std::uint32_t x = 0; x < kBlock; ++x) row[x * 4 + 1] = static_cast<std::uint8_t>(x + y);
    }
  }
  BgrxImage base_;
  BgrxImage current_;
  std::uint32_t position_ = 0;
};

// The blur the program used before: libvips' Gaussian at the same sigma, on
// its own worker threads.
void vips_gaussian(BgrxImage& image) {
  VipsImage* in = vips_image_new_from_memory(image.pixels.data(), image.pixels.size(), static_cast<int>(image.width),
                                             static_cast<int>(image.height), 4, VIPS_FORMAT_UCHAR);
  VipsImage* out = nullptr;
  vips_gaussblur(in, &out, capture::kBlurSigma, "precision", VIPS_PRECISION_INTEGER, nullptr);
  std::size_t size = 0;
  void* memory = vips_image_write_to_memory(out, &size);
  std::memcpy(image.pixels.data(), memory, size);
  g_free(memory);
  g_object_unref(out);
  g_object_unref(in);
}

enum class FrameBlur : std::int64_t { None, Ours, VipsGaussian };

// One recorded frame: scaled, optionally blurred, converted and encoded from
// the screen picture, as the recording loop does it.
void BM_RecordedFrame_Ours(benchmark::State& state) {
  const auto blur = static_cast<FrameBlur>(state.range(0));
  if (blur == FrameBlur::VipsGaussian) {
    if (VIPS_INIT("bench") != 0) state.SkipWithError("libvips did not start");
    vips_cache_set_max(0);
  }
  MovingDesktop desktop;
  auto encoder = capture::H264Encoder::create(capture::kVideoWidth, capture::kVideoHeight).value();
  capture::I420Frame frame;
  capture::Blur blur_frame;
  std::string stream;
  std::int64_t n = 0;
  for (auto _ : state) {
    auto scaled = capture::scale(desktop.next(), capture::kVideoWidth, capture::kVideoHeight);
    if (blur == FrameBlur::Ours) blur_frame(scaled);
    if (blur == FrameBlur::VipsGaussian) vips_gaussian(scaled);
    capture::to_i420(scaled, frame);
    stream.clear();
    (void)encoder.encode(frame, n++ * 33, stream);
    benchmark::DoNotOptimize(stream.data());
  }
}
BENCHMARK(BM_RecordedFrame_Ours)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("blur_none_ours_vips")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// The blur alone on a 1280x720 frame; CPU time counts libvips' worker threads.
void BM_Blur720p(benchmark::State& state) {
  const auto blur = static_cast<FrameBlur>(state.range(0));
  if (blur == FrameBlur::VipsGaussian) {
    if (VIPS_INIT("bench") != 0) state.SkipWithError("libvips did not start");
    vips_cache_set_max(0);
  }
  const auto source = capture::scale(picture_1080p(), capture::kVideoWidth, capture::kVideoHeight);
  auto picture = source;
  capture::Blur ours;
  for (auto _ : state) {
    state.PauseTiming();
    picture.pixels = source.pixels;
    state.ResumeTiming();
    if (blur == FrameBlur::Ours) ours(picture);
    else vips_gaussian(picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_Blur720p)->Arg(1)->Arg(2)->ArgName("ours_vips")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// OpenH264's own share: the encode of the same frames, converted beforehand.
void BM_RecordedFrame_OpenH264EncodeOnly(benchmark::State& state) {
  MovingDesktop desktop;
  std::vector<capture::I420Frame> frames(64);
  for (auto& frame : frames)
    capture::to_i420(capture::scale(desktop.next(), capture::kVideoWidth, capture::kVideoHeight), frame);
  auto encoder = capture::H264Encoder::create(capture::kVideoWidth, capture::kVideoHeight).value();
  std::string stream;
  std::int64_t n = 0;
  for (auto _ : state) {
    stream.clear();
    (void)encoder.encode(frames[static_cast<std::size_t>(n) % frames.size()], n * 33, stream);
    ++n;
    benchmark::DoNotOptimize(stream.data());
  }
}
BENCHMARK(BM_RecordedFrame_OpenH264EncodeOnly)->Unit(benchmark::kMillisecond);

// The two scalers weighed for the video path: libyuv's box filter (used)
// against a Lanczos3 resize in libvips.
void BM_Scale_LibyuvBox(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(capture::scale(picture_1080p(), capture::kVideoWidth, capture::kVideoHeight));
}
BENCHMARK(BM_Scale_LibyuvBox)->Unit(benchmark::kMillisecond);

void BM_Scale_VipsLanczos3(benchmark::State& state) {
  if (VIPS_INIT("bench") != 0) state.SkipWithError("libvips did not start");
  vips_cache_set_max(0);
  const auto& source = picture_1080p();
  for (auto _ : state) {
    VipsImage* in =
        vips_image_new_from_memory(source.pixels.data(), source.pixels.size(), 1920, 1080, 4, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    vips_resize(in, &out, 1280.0 / 1920.0, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(memory);
    g_free(memory);
    g_object_unref(out);
    g_object_unref(in);
  }
}
BENCHMARK(BM_Scale_VipsLanczos3)->Unit(benchmark::kMillisecond);

}  // namespace
