#include "platform/gl/PngFile.h"

#include <stb_image_write.h>

#include <cstdio>

namespace velmora {

bool WritePng(const std::string& inPath, int inWidth, int inHeight, const std::vector<uint8_t>& inRgba) {
  if (inWidth <= 0 || inHeight <= 0 || inRgba.size() < static_cast<size_t>(inWidth * inHeight * 4))
    return false;
  // Encoded in memory and written here, because stb's own file writer never learns that a write or the
  // close failed (a full disk): it would report a picture saved that is not.
  std::vector<uint8_t> png;
  const auto append = [](void* ioBytes, void* inData, int inSize) {
    const auto* data = static_cast<const uint8_t*>(inData);
    static_cast<std::vector<uint8_t>*>(ioBytes)->insert(static_cast<std::vector<uint8_t>*>(ioBytes)->end(),
                                                        data, data + inSize);
  };
  if (stbi_write_png_to_func(append, &png, inWidth, inHeight, 4, inRgba.data(), inWidth * 4) == 0)
    return false;
  std::FILE* file = std::fopen(inPath.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace velmora
