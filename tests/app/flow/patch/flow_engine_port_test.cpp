// The flow's port onto the real engine: what it hands the engine from the
// launcher's system before the first transfer.
#include <gtest/gtest.h>

#include <filesystem>

#include "../ports/flow_fakes.h"
#include "app/flow/patch/engine_port.h"
#include "app/flow/run/run_context.h"
#include "fault_server.h"

namespace {

// The agent name of every request is the program's base name, whatever the
// program file is called.
TEST(EnginePortTest, RequestsCarryTheProgramsNameAsAgent) {
  FaultServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"},
                      std::chrono::milliseconds(0), true, true});
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("flow_agent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  std::filesystem::path start = std::filesystem::current_path();

  flowtest::EventLog log;
  flowtest::FakeView view(log);
  flowtest::FakeSystem system(log);
  flowtest::FakeConfig config(log);
  system.application_name = "Tolmark-Run2";
  flow::EnginePort port;
  flow::LauncherContext ctx(view, system, config, port);
  ctx.install_folder = folder.string() + "/";
  ctx.temporary_folder = folder.string() + "/";
  port.Bind(ctx);
  ASSERT_EQ(port.SetContext(), 1);  // as the worker prepares the engine
  int result = port.DownloadSmallFile("http://127.0.0.1:" + std::to_string(server.port()) + "/list", "list");

  std::filesystem::current_path(start);  // the transfer works in the temporary folder
  bool stored = std::filesystem::exists(folder / "list");
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(stored) << "the list lands in the context's temporary folder";
  EXPECT_EQ(result, 1);
  EXPECT_NE(server.Requests().find("\r\nUser-Agent: Tolmark-Run2\r\n"), std::string::npos) << server.Requests();
}

}  // namespace
