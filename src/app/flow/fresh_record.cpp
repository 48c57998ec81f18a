#include "app/flow/fresh_record.h"

#include <ctime>

#include "app/flow/launcher_context.h"
#include "app/flow/signed_versions.h"
#include "patch/trust/bounded_fetch.h"
#include "patch/trust/record_rules.h"
#include "patch/trust/record_state.h"
#include "patch/trust/run_record.h"
#include "patch/version/patch_information.h"
#include "platform/http_transport.h"

namespace flow {

FreshRecord::FreshRecord(const std::string& public_key_hex) : enabled_(!public_key_hex.empty()) {
  crypto::PublicKey key{};
  if (enabled_ && crypto::FromHex(public_key_hex, &key)) keys_.push_back(key);
}

int FreshRecord::EstablishNewest(LauncherContext& ctx, std::int32_t& latest) {
  if (!enabled_) return 1;
  if (!trusted_) {
    std::string text, why;
    if (!Fetch(ctx, &text, &why) || !Accept(ctx, text, &why)) {
      ctx.view.LogDiagnostic("version record refused: " + why);
      return 0;
    }
    trusted_ = true;
  }
  Apply(ctx, latest);
  return 1;
}

int FreshRecord::Fetch(LauncherContext& ctx, std::string* text, std::string* why) {
  platform::HttpOptions options;
  std::string agent = ctx.system.ApplicationName();
  if (!agent.empty()) options.agent = agent;
  std::unique_ptr<platform::HttpTransport> transport = platform::CreateHttpTransport(options);
  std::string url = PatchInformationRecord().FileListBase() + "/latest";
  return trust::FetchBounded(*transport, url, trust::kRecordLimit, text, why) == trust::FetchResult::kOk ? 1 : 0;
}

int FreshRecord::Accept(LauncherContext& ctx, const std::string& text, std::string* why) {
  trust::Record record;
  if (!trust::ReadVerifiedRecord(text, keys_, 1, &record, why)) return 0;
  trust::State state;
  if (!trust::LoadState(ctx.install_folder, &state, why)) return 0;
  trust::RecordCheck check;
  check.record = &record;
  check.bytes = crypto::Sha256Of(text);
  check.state = &state;
  check.installed = ctx.current_local_version;
  check.installed_known = !ctx.local_version_unknown;
  check.now = static_cast<std::int64_t>(std::time(nullptr));
  if (!trust::CheckRecord(check, why)) return 0;
  if (!trust::SaveState(ctx.install_folder, trust::Advance(state, record, check.bytes))) {
    *why = "the trust state cannot be stored in " + ctx.install_folder + trust::kStateFile;
    return 0;
  }
  record_ = record;
  trust::SetRunRecord(record);
  return 1;
}

// The version server's list, as the query left it, becomes the signed one.
void FreshRecord::Apply(LauncherContext& ctx, std::int32_t& latest) {
  PatchInformation& info = PatchInformationRecord();
  if (latest != record_.newest) {
    ctx.view.LogDiagnostic("the version server names version " + std::to_string(latest) +
                           " as the newest; the signed version record names " + std::to_string(record_.newest));
  }
  std::vector<std::int32_t> merged =
      MergeSignedVersions(info.ServerVersions(), record_.versions, record_.newest, kMaxServerVersions);
  for (std::size_t i = 0; i < merged.size(); ++i) info.versions[i] = merged[i];
  info.version_count = static_cast<std::int32_t>(merged.size());
  latest = record_.newest;
}

std::string FreshRecord::NoticeAddress(const std::string& notice_base, const std::string& name) {
  if (!enabled_ || !trusted_) return notice_base + "/" + name + ".txt";
  return notice_base + "/" + name + "." + std::to_string(record_.newest) + ".txt";
}

}  // namespace flow
