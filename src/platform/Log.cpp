/*
 * Sends a line to the sink, or to standard error with a newline.
 */
#include "platform/Log.h"

#include <cstdio>

namespace velmora {

void Log::Write(std::string_view inLine) {
  if (mSink) {
    mSink(inLine);
    return;
  }
  std::fwrite(inLine.data(), 1, inLine.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace velmora
