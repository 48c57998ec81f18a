// tolmark-launch: the launcher's whole flow in a console, run in the client
// folder (the current directory). Message boxes are printed with their
// captions; questions get the answer of --answer.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/flow/run/runtime.h"
#include "app/flow/startup/default_system.h"
#include "app/launcher_update.h"
#include "console_view.h"
#include "launch_options.h"
#include "patch/version_server_client/version_settings.h"
#include "platform/http_transport.h"
#include "platform/own_program.h"
#include "usage_error.h"

namespace {

// Exit statuses, one per way the run can end.
enum ExitStatus : int {
  // These numbers are repeated in kUsage and seen by calling scripts, so a change here has to be
  // made there too.
  kClientStarted = 0,
  kStartupFailed = 1,
  kVersionQueryFailed = 2,
  kPatchFailed = 3,
  kStopped = 4,
  kOldVersion = 5,
  kClosedByUser = 6,
  kClientNotStarted = 7,
  kRecordRefused = 8,
  kLauncherRestarted = 9,
  kBadUsage = 64,
};

std::atomic<bool> g_exit_pressed{false};

// Does no more than set an atomic flag, because it can interrupt the program at any point;
// RunUntilClosed does the actual work.
extern "C" void OnInterrupt(int) { g_exit_pressed = true; }

const char kUsage[] =
    "usage: tolmark-launch [--answer yes|no] [--version-port N] [--repair] [--parallel N]\n"
    "                      [--limit-rate RATE] [KEY-WORDS...]\n"
    "Runs the launcher in the current folder (the client folder): loads the\n"
    "settings, asks the version server, patches when needed and starts Tolmark.exe.\n"
    "  --answer yes|no   answer to every question (default no); Ctrl+C presses Exit\n"
    "  --version-port N  reach the version server on port N instead of 4011 (tests)\n"
    "  --repair          check every game file against the signed patch set and fetch\n"
    "                    only what is missing or damaged (the repaired files go to stderr)\n"
    "  --parallel N      fetch up to N archives at once (1 to 4; 1: one after another)\n"
    "  --limit-rate RATE hold every download together to RATE bytes a second, for this run\n"
    "                    only: 500K, 2M, 1.5M (K = 1024, M = 1024 x 1024; at least 1K);\n"
    "                    0 or none: no limit. Without it the client folder's choice holds\n"
    "                    (Online\\limit.dat, set from run.exe's system menu), else the\n"
    "                    deployment's [patch] download_limit\n"
    "  --rate-window MS  end a transfer slower than 1 KiB/s over MS milliseconds (and one\n"
    "                    silent for MS) instead of over 30 s (tests)\n"
    "  KEY-WORDS         the launcher's command line, joined by spaces\n"
    "exit status: 0 client started, 1 startup failed, 2 version query failed,\n"
    "             3 patch failed, 4 stopped, 5 client too old, 6 closed,\n"
    "             7 the client could not be started,\n"
    "             8 the patch server's version record could not be trusted (signature,\n"
    "               expiry, an older record or version than already trusted, or none\n"
    "               reachable); the reason goes to standard error,\n"
    "             9 the patch replaced this program; its new version was started with\n"
    "               the same arguments and goes on (it starts the client),\n"
    "             64 a wrong or missing argument (one line on standard error names it)\n";

int StatusOf(flow::Outcome outcome) {
  switch (outcome) {
    case flow::Outcome::kClientStarted:
      return kClientStarted;
    case flow::Outcome::kVersionQueryFailed:
      return kVersionQueryFailed;
    case flow::Outcome::kPatchFailed:
      return kPatchFailed;
    case flow::Outcome::kStopped:
      return kStopped;
    case flow::Outcome::kOldVersion:
      return kOldVersion;
    case flow::Outcome::kClosedByUser:
      return kClosedByUser;
    case flow::Outcome::kClientNotStarted:
      return kClientNotStarted;
    case flow::Outcome::kRecordRefused:
      return kRecordRefused;
    case flow::Outcome::kLauncherRestarted:
      return kLauncherRestarted;
    // An outcome without a case of its own is reported as a failed startup, so a new one needs a
    // case here to be told apart.
    default:
      return kStartupFailed;
  }
}

// The window's message loop, in console form: the close request, Ctrl+C as
// the exit button, and the notice page's confirm button.
void RunUntilClosed(flow::Launcher& launcher, launchtool::ConsoleView& view) {
  for (;;) {
    // Each pass waits at most 50 ms, which bounds how long an idle loop takes to notice Ctrl+C or
    // a notice page. WaitForClose has consumed the request by the time OnClose is asked, so if
    // OnClose returns false the loop runs on until another request comes.
    if (view.WaitForClose(50) && launcher.OnClose()) return;
    // Read and cleared in one step, so a press cannot be lost between the two. Several presses
    // before a pass count as one.
    if (g_exit_pressed.exchange(false)) launcher.PressExit();
    if (view.TakeNoticePage()) {
      // The notice is a question like the others, so --answer settles it: yes confirms, no sends
      // the close message instead.
      if (view.answer_yes()) {
        launcher.ConfirmNotice();
      } else {
        launcher.OnCloseMessage(flow::kCloseMessageParam);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  launchtool::Options options;
  // Help is recognised only as the first argument. Later on, "--help" is refused as an unknown
  // option and "-h" joins the key words.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string error;
  if (!launchtool::ParseOptions(argc, argv, options, &error)) {
    return toolargs::UsageError("tolmark-launch", error, kBadUsage);
  }
  // Zero means the option was not given, since the parser accepts neither a port nor a window of
  // 0. Both overrides are set before the runtime that goes online is built.
  if (options.version_port) OverrideVersionServerPortForTesting(options.version_port);
  if (options.rate_window_ms) platform::OverrideRateWindowForTesting(options.rate_window_ms);
  // Installed ahead of the loop that reads the flag: a Ctrl+C during startup is remembered and
  // becomes an Exit press on the first pass.
  std::signal(SIGINT, OnInterrupt);
  // A launcher update left half done is finished before anything else.
  if (!app::BeginLauncherRun(platform::RunningProgramPath()).go_on) {
    // The view does not exist yet, so the line is printed directly, in the same "exit: N" form as
    // at the end of a full run.
    std::printf("exit: %d\n", kLauncherRestarted);
    return kLauncherRestarted;
  }

  // The view and the system come before the runtime that is given them, and so outlive it, as
  // locals are destroyed in reverse order. From here on message boxes and diagnostics reach the
  // console.
  launchtool::ConsoleView view(stdout, options.answer_yes);
  flow::DefaultSystem system("", options.command_line, "tolmark-launch");
  flow::LauncherRuntime runtime(view, system);
  // The context is filled before Start, so the run has these choices from its first step.
  runtime.launcher().context().repair_requested = options.repair;
  // 0 means not given and leaves the context's own slot count alone.
  if (options.parallel > 0) runtime.launcher().context().transfer_slots = options.parallel;
  // Handed over without a test: an empty optional already says that no rate was given, while 0 is
  // a choice of its own.
  runtime.launcher().context().limit_override = options.limit_rate;
  runtime.launcher().Start();
  RunUntilClosed(runtime.launcher(), view);
  // Read only after the loop has ended, when the launcher has agreed to close.
  int status = StatusOf(runtime.launcher().outcome());
  // Goes through the view, not printf, so that a progress line still live is wiped first.
  view.PrintLine("exit: " + std::to_string(status));
  return status;
}
