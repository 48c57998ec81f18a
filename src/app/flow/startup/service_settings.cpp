#include "app/flow/startup/service_settings.h"

#include <cstdint>

#include "app/flow/run/run_context.h"
#include "app/flow/startup/command_line_key.h"
#include "app/flow/startup/safe_format.h"
#include "config/run_text.h"
#include "platform/message_box.h"

namespace flow {
namespace {

constexpr std::uint32_t kSvKeyForJapan = 4;  // SVSetting bit 2: key required for nation 81
constexpr std::uint32_t kSvKeyAlways = 8;    // SVSetting bit 3: key required
constexpr std::int32_t kNationJapan = 81;

void FillFromStore(LauncherContext& ctx) {
  SelectedService& s = ctx.service;
  s.service_file_tag = 1001;
  s.server_group = ctx.config.ServerGroup();
  s.nation = ctx.config.Nation();
  s.service_type = ctx.config.ServiceType();
  ctx.current_local_version = ctx.config.ClientVersion();
}

int LoadRunTextsAndServices(LauncherContext& ctx) {
  if (ctx.config.LoadRunTexts() == 0) {
    ctx.Message(ctx.config.FormatTextMessage("ET_FAIL_TO_LOAD_RUNTEXT"), kCaptionStartup,
                platform::kMbIconError | kMbTopMost);
    return 0;
  }
  return ctx.config.BuildServiceList();
}

// Services with a server group let the user pick the region later; the
// others are found by nation and type now.
int ChooseService(LauncherContext& ctx) {
  SelectedService& s = ctx.service;
  s.return_page_address = ctx.config.ReturnPageAddress();
  s.service_folder_name = ctx.config.ServiceLanguageName();
  s.page_text_numbers[0] = 41;
  s.page_text_numbers[1] = 38;
  s.page_text_numbers[2] = 44;
  std::uint32_t word = s.server_group != 0 ? 3u : 0u;
  for (std::uint32_t& w : s.button_words) w = word;
  if (s.server_group != 0) {
    if (ctx.config.Services().empty()) return 0;
    s.install_path_item_name = ctx.config.FirstServiceInstallItem();
    s.version_server_address.clear();
    return 1;
  }
  return ctx.config.FindService(s.nation, s.service_type, s);
}

int CheckKeyIfAsked(LauncherContext& ctx) {
  std::uint32_t sv = ctx.config.SVSetting();
  bool japan_key = (sv & kSvKeyForJapan) && ctx.service.nation == kNationJapan;
  int checks = (japan_key ? 1 : 0) + ((sv & kSvKeyAlways) ? 1 : 0);
  std::string command_line = checks ? ctx.system.CommandLine() : std::string();
  for (int i = 0; i < checks; ++i) {
    int ok = CheckCommandLineKey(command_line, ctx.command_line_copy, [&ctx](const char* text) {
      ctx.Message(text, ctx.system.ApplicationName(), platform::kMbOk);
    });
    if (ok == 0) {
      ctx.system.OpenPage(ctx.service.return_page_address);
      return 0;
    }
  }
  return 1;
}

void ShowVersionLabel(LauncherContext& ctx) {
  double shown = static_cast<std::uint32_t>(ctx.current_local_version) / 10000.0;
  ctx.view.SetControlText(kVersionLabel, FormatOneDouble(GetRunText(48), shown));
  ctx.view.ShowControl(kVersionLabel, true);
}

}  // namespace

int ApplyServiceSettings(LauncherContext& ctx) {
  ctx.working_folder = ctx.system.CurrentFolder();
  FillFromStore(ctx);
  if (LoadRunTextsAndServices(ctx) == 0) return 0;
  if (ChooseService(ctx) == 0) return 0;
  ctx.system.RecordInstallFolder(ctx.service, ctx.config.SVSetting());
  if (CheckKeyIfAsked(ctx) == 0) return 0;
  ShowVersionLabel(ctx);
  ctx.YieldStep();
  ctx.install_folder = ctx.working_folder + "\\";
  ctx.temporary_folder = ctx.install_folder + "Temporary ZeruVoroz\\";
  ctx.view.ApplyServiceLook(ctx.service);
  return 1;
}

}  // namespace flow
