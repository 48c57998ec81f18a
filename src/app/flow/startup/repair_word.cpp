#include "app/flow/startup/repair_word.h"

#include <cctype>

namespace flow {
namespace {

constexpr std::string_view kWord = "/repair";
constexpr std::string_view kBlanks = " \t\n\r";

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

bool IsWordAt(const std::string& text, std::size_t start, std::size_t end) {
  if (end - start != kWord.size()) return false;
  for (std::size_t i = 0; i < kWord.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[start + i])) != kWord[i]) return false;
  }
  return true;
}

}  // namespace

bool TakeRepairWord(std::string& command_line) {
  bool taken = false;
  std::size_t start = 0;
  while (start < command_line.size()) {
    if (IsBlank(command_line[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < command_line.size() && !IsBlank(command_line[end])) ++end;
    if (!IsWordAt(command_line, start, end)) {
      start = end;
      continue;
    }
    taken = true;
    // The blanks before the word separated it from the text before it; a
    // word at the start takes the blanks after it instead, so the text that
    // follows starts the line as it would have without the word.
    std::size_t cut_from = start;
    while (cut_from > 0 && IsBlank(command_line[cut_from - 1])) --cut_from;
    std::size_t cut_to = end;
    if (cut_from == 0) {
      while (cut_to < command_line.size() && IsBlank(command_line[cut_to])) ++cut_to;
    }
    command_line.erase(cut_from, cut_to - cut_from);
    start = cut_from;
  }
  return taken;
}

}  // namespace flow
