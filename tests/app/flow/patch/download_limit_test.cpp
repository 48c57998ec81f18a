// The download speed limit a run holds to: the player's stored choice, its
// precedence against the command line and the deployment, the run's start
// setting the pace, and a new value entered while the run goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../../scratch_folder.h"
#include "../ports/flow_fakes.h"
#include "app/flow/patch/download_limit.h"
#include "app/flow/run/run_controller.h"

namespace {

using flow::StoredLimit;
using State = flow::StoredLimit::State;

constexpr std::uint64_t kK = 1024;
constexpr std::uint64_t kM = 1024 * 1024;

// The launcher path of a file in the scratch folder.
std::string LauncherPath(const ScratchFolder& folder, const std::string& name) {
  return folder.InstallFolder() + name;
}

TEST(StoredLimit, ReadsWhatThePlayerOrAnEditorLeft) {
  struct Case {
    const char* bytes;  // nullptr: no file
    State state;
    std::uint64_t rate;
  } cases[] = {
      {nullptr, State::kAbsent, 0},
      {"2M\r\n", State::kSet, 2 * kM},
      {"500K", State::kSet, 500 * kK},
      {"  1536 \n", State::kSet, 1536},
      {"none\r\n", State::kSet, 0},
      {"0\n", State::kSet, 0},
      {"", State::kSet, 0},  // emptied by hand: no limit, as the dialog's empty box
      {"fast\r\n", State::kUnreadable, 0},
      {"512\r\n", State::kUnreadable, 0},  // below 1K
      {"2M\r\n3M\r\n", State::kUnreadable, 0},
      {"\x01\x02\x03\x04", State::kUnreadable, 0},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    if (c.bytes) folder.Write("Online/limit.dat", c.bytes);
    StoredLimit got = flow::ReadStoredLimit(LauncherPath(folder, "Online\\limit.dat"));
    EXPECT_EQ(got.state, c.state) << (c.bytes ? c.bytes : "(no file)");
    EXPECT_EQ(got.rate, c.rate) << (c.bytes ? c.bytes : "(no file)");
  }
  ScratchFolder long_file;
  long_file.Write("Online/limit.dat", std::string(100, '1'));
  EXPECT_EQ(flow::ReadStoredLimit(LauncherPath(long_file, "Online\\limit.dat")).state, State::kUnreadable);
  // There, but not a file: not the player's silence either.
  ScratchFolder folder_in_place;
  std::filesystem::create_directories(folder_in_place / "Online/limit.dat/inside");
  EXPECT_EQ(flow::ReadStoredLimit(LauncherPath(folder_in_place, "Online\\limit.dat")).state, State::kUnreadable);
}

TEST(StoredLimit, WritesAValueThatReadsBackTheSame) {
  ScratchFolder folder;
  const std::string path = LauncherPath(folder, "Online\\limit.dat");
  for (std::uint64_t rate : {2 * kM, 500 * kK, std::uint64_t{1536}, 3 * kM / 2, std::uint64_t{0}}) {
    ASSERT_TRUE(flow::StoreLimit(path, rate));
    StoredLimit back = flow::ReadStoredLimit(path);
    EXPECT_EQ(back.state, State::kSet) << rate;
    EXPECT_EQ(back.rate, rate);
  }
  // No limit is written as a word, and nothing stays beside the file.
  EXPECT_EQ(folder.Read("Online/limit.dat"), "none\r\n");
  EXPECT_FALSE(folder.Exists("Online/limit.dat.new"));
}

TEST(StoredLimit, AFailedWriteIsToldAndKeepsTheOldChoice) {
  ScratchFolder folder;
  const std::string path = LauncherPath(folder, "Online\\limit.dat");
  ASSERT_TRUE(flow::StoreLimit(path, 2 * kM));
  // The file's own ".new" beside it cannot be made: a folder holds the name.
  std::filesystem::create_directories(folder / "Online/limit.dat.new/x");
  EXPECT_FALSE(flow::StoreLimit(path, 500 * kK));
  EXPECT_EQ(flow::ReadStoredLimit(path).rate, 2 * kM);
  EXPECT_FALSE(flow::StoreLimit(LauncherPath(folder, "Missing\\limit.dat"), 500 * kK));
}

TEST(DownloadLimit, TheCommandLineThenThePlayerThenTheDeployment) {
  const std::optional<std::uint64_t> none_given;
  const StoredLimit absent{State::kAbsent, 0};
  const StoredLimit unreadable{State::kUnreadable, 0};
  const StoredLimit player_none{State::kSet, 0};
  const StoredLimit player_500k{State::kSet, 500 * kK};
  struct Case {
    std::optional<std::uint64_t> command_line;
    StoredLimit stored;
    std::uint64_t deployment;
    std::uint64_t expected;
  } cases[] = {
      {none_given, absent, 0, 0},
      {none_given, absent, kM, kM},
      {none_given, unreadable, kM, kM},
      {none_given, player_500k, kM, 500 * kK},
      {none_given, player_500k, 0, 500 * kK},
      {none_given, player_none, kM, 0},  // the player's "no limit" outranks the deployment's
      {2 * kM, player_500k, kM, 2 * kM},
      {2 * kM, absent, kM, 2 * kM},
      {std::uint64_t{0}, player_500k, kM, 0},  // --limit-rate none lifts every other limit
      {std::uint64_t{0}, absent, kM, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flow::ChooseLimit(c.command_line, c.stored, c.deployment), c.expected)
        << "command line " << (c.command_line ? std::to_string(*c.command_line) : "-") << ", stored "
        << static_cast<int>(c.stored.state) << "/" << c.stored.rate << ", deployment " << c.deployment;
  }
}

TEST(DownloadLimit, AnEntryAppliesAtOnceAndIsKept) {
  ScratchFolder folder;
  const std::string path = LauncherPath(folder, "Online\\limit.dat");
  delivery::Pace pace;
  pace.SetRate(kM);

  flow::LimitEntry entry = flow::EnterLimit("fast", path, pace);
  EXPECT_EQ(entry.result, flow::LimitEntry::Result::kRefused);
  EXPECT_NE(entry.message.find("\"fast\""), std::string::npos) << entry.message;
  EXPECT_EQ(entry.message.find('\n'), std::string::npos);
  EXPECT_EQ(pace.Rate(), kM);
  EXPECT_FALSE(folder.Exists("Online/limit.dat"));
  EXPECT_EQ(flow::EnterLimit("100", path, pace).result, flow::LimitEntry::Result::kRefused);

  entry = flow::EnterLimit(" 250K ", path, pace);
  EXPECT_EQ(entry.result, flow::LimitEntry::Result::kKept);
  EXPECT_EQ(pace.Rate(), 250 * kK);
  EXPECT_EQ(folder.Read("Online/limit.dat"), "250K\r\n");

  entry = flow::EnterLimit("", path, pace);
  EXPECT_EQ(entry.result, flow::LimitEntry::Result::kKept);
  EXPECT_EQ(pace.Rate(), 0u);
  EXPECT_EQ(flow::ReadStoredLimit(path).state, State::kSet);
  EXPECT_EQ(flow::ReadStoredLimit(path).rate, 0u);
}

TEST(DownloadLimit, AnEntryThatCannotBeKeptStillHoldsForTheRun) {
  ScratchFolder folder;
  delivery::Pace pace;
  flow::LimitEntry entry = flow::EnterLimit("2M", LauncherPath(folder, "Missing\\limit.dat"), pace);
  EXPECT_EQ(entry.result, flow::LimitEntry::Result::kNotKept);
  EXPECT_EQ(pace.Rate(), 2 * kM);
  EXPECT_NE(entry.message.find("could not be saved"), std::string::npos) << entry.message;
}

// The run's start reads the client folder (the current directory by then)
// and sets the pace; a limit given for the run comes first.
class DownloadLimitStart : public ::testing::Test {
 protected:
  ScratchFolder client;
  flowtest::EventLog log;
  flowtest::FakeView view{log};
  flowtest::FakeSystem system{log};
  flowtest::FakeConfig config{log};
  flowtest::FakeEngine engine{log};
  flow::Launcher launcher{view, system, config, engine};

  std::uint64_t StartAndReadPace() {
    std::filesystem::current_path(client.path());
    launcher.Start();
    if (launcher.context().flags.worker_running.load()) {
      EXPECT_TRUE(log.WaitFor("close"));
    }
    return launcher.context().delivery.pace().Rate();
  }
};

TEST_F(DownloadLimitStart, TheClientFoldersChoiceSetsThePace) {
  client.Write("Online/limit.dat", "750K\r\n");
  EXPECT_EQ(StartAndReadPace(), 750 * kK);
}

TEST_F(DownloadLimitStart, TheRunsOwnLimitComesFirst) {
  client.Write("Online/limit.dat", "750K\r\n");
  launcher.context().limit_override = 3 * kM;
  EXPECT_EQ(StartAndReadPace(), 3 * kM);
}

TEST_F(DownloadLimitStart, WithoutAChoiceTheDeploymentsHolds) {
  client.Write("Online/limit.dat", "soon\r\n");
  launcher.context().delivery.pace().SetRate(123456);
  EXPECT_EQ(StartAndReadPace(), deployment::kDownloadLimit);
}

}  // namespace
