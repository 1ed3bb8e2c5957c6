#include "core/capture/image_pipeline.hpp"

#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>
#include <webp/encode.h>

namespace velkorin::capture {
namespace {

// WebP method 2 at quality 80: files within a few per cent of the default
// method's size in well under half its time (bench_capture's table).
constexpr int kWebpMethod = 2;

}  // namespace

int default_webp_method() { return kWebpMethod; }

std::expected<std::string, std::string> encode_webp(const BgrxImage& image, float quality, int method) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) return std::unexpected(std::string("WebP library version mismatch"));
  config.quality = quality;
  config.method = method < 0 ? kWebpMethod : method;
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return std::unexpected(std::string("WebP library version mismatch"));
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // BGRX, not BGRA: X11 leaves the pad byte at zero, which as alpha would make
  // the whole picture transparent.
  if (!WebPPictureImportBGRX(&picture, image.pixels.data(), static_cast<int>(image.stride()))) {
    WebPPictureFree(&picture);
    return std::unexpected(std::string("Cannot import the picture into the WebP encoder"));
  }
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const bool ok = WebPEncode(&config, &picture) != 0;
  const auto error = picture.error_code;
  WebPPictureFree(&picture);
  std::string bytes;
  if (ok) bytes.assign(reinterpret_cast<const char*>(writer.mem), writer.size);
  WebPMemoryWriterClear(&writer);
  if (!ok) return std::unexpected("WebP encoding failed (error " + std::to_string(static_cast<int>(error)) + ")");
  return bytes;
}

BgrxImage scale(const BgrxImage& image, std::uint32_t width, std::uint32_t height) {
  BgrxImage out{.width = width, .height = height, .pixels = {}};
  out.pixels.resize(out.stride() * height);
  // libyuv's "ARGB" is B, G, R, A in memory: our layout.
  libyuv::ARGBScale(image.pixels.data(), static_cast<int>(image.stride()), static_cast<int>(image.width),
                    static_cast<int>(image.height), out.pixels.data(), static_cast<int>(out.stride()),
                    static_cast<int>(width), static_cast<int>(height), libyuv::kFilterBox);
  return out;
}

void to_i420(const BgrxImage& image, I420Frame& frame) {
  frame.width = image.width;
  frame.height = image.height;
  const std::size_t luma = std::size_t{image.width} * image.height;
  frame.y.resize(luma);
  frame.u.resize(luma / 4);
  frame.v.resize(luma / 4);
  const int half = static_cast<int>(image.width / 2);
  libyuv::ARGBToI420(image.pixels.data(), static_cast<int>(image.stride()), frame.y.data(),
                     static_cast<int>(image.width), frame.u.data(), half, frame.v.data(), half,
                     static_cast<int>(image.width), static_cast<int>(image.height));
}

}  // namespace velkorin::capture
