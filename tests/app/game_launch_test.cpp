#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/game_launch.h"
#include "app/launch_ticket.h"
#include "config/settings_store.h"
#include "platform/os_version.h"
#include "platform/shell_recorder.h"
#include "scratch_folder.h"

namespace {

// Puts -1 back in the destructor, which also runs when a failed ASSERT leaves the test early, so
// one case's version does not reach the next.
class OsVersionGuard {
 public:
  explicit OsVersionGuard(int major) { platform::OverrideOsMajorVersion(major); }
  ~OsVersionGuard() { platform::OverrideOsMajorVersion(-1); }
};

// Skips the five characters of " -AX:" and reads up to the first tab. Without a tab, find gives
// npos and the whole rest is the ticket. Text shorter than five characters makes substr throw.
std::string TicketOf(const std::string& parameters) {
  std::string rest = parameters.substr(5);
  return rest.substr(0, rest.find('\t'));
}

app::SelectedService Service(std::int32_t nation, std::int32_t type) {
  app::SelectedService s;
  s.service_file_tag = 1001;
  s.nation = nation;
  s.service_type = type;
  return s;
}

}  // namespace

TEST(PendingReplacement, BothFilesReplaceTheClientAndAreDeleted) {
  ScratchFolder dir;
  dir.Write("Tolmark.exe", "old client");
  dir.Write("Tolmark.ori", "new client");
  dir.Write("Finish.ini", "");
  // FinishClientReplacement takes no path and works on the current folder, so this must come
  // before the call.
  std::filesystem::current_path(dir.path());
  EXPECT_TRUE(app::FinishClientReplacement());
  EXPECT_EQ(dir.Read("Tolmark.exe"), "new client");
  EXPECT_FALSE(dir.Exists("Tolmark.ori"));
  EXPECT_FALSE(dir.Exists("Finish.ini"));
}

TEST(PendingReplacement, OneFileAloneChangesNothing) {
  // Each half of the pair is tried alone: the result is false, and neither the client nor the lone
  // file may change.
  for (const char* present : {"Tolmark.ori", "Finish.ini"}) {
    ScratchFolder dir;
    dir.Write("Tolmark.exe", "old client");
    dir.Write(present, "new client");
    std::filesystem::current_path(dir.path());
    EXPECT_FALSE(app::FinishClientReplacement()) << present;
    EXPECT_EQ(dir.Read("Tolmark.exe"), "old client") << present;
    EXPECT_TRUE(dir.Exists(present)) << present;
  }
}

TEST(PendingReplacement, AFailedCopyKeepsThePendingClientForTheNextStart) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir / "Tolmark.exe");  // cannot be written as a file
  dir.Write("Tolmark.ori", "new client");
  dir.Write("Finish.ini", "");
  std::filesystem::current_path(dir.path());
  // True even though the copy failed: the result says that the pair was found, not that the client
  // was replaced. Both files must survive, or the next start would have nothing to retry.
  EXPECT_TRUE(app::FinishClientReplacement());
  EXPECT_EQ(dir.Read("Tolmark.ori"), "new client");
  EXPECT_TRUE(dir.Exists("Finish.ini"));
}

// Nation and type must both fit: 81 fails with type 1001, which passes for 82, and 82 fails with
// type 102. A refused command line also drops its leading tab.
TEST(ClientParameters, CommandLineIsPassedOnOnlyForItsNationsAndTypes) {
  const std::string ticket(28, 'A');
  const struct {
    std::int32_t nation, type;
    bool passes;
  } cases[] = {
      {82, 1001, true}, {82, 101, true}, {82, 103, true}, {886, 1001, true}, {886, 103, true},
      {81, 1001, false}, {852, 1001, false}, {82, 102, false}, {886, 0, false},
  };
  for (const auto& c : cases) {
    std::string p = app::ClientParameters(ticket, c.nation, c.type, "a\tb");
    EXPECT_EQ(p, c.passes ? " -AX:" + ticket + "\ta\tb" : " -AX:" + ticket) << c.nation << "/" << c.type;
  }
}

TEST(ClientParameters, TextLongerThan255IsCutToFit) {
  const std::string ticket(28, 'A');
  std::string p = app::ClientParameters(ticket, 82, 1001, std::string(400, 'k'));
  // The prefix takes 5 + 28 + 1 = 34 characters, so 221 of the 400 letters remain. The cut falls
  // on the command line and leaves the ticket whole.
  EXPECT_EQ(p.size(), 255u);
  EXPECT_EQ(p.substr(0, 34), " -AX:" + ticket + "\t");
}

