#include <io.h>
#include <windows.h>

#include "terminal.h"

namespace launchtool {

// _isatty is true for any character device, the NUL device too: only a
// handle with a console mode is a console that a line can be rewritten on.
OutputKind DescribeOutput(std::FILE* out) {
  OutputKind kind;
  int fd = _fileno(out);
  if (fd < 0 || !_isatty(fd)) return kind;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  kind.terminal = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (kind.terminal && GetConsoleScreenBufferInfo(handle, &info)) {
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) kind.columns = static_cast<std::size_t>(columns);
  }
  return kind;
}

}  // namespace launchtool
