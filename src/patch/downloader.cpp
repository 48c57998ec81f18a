// The engine object and its plain transfers: opening an address and
// fetching a small file (version list, delete list, patch notes).
#include <cstdio>

#include "config/run_text.h"
#include "patch/engine_support.h"
#include "patch/file_system.h"
#include "patch/http_downloader.h"
#include "patch/trust/run_record.h"

CHTTPDownloader::CHTTPDownloader() = default;

CHTTPDownloader::~CHTTPDownloader() {
  for (int i = 0; i < kMaxTransferSlots; ++i) CloseInternetHandles(i);
}

// Every transport is destroyed, whether in use or not, so no transfer may be running and no
// reference from Transport() may be kept across this call. The buffers stay.
void CHTTPDownloader::SetHttpOptions(const platform::HttpOptions& options) {
  http_options_ = options;
  for (TransferSlot& slot : slots_) slot.transport.reset();
}

// Each slot is used by one thread at a time, so making it needs no lock.
CHTTPDownloader::TransferSlot& CHTTPDownloader::Slot(int slot) {
  // A number out of range falls back to slot 0 and shares its transport and buffer, so it must not
  // be used beside a transfer on slot 0.
  if (slot < 0 || slot >= kMaxTransferSlots) slot = 0;
  return slots_[slot];
}

platform::HttpTransport& CHTTPDownloader::Transport(int slot) {
  TransferSlot& s = Slot(slot);
  if (!s.transport) s.transport = platform::CreateHttpTransport(http_options_);
  return *s.transport;
}

char* CHTTPDownloader::TransferBuffer(int slot) {
  TransferSlot& s = Slot(slot);
  if (s.buffer.empty()) s.buffer.resize(kTransferBufferSize);
  return s.buffer.data();
}

// May block: it first waits out a hold and only then asks, so a stop requested during the hold is
// seen at once. Without an owner nothing ever stops.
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

void CHTTPDownloader::Progress(int slot, std::int64_t done, std::int64_t total) {
  if (owner_) owner_->ShowTransferProgress(slot, done, total);
}

// Callers append a file name directly, so the folder must end in a separator, as the fallback
// does.
std::string CHTTPDownloader::InstallFolder() const { return owner_ ? owner_->InstallFolder() : std::string(".\\"); }

std::string CHTTPDownloader::TemporaryFolder() const {
  return owner_ ? owner_->TemporaryFolder() : std::string(".\\Temporary ZeruVoroz\\");
}

// The owner is set first because InstallFolder() below asks it for the path. Without a trusted
// record the mirror list is emptied, not left from an earlier call. A delete.txt left in the
// install folder is removed.
int CHTTPDownloader::SetContext(PatchHost* owner) {
  owner_ = owner;
  // The mirrors of the record this run trusts, if any.
  trust::Record record;
  mirrors_.SetBases(trust::RunRecord(&record) ? record.mirrors : std::vector<std::string>());
  patchfs::RemoveFile(InstallFolder() + "delete.txt");
  return 1;
}

int CHTTPDownloader::OpenUrl(const char* address) { return OpenAddress(address, false); }

int CHTTPDownloader::OpenAddress(const char* address, bool head_only, int slot, bool quiet, std::int64_t limit) {
  return OpenWith(address, [head_only](platform::HttpTransport& t, const std::string& url) {
    return head_only ? t.OpenHead(url) : t.Open(url);
  }, slot, quiet, 0, limit);
}

int CHTTPDownloader::OpenAddressWithHeader(const char* address, const std::string& header, int slot) {
  long long offset = 0;
  // The offset is read back out of the header so that LimitBody can subtract what the caller
  // already has. "Range: bytes=500-" gives 500; a header of another form, or a negative number,
  // counts as 0.
  if (std::sscanf(header.c_str(), "Range: bytes=%lld-", &offset) != 1 || offset < 0) offset = 0;
  return OpenWith(address, [&header](platform::HttpTransport& t, const std::string& url) {
    return t.OpenWithHeader(url, header);
  }, slot, false, offset, -1);
}

// Tries the candidates in order with the same request. Only the last may show a notice, since a
// failure before it still has another mirror to turn to.
int CHTTPDownloader::OpenWith(const char* address, const OpenRequest& open, int slot, bool quiet,
                              std::int64_t offset, std::int64_t limit) {
  const std::string wanted = address ? address : "";
  std::vector<std::string> tries = mirrors_.Candidates(wanted);
  for (std::size_t i = 0; i < tries.size(); ++i) {
    const bool last = i + 1 == tries.size();
    LimitBody(wanted, offset, limit, slot);
    int opened = OpenOnce(tries[i], open, slot, quiet || !last);
    // An error status moves on to the next mirror, except at the last, whose answer is handed over
    // as it is. With answers 404 and 503 the call returns 1 and the caller finds 503 in Status(),
    // so success here does not mean the file was served.
    if (opened && (last || Transport(slot).Status() < 400)) {
      mirrors_.Served(wanted, i);
      return opened;
    }
    if (!last && owner_) owner_->LogDiagnostic("mirror failed, trying the next: " + tries[i]);
  }
  return 0;
}

