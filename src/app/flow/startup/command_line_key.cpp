#include "app/flow/startup/command_line_key.h"

namespace flow {

bool HasKeyTokens(std::string_view command_line) {
  constexpr std::string_view kSeparators = "\t\n";
  std::size_t first = command_line.find_first_not_of(kSeparators);
  if (first == std::string_view::npos) return false;
  std::size_t gap = command_line.find_first_of(kSeparators, first);
  if (gap == std::string_view::npos) return false;
  return command_line.find_first_not_of(kSeparators, gap) != std::string_view::npos;
}

}  // namespace flow
