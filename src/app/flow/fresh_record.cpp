#include "app/flow/fresh_record.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "app/flow/launcher_context.h"
#include "app/flow/signed_versions.h"
#include "patch/trust/bounded_fetch.h"
#include "patch/trust/built_in_root.h"
#include "patch/trust/root_chain.h"
#include "patch/trust/record_rules.h"
#include "patch/trust/record_state.h"
#include "patch/trust/run_record.h"
#include "patch/version/patch_information.h"
#include "platform/http_transport.h"

namespace flow {
namespace {

// A base in a fixed field of the record; one that does not fit is left out
// rather than cut (mirror bases of up to 127 bytes fit).
template <std::size_t N>
void SetField(char (&field)[N], const std::string& text) {
  if (text.size() >= N) return;
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
}

}  // namespace

FreshRecord::FreshRecord(const std::string& public_key_hex) : enabled_(!public_key_hex.empty()) {
  if (enabled_) keys_valid_ = trust::BuiltInRoot(public_key_hex, &built_in_);
}

int FreshRecord::EstablishNewest(LauncherContext& ctx, std::int32_t& latest) {
  if (!enabled_) return 1;
  if (!EstablishOnce(ctx)) return 0;
  Apply(ctx, latest);
  return 1;
}

int FreshRecord::EstablishOnce(LauncherContext& ctx) {
  if (trusted_) return 1;
  std::string why;
  if (!Establish(ctx, &why)) {
    ctx.view.LogDiagnostic("version record refused: " + why);
    return 0;
  }
  trusted_ = true;
  return 1;
}

// The version server only says which versions exist and where they lie;
// the signed record says both, so a client that trusted a record with
// mirrors can still patch while the server's address is down. The record
// asked is held to every rule it would be held to otherwise.
int FreshRecord::StandInForServer(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) {
  if (!enabled_ || !keys_valid_ || ctx.StopRequested()) return 0;
  trust::State state;
  std::string why;
  if (!trust::LoadState(ctx.install_folder, &state, &why) || state.mirrors.empty()) return 0;
  ctx.view.LogDiagnostic("no version server answers; asking the mirrors of the last trusted version record");
  PatchInformation& info = PatchInformationRecord();
  info = PatchInformation{};
  SetField(info.notice_base, state.mirrors[0] + "/notice");
  SetField(info.file_list_base, state.mirrors[0] + "/lists");
  SetField(info.file_base, state.mirrors[0] + "/files");
  if (!EstablishOnce(ctx)) return 0;
  latest = record_.newest;
  Apply(ctx, latest);
  if (info.version_count <= 0) return 0;
  oldest = info.versions[0];
  return 1;
}

// The version server's file-list base first, then the mirrors of the last
// record trusted: a base that cannot be reached, answers with an error,
// or serves a record that is not taken (older, expired, badly signed)
// hands over to the next.
int FreshRecord::Establish(LauncherContext& ctx, std::string* why) {
  if (!keys_valid_) {
    *why = "the deployment's keys are malformed";
    return 0;
  }
  platform::HttpOptions options;
  std::string agent = ctx.system.ApplicationName();
  if (!agent.empty()) options.agent = agent;
  transport_ = platform::CreateHttpTransport(options);
  trust::State state;
  if (!trust::LoadState(ctx.install_folder, &state, why)) return 0;
  std::vector<std::string> bases = {PatchInformationRecord().FileListBase()};
  for (const std::string& mirror : state.mirrors) {
    if (std::find(bases.begin(), bases.end(), mirror + "/lists") == bases.end()) bases.push_back(mirror + "/lists");
  }
  why->clear();
  for (const std::string& base : bases) {
    std::string reason;
    if (TryBase(ctx, base, &reason)) return 1;
    if (bases.size() > 1) ctx.view.LogDiagnostic("version record at " + base + " not taken: " + reason);
    *why += (why->empty() ? "" : "; ") + reason;
  }
  return 0;
}

int FreshRecord::TryBase(LauncherContext& ctx, const std::string& base, std::string* why) {
  trust::Root root;
  if (!trust::LoadStoredRoot(ctx.install_folder, built_in_, &root, why)) return 0;
  trust::Role timestamp_before = root.timestamp;
  if (!ReachRoot(ctx, base, &root, why)) return 0;
  std::string text;
  if (Fetch(base + "/latest", trust::kRecordLimit, &text, why) != trust::FetchResult::kOk) return 0;
  return Accept(ctx, root, !(root.timestamp == timestamp_before), text, why);
}

trust::FetchResult FreshRecord::Fetch(const std::string& url, std::size_t ceiling, std::string* text,
                                      std::string* why) {
  return trust::FetchBounded(*transport_, url, ceiling, text, why);
}

// Every newer root the server has, each step stored as it is taken.
int FreshRecord::ReachRoot(LauncherContext& ctx, const std::string& base, trust::Root* root, std::string* why) {
  std::string text;
  auto fetch = [this, &base](std::uint32_t version, std::string* out, std::string* reason) {
    return Fetch(base + "/root/" + std::to_string(version), trust::kRootLimit, out, reason);
  };
  if (!trust::FollowRoots(fetch, root, &text, why)) return 0;
  if (!text.empty() && !trust::SaveRoot(ctx.install_folder, text)) {
    *why = "the root of trust cannot be stored in " + ctx.install_folder + trust::kRootFile;
    return 0;
  }
  trust::SetRunRoot(*root);
  return 1;
}

// A new set of timestamp keys starts the sequence afresh: records signed
// by the old keys are refused by their signatures now, and the new keys'
// first record need not outnumber a sequence an old key may have driven up.
int FreshRecord::Accept(LauncherContext& ctx, const trust::Root& root, bool timestamp_keys_changed,
                        const std::string& text, std::string* why) {
  trust::Record record;
  if (!trust::ReadVerifiedRecord(text, root.timestamp.keys, root.timestamp.threshold, &record, why)) return 0;
  if (record.root > root.version) {
    *why = "the version record names root " + std::to_string(record.root) + "; the newest root reached is " +
           std::to_string(root.version);
    return 0;
  }
  trust::State state;
  if (!trust::LoadState(ctx.install_folder, &state, why)) return 0;
  if (timestamp_keys_changed) {
    state.sequence = 0;
    state.record = {};
  }
  trust::RecordCheck check;
  check.record = &record;
  check.bytes = crypto::Sha256Of(text);
  check.state = &state;
  check.installed = ctx.current_local_version;
  check.installed_known = !ctx.local_version_unknown;
  check.now = static_cast<std::int64_t>(std::time(nullptr));
  if (!trust::CheckRecord(check, why)) return 0;
  trust::State next = trust::Advance(state, record, check.bytes);
  next.root = root.version;
  if (!trust::SaveState(ctx.install_folder, next)) {
    *why = "the trust state cannot be stored in " + ctx.install_folder + trust::kStateFile;
    return 0;
  }
  record_ = record;
  trust::SetRunRecord(record);
  return 1;
}

// The version server's list, as the query left it, becomes the signed one,
// and the record's first mirror (when it names any) the base of every file:
// the engine moves on to the next mirror for a file the first fails.
void FreshRecord::Apply(LauncherContext& ctx, std::int32_t& latest) {
  PatchInformation& info = PatchInformationRecord();
  if (!record_.mirrors.empty()) {
    SetField(info.notice_base, record_.mirrors[0] + "/notice");
    SetField(info.file_list_base, record_.mirrors[0] + "/lists");
    SetField(info.file_base, record_.mirrors[0] + "/files");
  }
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
