// The engine object and its plain transfers: opening an address and
// fetching a small file (version list, delete list, patch notes).
#include <cstdio>

#include "config/run_text.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/step_yield.h"
#include "platform/file_system.h"

CHTTPDownloader::CHTTPDownloader() = default;
// A plan still being made reads the download list and the folders.
CHTTPDownloader::~CHTTPDownloader() { AwaitChunkPlan(); }

platform::HttpTransport& CHTTPDownloader::Transport(int slot) { return room_->TransportOf(room_->HeldSlot(slot)); }
char* CHTTPDownloader::TransferBuffer(int slot) { return room_->BufferOf(room_->HeldSlot(slot)); }

bool CHTTPDownloader::Stopped() const {
  if (!owner_) return false;
  owner_->WaitWhileHeld();
  return owner_->StopRequested();
}

void CHTTPDownloader::YieldStep() const {
  if (owner_) owner_->WaitWhileHeld();
  engine::Yield();
}

void CHTTPDownloader::Status(int field, const char* text) {
  if (owner_) owner_->ShowStatusText(field, text);
}

void CHTTPDownloader::BeginDelivery() {
  delivery::Ledger& ledger = room_->ledger();
  ledger.Start();
  for (const PatchFileEntry* entry : download_list_) ledger.Plan(entry, entry->archiveBytes);
}

void CHTTPDownloader::Delivered(const PatchFileEntry* entry, std::uint64_t position) {
  room_->ledger().Reach(entry, position);
  if (owner_) owner_->ShowDelivery(room_->ledger().Read());
}

void CHTTPDownloader::DeliveredWhole(const PatchFileEntry* entry) {
  room_->ledger().Finish(entry);
  if (owner_) owner_->ShowDelivery(room_->ledger().Read());
}

std::string CHTTPDownloader::InstallFolder() const { return owner_ ? owner_->InstallFolder() : std::string(".\\"); }

std::string CHTTPDownloader::TemporaryFolder() const {
  return owner_ ? owner_->TemporaryFolder() : std::string(".\\Temporary ZeruVoroz\\");
}

int CHTTPDownloader::SetContext(PatchHost* owner) {
  owner_ = owner;
  // The mirrors of the record this run trusts, if any.
  room_->mirrors().SetBases(trusted_ ? trusted_->record.mirrors : std::vector<std::string>());
  patchfs::RemoveFile(InstallFolder() + "delete.txt");
  return 1;
}

int CHTTPDownloader::OpenUrl(const char* address) { return OpenAddress(address, false); }

int CHTTPDownloader::OpenAddress(const char* address, bool head_only, int slot, bool quiet, std::int64_t limit) {
  return OpenWith(address, [head_only](platform::HttpTransport& t, const std::string& url) {
    return head_only ? t.OpenHead(url) : t.Open(url);
  }, slot, quiet, 0, limit);
}

int CHTTPDownloader::OpenWith(const char* address, const OpenRequest& open, int slot, bool quiet,
                              std::int64_t offset, std::int64_t limit) {
  const std::string wanted = address ? address : "";
  std::vector<std::string> tries = room_->mirrors().Candidates(wanted);
  for (std::size_t i = 0; i < tries.size(); ++i) {
    const bool last = i + 1 == tries.size();
    LimitBody(wanted, offset, limit, slot);
    int opened = OpenOnce(tries[i], open, slot, quiet || !last);
    if (opened && (last || Transport(slot).Status() < 400)) return opened;
    room_->mirrors().Failed(tries[i]);
    if (!last && owner_) owner_->LogDiagnostic("mirror failed, trying the next: " + tries[i]);
  }
  return 0;
}

platform::HttpTransport::OpenResult CHTTPDownloader::OpenOneMirror(const std::string& address, const OpenRequest& open,
                                                                   int slot, const std::string& wanted,
                                                                   std::int64_t offset) {
  CloseInternetHandles(slot);
  std::string url;
  if (!delivery::RequestUrl(address, &url)) return platform::HttpTransport::OpenResult::kSessionFailed;
  LimitBody(wanted, offset, -1, slot);
  return open(Transport(slot), url);
}

int CHTTPDownloader::OpenOnce(const std::string& address, const OpenRequest& open, int slot, bool quiet) {
  CloseInternetHandles(slot);
  std::string url;
  if (!delivery::RequestUrl(address, &url)) return 0;
  platform::HttpTransport& t = Transport(slot);
  switch (open(t, url)) {
    case platform::HttpTransport::OpenResult::kOk:
      return 1;
    case platform::HttpTransport::OpenResult::kSessionFailed:
      if (!quiet) engine::ShowNotice(GetRunText(12));
      return 0;
    default:
      if (!quiet) engine::ShowNotice(GetRunText(55));
      return 0;
  }
}

