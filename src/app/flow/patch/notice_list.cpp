#include "app/flow/patch/notice_list.h"

#include <cstdio>
#include <memory>

#include "app/flow/run/run_context.h"
#include "platform/folders.h"

namespace flow {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only the line end is dropped: a last line without one keeps all of its
// text, and the pieces of a line longer than the buffer lose nothing. A CR
// before the LF goes too, so a file written on Windows reads the same
// everywhere.
std::string WithoutLineEnd(std::string piece) {
  if (!piece.empty() && piece.back() == '\n') piece.pop_back();
  if (!piece.empty() && piece.back() == '\r') piece.pop_back();
  return piece;
}

unsigned ColourOf(const std::string& line) {
  return (!line.empty() && (line[0] == 'V' || line[0] == '[')) ? kNoticeHighlight : kNoticePlain;
}

}  // namespace

int FillNoticeList(LauncherContext& ctx, const std::string& path) {
  File file(std::fopen(platform::NativePath(path).c_str(), "rt"));
  if (!file) return 0;
  char buffer[1024];
  bool first = true;
  while (std::fgets(buffer, sizeof buffer, file.get())) {
    std::string line = WithoutLineEnd(buffer);
    if (first) {
      ctx.view.AddNoticeLine("\t\t\t\t\t" + line, kNoticeHighlight);
      first = false;
      continue;
    }
    ctx.YieldStep();
    ctx.view.AddNoticeLine(line, ColourOf(line));
  }
  file.reset();
  ctx.YieldStep();
  return 1;
}

}  // namespace flow
