#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/own_program.h"

extern char** environ;

namespace platform {

namespace {

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The system follows a rename of the running file by itself.
void NoteRunningProgramMoved(const std::string&) {}

std::string RunningProgramPath() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The name first: nearly every installed file differs from the program's
// own there, without a call into the system.
bool IsRunningProgram(const std::string& path) {
  static const std::string own_name = BaseName(RunningProgramPath());
  const std::string native = NativePath(path);
  if (BaseName(native) != own_name) return false;
  struct stat mine, other;
  if (::stat("/proc/self/exe", &mine) != 0 || ::stat(native.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

bool StartWithOwnArguments(const std::string& program) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  std::string file = NativePath(program);
  if (args.empty()) args.push_back(file);
  args[0] = file;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace platform
