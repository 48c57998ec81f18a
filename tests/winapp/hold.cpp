// tolmark-hold FILE SECONDS: holds FILE open the way a program that does not
// share it for deletion does (an editor, a scanner, a game still closing),
// says "held" on its output, and lets go after SECONDS or when killed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tolmark-hold FILE SECONDS\n", stderr);
    return 64;
  }
  HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s: error %lu\n", argv[1], ::GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000u);
  ::CloseHandle(file);
  return 0;
}
