#pragma once

namespace velmora {

struct Options;

/// Steps a scene at 1/60 s per frame without a window and prints a summary line.
int RunHeadless(const Options& inOptions);

}  // namespace velmora
