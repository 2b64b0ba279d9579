#pragma once

#include <cstdio>
#include <cstdlib>

// Programmer errors only: the message says how to fix the call. Bad data from outside is logged and handled
// instead.
#define VELMORA_ASSERT(condition, message)                                                                 \
  do {                                                                                                     \
    if (!(condition)) {                                                                                    \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #condition, message); \
      std::abort();                                                                                        \
    }                                                                                                      \
  } while (false)
