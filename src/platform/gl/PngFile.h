#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

/// Writes RGBA pixels (rows from the top) as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& inPath, int inWidth, int inHeight, const std::vector<uint8_t>& inRgba);

}  // namespace velmora
