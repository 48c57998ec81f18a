#include "app/flow/startup/working_folder.h"

#include <cctype>
#include <string_view>

namespace flow {

std::string WorkingFolderFromProgramPath(const std::string& program_path) {
  constexpr std::string_view kProgramLetters = "run.ex";
  std::size_t end = program_path.size();
  while (end > 0) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(program_path[end - 1])));
    if (kProgramLetters.find(c) == std::string_view::npos) break;
    --end;
  }
  return program_path.substr(0, end);
}

}  // namespace flow