// Ends whatever the slot was doing, then makes one request, adding http when the address has no
// scheme. An address invalid even so fails without a notice, also when `quiet` is false.
int CHTTPDownloader::OpenOnce(const std::string& address, const OpenRequest& open, int slot, bool quiet) {
  CloseInternetHandles(slot);
  std::string url = address;
  if (!platform::IsValidHttpAddress(url)) {
    url = "http://" + url;
    if (!platform::IsValidHttpAddress(url)) return 0;
  }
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

// A ceiling recorded for the address replaces the caller's `limit`, and counts the whole file:
// with a ceiling of 2000 and a resume at 500, 1500 bytes may still come. A resume past the ceiling
// gives 0, not a negative number, which would mean no limit. The key is the address asked for, not
// the mirror's, so every mirror is held to the same ceiling.
void CHTTPDownloader::LimitBody(const std::string& address, std::int64_t offset, std::int64_t limit, int slot) {
  auto it = ceilings_.find(address);
  if (it != ceilings_.end()) {
    std::int64_t left = static_cast<std::int64_t>(it->second) - offset;
    limit = left < 0 ? 0 : left;
  }
  if (limit >= 0) Transport(slot).LimitBody(limit);
}

// The transport object stays in its slot for the next request.
void CHTTPDownloader::CloseInternetHandles(int slot) {
  TransferSlot& s = Slot(slot);
  if (s.transport) s.transport->Close();
}

void CHTTPDownloader::RefuseLargeSmallFile(const char* name, int slot, bool quiet) {
  CloseInternetHandles(slot);
  if (quiet) return;
  engine::ShowError(std::string("The file ") + name + " from the patch server is larger than 16 MB and was refused.");
}

int CHTTPDownloader::DownloadSmallFile(const char* address, const char* name) {
  return FetchSmallFile(address, name, SmallFileNotice::kLoud);
}

// What a failure shows depends on `notice`; slot 0 also records whether
// the server answered with an error page (the file is not there).
int CHTTPDownloader::FetchSmallFile(const char* address, const char* name, SmallFileNotice notice, int slot) {
  // kSilent shows nothing and kLoud everything; any other value still reports failed reads and
  // refusals but keeps quiet about an error page.
  const bool quiet = notice == SmallFileNotice::kSilent;
  auto tell = [quiet](int text) {
    if (!quiet) engine::ShowNotice(GetRunText(text));
  };
  // Cleared before the request, so the flag speaks of the latest fetch on slot 0 only. Fetches on
  // other slots neither clear nor set it.
  if (slot == 0) small_file_absent_ = false;
  // The transfer itself stops one byte past the bound checked below.
  OpenAddress(address, false, slot, quiet, kSmallFileLimit);
  platform::HttpTransport& t = Transport(slot);
  std::string folder = TemporaryFolder();
  patchfs::CreateFolder(folder);
  // An error page is never stored as the file: it fails as a read does.
  if (t.Status() >= 400) {
    if (slot == 0) small_file_absent_ = true;
    if (notice == SmallFileNotice::kLoud) tell(54);
    CloseInternetHandles(slot);
    return 0;
  }
  std::int64_t length = t.ContentLength();
  if (length > static_cast<std::int64_t>(kSmallFileLimit)) {
    RefuseLargeSmallFile(name, slot, quiet);
    return 0;
  }
  const std::string path = folder + name;
  patchfs::File out = patchfs::Open(path, "wb");
  if (!out) return RefuseUnwritable(path, 0, slot, quiet);
  char* buffer = TransferBuffer(slot);
  std::int64_t received = 0;
  for (;;) {
    std::uint32_t available = 0, got = 0;
    if (!t.QueryAvailable(&available)) {
      // Here, as at the other failures that do not remove it, the part written so far stays in the
      // temporary folder. Only a return of 1 means the file is whole.
      tell(56);
      return 0;
    }
    if (!t.Read(buffer, kTransferBufferSize, &got)) {
      tell(54);
      return 0;
    }
    if (got == 0) break;
    // A server that sends no length is held to the same bound as one that does.
    if (received + got > static_cast<std::int64_t>(kSmallFileLimit)) {
      // The file is closed before it is removed, because Windows does not delete a file that stdio
      // still holds open.
      out.reset();
      patchfs::RemoveFile(folder + name);
      RefuseLargeSmallFile(name, slot, quiet);
      return 0;
    }
    if (std::fwrite(buffer, 1, got, out.get()) != got) {
      out.reset();
      return RefuseUnwritable(path, got, slot, quiet);
    }
    received += got;
    YieldStep();
    if (Stopped()) {
      CloseInternetHandles(slot);
      return 0;
    }
  }
  CloseInternetHandles(slot);
  // The last buffered bytes reach the disk only on closing, so a full disk can first show here.
  // Releasing the handle keeps it from being closed twice.
  if (std::fclose(out.release()) != 0) return RefuseUnwritable(path, 0, slot, quiet);
  // A connection that ended early delivered a cut file.
  if (length >= 0 && received < length) {
    tell(54);
    return 0;
  }
  return 1;
}
