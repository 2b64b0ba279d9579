#include "app/Simulate.h"

#include <cstdio>

namespace velmora {

int RunSimulation(const Options&) {
  std::fprintf(stderr, "velmora: simulation is not in this build yet\n");
  return 1;
}

}  // namespace velmora
