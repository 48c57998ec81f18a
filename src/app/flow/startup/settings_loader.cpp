#include "app/flow/startup/settings_loader.h"

#include <string>

#include "app/flow/run/run_context.h"
#include "platform/message_box.h"

namespace flow {
namespace {

constexpr unsigned kErrorBox = platform::kMbIconError | kMbTopMost;
constexpr char kMutexName[] = "tm051130cat";

struct LoadStep {
  int (LauncherConfig::*load)();
  const char* fixed_text;  // shown as it stands, or
  const char* error_key;   // formatted from the error text table
};

constexpr LoadStep kLoadSteps[] = {
    {&LauncherConfig::LoadSystemGts, "Starting Error [002]\n\n  Fail to Load < System.gts > Files!", nullptr},
    {&LauncherConfig::LoadErrorTexts, "Starting Error [002]\n\n  Fail to Load < ErrorText_Eng.dat > Files!", nullptr},
    {&LauncherConfig::ReadNationFile, nullptr, "ET_FAIL_TO_LOAD_NTN"},
    {&LauncherConfig::LoadSystemGcs, nullptr, "ET_FAIL_TO_LOAD_SYSTEM_GCS"},
    {&LauncherConfig::SelectSettings, nullptr, "ET_FAIL_TO_SET_SETTINGS"},
    {&LauncherConfig::ReadVersionFile, nullptr, "ET_FAIL_TO_READ_VERSION"},
};

struct OptionLevel {
  AccessLevel level;
  const char* text;
};

constexpr OptionLevel kOptionLevels[] = {
    {AccessLevel::kDeveloper, "Developer Option was initialized!"},
    {AccessLevel::kAdministrator, "Administrator Option was initialized!"},
    {AccessLevel::kService, "Service Option was initialized!"},
};

}  // namespace

int LoadSettingsFiles(LauncherContext& ctx) {
  for (const LoadStep& step : kLoadSteps) {
    if ((ctx.config.*step.load)() != 0) continue;
    // An unreadable version file is repaired where the patch set is signed.
    if (step.load == &LauncherConfig::ReadVersionFile && ctx.engine.CanRepair()) {
      ctx.local_version_unknown = true;
      continue;
    }
    std::string text = step.fixed_text ? std::string(step.fixed_text) : ctx.config.FormatTextMessage(step.error_key);
    ctx.Message(text, kCaptionStartup, kErrorBox);
    return 0;
  }
  return 1;
}

int RunAdminOptionCheck(LauncherContext& ctx) {
  if (!ctx.system.NamedMutexExisted(kMutexName)) return 0;
  bool any = false;
  for (const OptionLevel& option : kOptionLevels) {
    if (ctx.config.CheckOptionFile(option.level) == 0) continue;
    any = true;
    ctx.Message(option.text, kCaptionOption, platform::kMbIconInformation | kMbTopMost);
  }
  if (any) return kAdminOptionsActive;
  ctx.Message("Fail to load admin options!\n\nTolmark will be started as default option.", kCaptionOption,
              kErrorBox);
  return 0;
}

}  // namespace flow
