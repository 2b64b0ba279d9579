#include "platform/gl/PngFile.h"

#include <stb_image_write.h>

namespace velmora {

bool WritePng(const std::string& inPath, int inWidth, int inHeight, const std::vector<uint8_t>& inRgba) {
  if (inWidth <= 0 || inHeight <= 0 || inRgba.size() < static_cast<size_t>(inWidth * inHeight * 4))
    return false;
  return stbi_write_png(inPath.c_str(), inWidth, inHeight, 4, inRgba.data(), inWidth * 4) != 0;
}

}  // namespace velmora
