/*
 * Turns UTF-8 bytes into code points and formats a code point as readable text.
 */
#include "platform/ui/Fonts.h"

#include <cstdio>

namespace velmora {

std::u32string DecodeUtf8(std::string_view inText) {
  std::u32string result;
  size_t i = 0;
  while (i < inText.size()) {
    const unsigned char lead = static_cast<unsigned char>(inText[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07;
      length = 4;
    } else {
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(length) > inText.size()) {
      break;
    }
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(inText[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      // Each following byte adds six bits: E3 82 B2 starts as 3, becomes 0xC2, then 0x30B2.
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      // Step over the lead byte alone, so the byte that broke the sequence is read again as a
      // possible start.
      ++i;
      continue;
    }
    result.push_back(c);
    i += static_cast<size_t>(length);
  }
  return result;
}

std::string CodepointName(char32_t inCharacter) {
  char buffer[16];
  // Four digits are a minimum; even eight fit the buffer with the prefix and the null.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(inCharacter));
  return buffer;
}

}  // namespace velmora