TEST(LaunchVerb, RunasOnlyOnMajorVersionSix) {
  EXPECT_EQ(app::LaunchVerb(6), "runas");
  for (int major : {0, 5, 10}) EXPECT_EQ(app::LaunchVerb(major), "") << major;
}

// The three cases vary nation and system version together, so that the verb and the passed command
// line are both seen on and off.
TEST(GameLaunch, StartsTheClientOfTheInstallFolderWithItsTicket) {
  const struct {
    std::int32_t nation;
    int os_major;
    const char* verb;
    bool command_line;
  } cases[] = {
      {82, 10, "", true},
      {81, 10, "", false},
      {886, 6, "runas", true},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    OsVersionGuard os(c.os_major);
    platform::ShellRecorder shell;
    app::SelectedService service = Service(c.nation, 1001);
    app::LaunchGameClient(service, {dir.InstallFolder(), "a\tb", false});

    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(shell.Requests().size(), 1u);
    const platform::ShellRequest r = shell.Requests()[0];
    EXPECT_EQ(r.verb, c.verb);
    // The name is appended directly, so InstallFolder() has to end with a separator.
    EXPECT_EQ(r.file, dir.InstallFolder() + "Tolmark.exe");
    ASSERT_EQ(r.parameters.substr(0, 5), " -AX:");
    std::string ticket = TicketOf(r.parameters);
    EXPECT_EQ(ticket.size(), 28u);
    // The ticket is taken from the request itself, so this checks the text around it, and the line
    // above checks its length.
    EXPECT_EQ(r.parameters, " -AX:" + ticket + (c.command_line ? "\ta\tb" : ""));
    // The launch also has to leave the process in the install folder.
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
  }
}

TEST(GameLaunch, RegionChoiceRewritesTheServiceFileUnlessAdminOptionsAreActive) {
  for (bool admin : {false, true}) {
    ScratchFolder dir;
    dir.Write("Online/ntn.con", std::string("\xE8\x03\0\0" "\x52\0\0\0" "\xE9\x03\0\0", 12));
    platform::ShellRecorder shell;
    app::SelectedService service = Service(82, 101);
    service.server_group = 3;
    service.button_words[app::kWord1027] = 3;
    app::LaunchGameClient(service, {dir.InstallFolder(), "", admin});
    SettingsStore store;
    ASSERT_EQ(store.ReadNationFile((dir / "Online/ntn.con").string().c_str()), 1);
    EXPECT_EQ(store.Group(), admin ? 0 : 3);
    EXPECT_EQ(store.Type(), admin ? 1001 : 101);
    EXPECT_EQ(dir.Read("Online/ntn.con").size(), admin ? 12u : 16u);
    EXPECT_EQ(shell.Requests().size(), 1u);
  }
}

// The real start: the stand-in client records its parameters beside itself.
TEST(GameLaunch, StandInClientReceivesTheParametersAsOneArgument) {
  ScratchFolder dir;
  std::filesystem::copy_file(TOLMARK_STANDIN_CLIENT, dir / "Tolmark.exe");
  dir.Write("Tolmark.ori", "");  // only one of the pair: the client stays
  app::SelectedService service = Service(82, 1001);
  app::LaunchGameClient(service, {dir.InstallFolder(), "user\tkey", false});

  // The shell may return before the client has run.
  for (int i = 0; i < 200 && dir.Read("launched.txt").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop above waits at most 200 times 50 ms, 10 seconds, so a client that never runs fails
  // the next check instead of hanging the test.
  std::string line = dir.Read("launched.txt");
  ASSERT_FALSE(line.empty());
  // The newline ends the client's record and is no part of the parameters, so it is removed before
  // the comparison.
  ASSERT_EQ(line.back(), '\n');
  line.pop_back();
  std::string ticket = TicketOf(line);
  EXPECT_EQ(line, " -AX:" + ticket + "\tuser\tkey");
  app::DecodedTicket d;
  std::string error;
  // Decoding shows that the ticket came through the real shell undamaged; on failure the decoder's
  // own error text is printed.
  EXPECT_TRUE(app::DecodeTicket(ticket, d, error)) << error;
}
