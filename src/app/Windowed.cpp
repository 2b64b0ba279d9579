#include "app/Windowed.h"

#include <cstdio>

namespace velmora {

int RunWindowed(const Options&) {
  std::fprintf(stderr, "velmora: this build has no window yet; use --headless\n");
  return 1;
}

int RunScreenshot(const Options&) {
  std::fprintf(stderr, "velmora: this build has no window yet\n");
  return 1;
}

}  // namespace velmora
