// A launcher killed while it rewrites one of its own files: the kill is
// injected at the exact instant between the new bytes reaching the disk and
// the rename, and after it, in a child process; the file must then hold its
// old bytes or its new ones, never nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "app/game_launch.h"
#include "app/local_files.h"
#include "platform/durable_file.h"
#include "scratch_folder.h"

namespace {

enum class KillAt { kBeforeReplace, kNever };

// Runs `write` in a child that dies (as SIGKILL would end it) where asked.
void RunKilled(KillAt at, const std::function<void()>& write) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (at == KillAt::kBeforeReplace) platform::SetBeforeReplaceHook([](const std::string&) { _exit(9); });
    write();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), at == KillAt::kBeforeReplace ? 9 : 0);
}

std::string Word(std::uint32_t w) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(w >> (8 * i));
  return s;
}

TEST(InterruptedWrites, VersionFileHoldsOldOrNewVersionNeverNothing) {
  ScratchFolder dir;
  std::string path = (dir / "Online/vsn.dat").string();
  dir.Write("Online/vsn.dat", Word(~101u));
  RunKilled(KillAt::kBeforeReplace, [&] { app::WriteLocalVersionFile(path, 102); });
  EXPECT_EQ(dir.Read("Online/vsn.dat"), Word(~101u));
  RunKilled(KillAt::kNever, [&] { app::WriteLocalVersionFile(path, 102); });
  EXPECT_EQ(dir.Read("Online/vsn.dat"), Word(~102u));
}

TEST(InterruptedWrites, ServiceFileRewriteKilledKeepsTheOldChoice) {
  ScratchFolder dir;
  const std::string old_file = Word(1001) + Word(0) + Word(852) + Word(101);
  dir.Write("Online/ntn.con", old_file);
  app::SelectedService service;
  service.server_group = 1;
  service.nation = 852;
  service.service_type = 1001;
  RunKilled(KillAt::kBeforeReplace, [&] { app::RewriteServiceFile(service, dir.InstallFolder(), false); });
  EXPECT_EQ(dir.Read("Online/ntn.con"), old_file);
  RunKilled(KillAt::kNever, [&] { app::RewriteServiceFile(service, dir.InstallFolder(), false); });
  EXPECT_EQ(dir.Read("Online/ntn.con"), Word(1001) + Word(1) + Word(852) + Word(1001));
}

TEST(InterruptedWrites, PendingClientCopyKilledKeepsTheOldClientAndThePendingOne) {
  ScratchFolder dir;
  dir.Write("Tolmark.exe", "old client");
  dir.Write("Tolmark.ori", "new client");
  dir.Write("Finish.ini", "");
  std::filesystem::current_path(dir.path());
  RunKilled(KillAt::kBeforeReplace, [] { app::FinishClientReplacement(); });
  EXPECT_EQ(dir.Read("Tolmark.exe"), "old client");
  EXPECT_TRUE(std::filesystem::exists(dir / "Tolmark.ori"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Finish.ini"));
  RunKilled(KillAt::kNever, [] { app::FinishClientReplacement(); });
  EXPECT_EQ(dir.Read("Tolmark.exe"), "new client");
  EXPECT_FALSE(std::filesystem::exists(dir / "Tolmark.ori"));
}

}  // namespace