void CHTTPDownloader::LimitBody(const std::string& address, std::int64_t offset, std::int64_t limit, int slot) {
  auto it = ceilings_.find(address);
  if (it != ceilings_.end()) {
    std::int64_t left = static_cast<std::int64_t>(it->second) - offset;
    limit = left < 0 ? 0 : left;
  }
  if (limit >= 0) Transport(slot).LimitBody(limit);
}

void CHTTPDownloader::CloseInternetHandles(int slot) { Transport(slot).Close(); }

void CHTTPDownloader::RefuseLargeSmallFile(const char* name, int slot, bool quiet) {
  CloseInternetHandles(slot);
  if (quiet) return;
  engine::ShowError(std::string("The file ") + name + " from the patch server is larger than 16 MB and was refused.");
}

// The notes and the delete list are held to the newest manifest as they
// arrive, so a mirror serving other ones is passed over; their steps check
// them again and say why when every mirror's copy was refused.
int CHTTPDownloader::DownloadSmallFile(const char* address, const char* name) {
  Accept accept;
  const std::string file = name ? name : "";
  if (verifier_.Enabled() && file == "readme.txt")
    accept = [this](const std::string& path) { return verifier_.CheckNotes(path); };
  if (verifier_.Enabled() && file == "delete.txt")
    accept = [this](const std::string& path) { return verifier_.CheckDeleteList(path); };
  int fetched = FetchSmallFile(address, name, SmallFileNotice::kLoud, accept);
  // Every copy refused: kept for the step's own check, which tells why.
  return fetched || small_file_refused_ ? 1 : 0;
}

// The room asks every mirror in turn, whatever failed (no answer, an error
// page, a body cut short, too long, or refused by `accept`); only when all
// of them failed is the last failure told, as a single server's always was.
// The body goes to its file as it arrives, so a file that cannot be written
// ends its transfer at once.
int CHTTPDownloader::FetchSmallFile(const char* address, const char* name, SmallFileNotice notice,
                                    const Accept& accept) {
  const bool quiet = notice == SmallFileNotice::kSilent;
  delivery::Room::Lease lease(*room_);
  std::string folder = TemporaryFolder();
  patchfs::CreateFolder(folder);
  const std::string path = folder + name;
  patchfs::File out;
  std::size_t refused = 0;
  bool close_failed = false;
  auto sink = [&](const char* data, std::size_t size) {
    if (!data) {  // a new mirror's body: the file starts again
      // The last mirror's file is closed first: its buffered bytes must not
      // land in the new one after it is cut.
      out.reset();
      out = patchfs::Open(path, "wb");
      return static_cast<bool>(out);
    }
    if (std::fwrite(data, 1, size, out.get()) != size) {
      refused = size;
      return false;
    }
    return true;
  };
  auto take = [&](const std::string&) {
    // The last bytes reach the disk as the file closes; a failure then is
    // the drive's, told below, and no other mirror is asked.
    close_failed = std::fclose(out.release()) != 0;
    return close_failed || !accept || accept(path);
  };
  delivery::Room::Small got = room_->FetchSmall(address ? address : "", kSmallFileLimit, take,
                                                [this] { return Stopped(); }, sink);
  out.reset();
  if (got.failure == delivery::Failure::kUnwritable) return RefuseUnwritable(path, refused, lease.index(), quiet);
  if (!quiet) {
    small_file_absent_ = got.absent;
    small_file_refused_ = got.failure == delivery::Failure::kRefused;
  }
  if (owner_ && got.failure == delivery::Failure::kNone)
    for (const std::string& failed : got.failed) owner_->LogDiagnostic("mirror failed, trying the next: " + failed);
  if (got.failure == delivery::Failure::kNone) return close_failed ? RefuseUnwritable(path, 0, lease.index(), quiet) : 1;
  patchfs::RemoveFile(path);
  if (owner_ && got.failure != delivery::Failure::kStopped) owner_->LogDiagnostic(std::string(name) + " not fetched: " + got.why);
  TellSmallFailure(got, name, notice);
  return 0;
}

void CHTTPDownloader::TellSmallFailure(const delivery::Room::Small& got, const char* name, SmallFileNotice notice) {
  if (notice == SmallFileNotice::kSilent) return;
  switch (got.failure) {
    // An answer that never came has always been told twice: no connection
    // (or no answer), then nothing to read.
    case delivery::Failure::kNoSession:
    case delivery::Failure::kNoRequest:
      engine::ShowNotice(GetRunText(got.failure == delivery::Failure::kNoSession ? 12 : 55));
      engine::ShowNotice(GetRunText(56));
      break;
    case delivery::Failure::kErrorPage:
      if (notice == SmallFileNotice::kLoud) engine::ShowNotice(GetRunText(54));
      break;
    case delivery::Failure::kBrokenOff: engine::ShowNotice(GetRunText(54)); break;
    case delivery::Failure::kNotQueried: engine::ShowNotice(GetRunText(56)); break;
    case delivery::Failure::kTooLarge: RefuseLargeSmallFile(name, 0, false); break;
    default: break;  // refused by its check (the caller says why) or stopped
  }
}
