#include "patch/trust/updater/updater.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "patch/delivery/room.h"
#include "patch/trust/built_in_root.h"
#include "patch/trust/record_rules.h"
#include "patch/trust/record_state.h"
#include "patch/trust/updater/signed_versions.h"
#include "patch/version_server_client/patch_information.h"
#include "platform/disk_full.h"

namespace trust {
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

Updater::Updater(const std::string& public_key_hex) : enabled_(!public_key_hex.empty()) {
  if (enabled_) keys_valid_ = trust::BuiltInRoot(public_key_hex, &built_in_);
}

int Updater::EstablishNewest(UpdaterHost& host, std::int32_t& latest, std::int32_t& oldest) {
  if (!enabled_) return 1;
  if (!EstablishOnce(host)) return 0;
  Apply(host, latest, oldest);
  return 1;
}

int Updater::EstablishOnce(UpdaterHost& host) {
  if (trusted_) return 1;
  std::string why;
  if (!Establish(host, &why)) {
    host.LogDiagnostic("version record refused: " + why);
    return 0;
  }
  trusted_ = true;
  return 1;
}

// The version server only says which versions exist and where they lie;
// the signed record says both, so a client that trusted a record with
// mirrors can still patch while the server's address is down. The record
// asked is held to every rule it would be held to otherwise.
int Updater::StandInForServer(UpdaterHost& host, std::int32_t& latest, std::int32_t& oldest) {
  if (!enabled_ || !keys_valid_ || host.StopRequested()) return 0;
  trust::State state;
  std::string why;
  if (!trust::LoadState(host.InstallFolder(), &state, &why) || state.mirrors.empty()) return 0;
  host.LogDiagnostic("no version server answers; asking the mirrors of the last trusted version record");
  PatchInformation& info = PatchInformationRecord();
  info = PatchInformation{};
  SetField(info.notice_base, state.mirrors[0] + "/notice");
  SetField(info.file_list_base, state.mirrors[0] + "/lists");
  SetField(info.file_base, state.mirrors[0] + "/files");
  if (!EstablishOnce(host)) return 0;
  latest = record_.newest;
  Apply(host, latest, oldest);
  return info.version_count > 0 ? 1 : 0;
}

// The version server's file-list base first, then the mirrors of the last
// record trusted: a base that cannot be reached, answers with an error,
// or serves a record that is not taken (older, expired, badly signed)
// hands over to the next.
int Updater::Establish(UpdaterHost& host, std::string* why) {
  if (!keys_valid_) {
    *why = "the deployment's keys are malformed";
    return 0;
  }
  disk_full_ = false;
  trust::State state;
  if (!trust::LoadState(host.InstallFolder(), &state, why)) {
    stored_trust_broken_ = true;
    return 0;
  }
  std::vector<std::string> bases = {PatchInformationRecord().FileListBase()};
  for (const std::string& mirror : state.mirrors) {
    if (std::find(bases.begin(), bases.end(), mirror + "/lists") == bases.end()) bases.push_back(mirror + "/lists");
  }
  why->clear();
  // Mirrors that failed this run are asked last, as for every other file;
  // one whose record is not taken has failed.
  for (const std::string& base : host.Delivery().mirrors().Order(bases)) {
    std::string reason;
    if (TryBase(host, base, &reason)) return 1;
    if (host.StopRequested()) return 0;
    host.Delivery().mirrors().Failed(base);
    if (bases.size() > 1) host.LogDiagnostic("version record at " + base + " not taken: " + reason);
    *why += (why->empty() ? "" : "; ") + reason;
    if (stored_trust_broken_) return 0;
  }
  return 0;
}

int Updater::TryBase(UpdaterHost& host, const std::string& base, std::string* why) {
  trust::RootChain chain;
  if (!ReachRoot(host, base, &chain, why)) return 0;
  std::string text;
  if (Fetch(host, base + "/latest", trust::kRecordLimit, &text, why) != trust::FetchResult::kOk) return 0;
  return Accept(host, chain, text, why);
}

// One address of one base: the walk over the bases is Establish's.
trust::FetchResult Updater::Fetch(UpdaterHost& host, const std::string& url, std::size_t ceiling,
                                      std::string* text, std::string* why) {
  delivery::Room::Small got = host.Delivery().FetchFirst({url}, ceiling, {}, [&host] { return host.StopRequested(); });
  *text = std::move(got.body);
  *why = got.why;
  switch (got.failure) {
    case delivery::Failure::kNone: return trust::FetchResult::kOk;
    case delivery::Failure::kErrorPage: return trust::FetchResult::kHttpError;
    case delivery::Failure::kTooLarge: return trust::FetchResult::kTooLarge;
    default: return trust::FetchResult::kNetworkFailed;
  }
}

trust::RootFetch Updater::RootsAt(UpdaterHost& host, const std::string& base) {
  return [this, &host, base](std::uint32_t version, std::string* out, std::string* reason) {
    return Fetch(host, base + "/root/" + std::to_string(version), trust::kRootLimit, out, reason);
  };
}

// The stored chain walked again from the built-in root, then every newer
// root the server has; the chain is stored again when it grew.
int Updater::ReachRoot(UpdaterHost& host, const std::string& base, trust::RootChain* chain, std::string* why) {
  std::string stored;
  if (!trust::LoadStoredChain(host.InstallFolder(), &stored, why)) {
    stored_trust_broken_ = true;
    return 0;
  }
  trust::RootFetch fetch = RootsAt(host, base);
  if (!trust::WalkStoredChain(built_in_, stored, fetch, chain, why)) {
    stored_trust_broken_ = true;
    return 0;
  }
  chain_walked_ = true;
  bool grew = false;
  if (!trust::FollowRoots(fetch, chain, &grew, why)) return 0;
  if (chain->text != stored && !trust::SaveChain(host.InstallFolder(), *chain)) {
    NoteUnstored(host, "the root of trust", trust::kRootFile, chain->text.size(), why);
    return 0;
  }
  return 1;
}

namespace {

// What the stored state was vouched for by: a state from before the keys
// were kept names the root it was taken under.
trust::State WithKnownKeys(trust::State state, const trust::RootChain& chain) {
  if (state.keys_known) return state;
  const trust::Root* taken_under = chain.Find(state.root);
  state.keys = trust::RoleDigest((taken_under ? *taken_under : chain.Top()).timestamp);
  state.keys_known = true;
  return state;
}

}  // namespace

// Sequence, newest version and issue time are held against what the same
// timestamp keys signed before: once the root hands the record to other
// keys they start afresh, in whichever run first meets that root.
int Updater::Accept(UpdaterHost& host, const trust::RootChain& chain, const std::string& text,
                        std::string* why) {
  const trust::Root& root = chain.Top();
  trust::Record record;
  if (!trust::ReadVerifiedRecord(text, root.timestamp.keys, root.timestamp.threshold, &record, why)) return 0;
  if (record.root > root.version) {
    *why = "the version record names root " + std::to_string(record.root) + "; the newest root reached is " +
           std::to_string(root.version);
    return 0;
  }
  trust::State stored;
  if (!trust::LoadState(host.InstallFolder(), &stored, why)) {
    stored_trust_broken_ = true;
    return 0;
  }
  trust::State state = trust::UnderKeys(WithKnownKeys(stored, chain), trust::RoleDigest(root.timestamp));
  trust::RecordCheck check;
  check.record = &record;
  check.bytes = crypto::Sha256Of(text);
  check.state = &state;
  check.installed = host.InstalledVersion();
  check.installed_known = host.InstalledVersionKnown();
  check.now = static_cast<std::int64_t>(std::time(nullptr));
  if (!trust::CheckRecord(check, why)) {
    clock_suspect_ = clock_suspect_ || trust::ClockFarOff(check);
    return 0;
  }
  trust::State next = trust::Advance(state, record, check.bytes, check.now);
  next.root = root.version;
  if (!trust::SaveState(host.InstallFolder(), next)) {
    NoteUnstored(host, "the trust state", trust::kStateFile, trust::FormatState(next).size(), why);
    return 0;
  }
  clock_suspect_ = false;
  state_ = next;
  record_ = record;
  root_ = root;
  return 1;
}

// A record trusted but not stored would leave a later run free to take an
// older one: it is refused, and a full drive is told as the player's to
// mend rather than as the server's fault.
void Updater::NoteUnstored(UpdaterHost& host, const char* what, const char* file, std::size_t bytes,
                               std::string* why) {
  disk_full_ = platform::DiskFullFor(host.InstallFolder(), bytes);
  *why = std::string(what) + " cannot be stored in " + host.InstallFolder() + file +
         (disk_full_ ? " (the disk is full)" : "");
}

// The record decides which versions exist above the installed one; the
// version server's list is only a hint. The oldest patchable version is
// the server's unless it lies above the first signed version's base, so a
// server that names only versions above the signed ones cannot call a
// current client too old. The record's first mirror (when it names any)
// becomes the base of every file: the engine moves on to the next mirror
// for a file the first fails.
void Updater::Apply(UpdaterHost& host, std::int32_t& latest, std::int32_t& oldest) {
  PatchInformation& info = PatchInformationRecord();
  if (!record_.mirrors.empty()) {
    SetField(info.notice_base, record_.mirrors[0] + "/notice");
    SetField(info.file_list_base, record_.mirrors[0] + "/lists");
    SetField(info.file_base, record_.mirrors[0] + "/files");
  }
  if (latest != record_.newest) {
    host.LogDiagnostic("the version server names version " + std::to_string(latest) +
                           " as the newest; the signed version record names " + std::to_string(record_.newest));
  }
  std::vector<std::int32_t> server = info.ServerVersions();
  const std::int32_t signed_base = record_.versions.front() - 1;
  const std::int32_t base = server.empty() ? signed_base : std::min(server.front(), signed_base);
  std::vector<std::int32_t> merged = MergeSignedVersions({base}, record_.versions, record_.newest, kMaxServerVersions);
  for (std::size_t i = 0; i < merged.size(); ++i) info.versions[i] = merged[i];
  info.version_count = static_cast<std::int32_t>(merged.size());
  latest = record_.newest;
  oldest = base;
}

bool Updater::Trusted(Record* record, Root* root) const {
  if (!enabled_ || !trusted_) return false;
  *record = record_;
  *root = root_;
  return true;
}

std::string Updater::NoticeAddress(const std::string& notice_base, const std::string& name) {
  if (!enabled_ || !trusted_) return notice_base + "/" + name + ".txt";
  return notice_base + "/" + name + "." + std::to_string(record_.newest) + ".txt";
}

}  // namespace trust
