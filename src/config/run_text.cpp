#include "config/run_text.h"

#include <cstdio>

// Placeholder until the settings store answers from its run text table.
const char* GetRunText(int number) {
  static thread_local char buffer[32];
  std::snprintf(buffer, sizeof buffer, "RT-%08d", number);
  return buffer;
}
