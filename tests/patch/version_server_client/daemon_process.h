// Runs tolmark-versiond as a child process for one test and stops it by its
// process id at the end.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

class DaemonProcess {
 public:
  // Starts the server with `args`; port() is 0 when it did not report one.
  explicit DaemonProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1 /* O_WRONLY */, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all = {TOLMARK_VERSIOND};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, TOLMARK_VERSIOND, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = fdopen(out[0], "r");
    char line[256] = {};
    if (pid_ && out_ && std::fgets(line, sizeof line, out_)) {
      first_line_ = line;
      std::string s = line;
      if (s.rfind("listening on ", 0) == 0) port_ = std::stoi(s.substr(s.rfind(':') + 1));
    }
  }
  ~DaemonProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait();
    }
    if (out_) std::fclose(out_);
  }
  DaemonProcess(const DaemonProcess&) = delete;
  DaemonProcess& operator=(const DaemonProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& first_line() const { return first_line_; }
  // The rest of standard output (after the process ended).
  std::string RestOfOutput() {
    std::string all;
    char buf[512];
    while (out_ && std::fgets(buf, sizeof buf, out_)) all += buf;
    return all;
  }
  // Waits for the end and returns the exit status (-1 if killed).
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
  int port_ = 0;
  std::string first_line_;
};
