// A stand-in for the game client "Tolmark.exe" in tests: it appends its
// parameters, one line per start, to "launched.txt" beside itself, and exits.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string OwnFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n < sizeof path ? n : 0);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

// The command line after the program's own name and the one blank that the
// shell puts between the name and the parameters.
std::string Parameters(int, char**) {
  const char* line = GetCommandLineA();
  if (*line == '"') {
    const char* close = std::strchr(line + 1, '"');
    line = close ? close + 1 : line + std::strlen(line);
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  if (*line == ' ') ++line;
  return line;
}
#else
std::string OwnFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  return p.substr(0, p.find_last_of('/') + 1);
}

std::string Parameters(int argc, char** argv) { return argc > 1 ? argv[1] : ""; }
#endif

}  // namespace

int main(int argc, char** argv) {
  std::FILE* log = std::fopen((OwnFolder() + "launched.txt").c_str(), "ab");
  if (!log) return 1;
  std::string line = Parameters(argc, argv) + "\n";
  std::fwrite(line.data(), 1, line.size(), log);
  return std::fclose(log) == 0 ? 0 : 1;
}
