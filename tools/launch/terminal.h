// Whether the console's output is a terminal that a line can be rewritten
// on, and how wide it is; a pipe or a file gets whole lines instead.
#pragma once

#include <cstddef>
#include <cstdio>

namespace launchtool {

struct OutputKind {
  bool terminal = false;
  std::size_t columns = 80;  // of the terminal; 80 where it does not say
};

OutputKind DescribeOutput(std::FILE* out);

}  // namespace launchtool
