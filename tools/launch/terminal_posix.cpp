/*
 * Reports a stream as a terminal through isatty, then replaces the default width only with a
 * nonzero TIOCGWINSZ answer.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal.h"

namespace launchtool {

OutputKind DescribeOutput(std::FILE* out) {
  OutputKind kind;
  int fd = fileno(out);
  kind.terminal = fd >= 0 && isatty(fd);
  winsize size{};
  if (kind.terminal && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) kind.columns = size.ws_col;
  return kind;
}

}  // namespace launchtool
