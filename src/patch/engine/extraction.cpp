// Extraction of the patch archives: ZIP files holding exactly one member,
// unpacked in place inside the temporary folder. Diagnostics go to the
// standard output, which the windowed program does not show (and the fuzz
// build silences).
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/run_text.h"
#include "patch/archive/transfer_header.h"
#include "patch/archive/zip_errors.h"
#include "patch/archive/zip_member_reader.h"
#include "patch/engine/error_boxes.h"
#include "patch/engine/fill_text.h"
#include "patch/engine/patch_engine.h"
#include "patch/engine/write_failure.h"
#include "patch/paths/patch_paths.h"
#include "platform/background_digest.h"
#include "platform/diagnostics.h"
#include "platform/file_system.h"
#include "platform/folders.h"

namespace {

// Large blocks: fewer calls into the file system and the progress panel.
constexpr int kMemberBufferSize = 1 << 16;
constexpr int kStoppedResult = -1;
constexpr std::int64_t kWriteBackStep = 8 << 20;

struct ZipCloser {
  void operator()(void* zip) const { if (zip) unzClose(zip); }
};
using ZipFile = std::unique_ptr<void, ZipCloser>;

// An archive of up to kWholeArchiveLimit bytes (nearly every one) is read
// into memory with one read (four system calls in all), and the ZIP
// reader's seeks and 16 KB reads are served from there: read from the
// file, each would cost system calls.
// A larger archive is read through a large stream buffer. Each extracting
// thread keeps its buffers for all the archives it unpacks: a patch has
// hundreds of small archives, and fresh buffers for each (zeroed, and too
// large for the allocator's pools) cost more page faults than their bytes.
constexpr std::uint64_t kWholeArchiveLimit = 4 << 20;

// The ZIP reader asks for the headers a byte at a time, and for a malformed
// extra field tens of thousands of times; the callbacks below only copy and
// move a position, so a coverage-guided fuzzer learns nothing from tracing
// them and would spend most of its time there.
#if defined(__clang__)
#define TOLMARK_NOT_TRACED __attribute__((no_sanitize("coverage")))
#else
#define TOLMARK_NOT_TRACED
#endif

struct ArchiveSource {
  zlib_filefunc64_def plain;  // the C library's file calls
  voidpf file = nullptr;      // a large archive, read as a stream
  std::vector<char> bytes;    // a small archive, whole
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
  std::string held_path;  // whose whole bytes `bytes` holds, if any
  std::uint64_t start = 0;  // a large archive's first byte in its file, past the transfer header
};

struct ExtractionBuffers {
  ArchiveSource source;
  bool second_try = false;
  std::vector<char> stream = std::vector<char>(1 << 18);
  std::vector<char> member = std::vector<char>(kMemberBufferSize);
};

ExtractionBuffers& ThreadBuffers() {
  thread_local ExtractionBuffers buffers;
  return buffers;
}

// The ZIP reader finds leading bytes from the end of a plain directory, but
// seeks to a ZIP64 one by the offset the archive records: the transfer
// header is taken off in front of the reader instead.
std::uint64_t ArchiveStartIn(ArchiveSource& s) {
  unsigned char lead[transferfile::kMaxHeaderSize] = {};
  const uLong n = s.plain.zread_file(s.plain.opaque, s.file, lead, sizeof lead);
  const auto start = static_cast<std::uint64_t>(transferfile::ArchiveStart(lead, n));
  if (s.plain.zseek64_file(s.plain.opaque, s.file, start, ZLIB_FILEFUNC_SEEK_SET) != 0) return 0;
  return start;
}

// `name` is the archive's path as the engine writes it.
voidpf ZCALLBACK OpenArchive(voidpf opaque, const void* name, int mode) {
  auto* buffers = static_cast<ExtractionBuffers*>(opaque);
  ArchiveSource& s = buffers->source;
  const std::string path = static_cast<const char*>(name);
  s.file = nullptr;
  s.pos = 0;
  s.start = 0;
  // The second try of an archive whose bytes were read whole but are not a
  // ZIP reads them from memory: the file is the engine's own and unchanged,
  // and only a read that failed is worth doing again.
  if (buffers->second_try && s.held_path == path) return &s;
  s.held_path.clear();
  if (patchfs::ReadSmallFile(path, kWholeArchiveLimit, s.bytes, s.size) == patchfs::SmallRead::kRead) {
    s.held_path = path;
    return &s;
  }
  fill_fopen64_filefunc(&s.plain);
  const std::string native = platform::NativePath(path);
  voidpf file = s.plain.zopen64_file(s.plain.opaque, native.c_str(), mode);
  if (!file) return nullptr;
  std::setvbuf(static_cast<std::FILE*>(file), buffers->stream.data(), _IOFBF, buffers->stream.size());
  s.file = file;
  s.start = ArchiveStartIn(s);
  return &s;
}

TOLMARK_NOT_TRACED uLong ZCALLBACK ReadArchive(voidpf, voidpf stream, void* buf, uLong size) {
  auto& s = *static_cast<ArchiveSource*>(stream);
  if (s.file) return s.plain.zread_file(s.plain.opaque, s.file, buf, size);
  uLong n = static_cast<uLong>(std::min<std::uint64_t>(size, s.size - s.pos));
  if (n == 0) return 0;  // an empty archive has no buffer to copy from
  std::memcpy(buf, s.bytes.data() + s.pos, n);
  s.pos += n;
  return n;
}

uLong ZCALLBACK WriteArchive(voidpf, voidpf, const void*, uLong) { return 0; }

TOLMARK_NOT_TRACED ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf stream) {
  auto& s = *static_cast<ArchiveSource*>(stream);
  return s.file ? s.plain.ztell64_file(s.plain.opaque, s.file) - s.start : s.pos;
}

TOLMARK_NOT_TRACED long ZCALLBACK SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& s = *static_cast<ArchiveSource*>(stream);
  if (s.file) {
    if (origin == ZLIB_FILEFUNC_SEEK_SET) offset += s.start;
    return s.plain.zseek64_file(s.plain.opaque, s.file, offset, origin);
  }
  std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : (origin == ZLIB_FILEFUNC_SEEK_CUR ? s.pos : s.size);
  // minizip steps back over an extra field it has read with a negative
  // offset from the current position, passed as an unsigned one.
  if (origin == ZLIB_FILEFUNC_SEEK_CUR && offset > s.size) {
    const std::uint64_t back = ~offset + 1;
    if (back > s.pos) return -1;
    s.pos -= back;
    return 0;
  }
  if (offset > s.size - base) return -1;
  s.pos = base + offset;
  return 0;
}

int ZCALLBACK CloseArchive(voidpf, voidpf stream) {
  auto& s = *static_cast<ArchiveSource*>(stream);
  int result = s.file ? s.plain.zclose_file(s.plain.opaque, s.file) : 0;
  s.file = nullptr;
  return result;
}

TOLMARK_NOT_TRACED int ZCALLBACK ArchiveError(voidpf, voidpf stream) {
  auto& s = *static_cast<ArchiveSource*>(stream);
  return s.file ? s.plain.zerror_file(s.plain.opaque, s.file) : 0;
}

// The thread's buffers hold the open archive: one at a time per thread.
ZipFile OpenZip(const std::string& path, bool second_try) {
  ExtractionBuffers& buffers = ThreadBuffers();
  buffers.second_try = second_try;
  zlib_filefunc64_def io = {OpenArchive, ReadArchive, WriteArchive, TellArchive,
                            SeekArchive, CloseArchive, ArchiveError, &buffers};
  return ZipFile(unzOpen2_64(path.c_str(), &io));
}

// Creates every folder of the path part of `relative` below `base`.
void CreateMemberFolders(const std::string& base, const std::string& relative) {
  for (size_t i = 0; i < relative.size(); ++i) {
    if (relative[i] != '/' && relative[i] != '\\') continue;
    std::string level = base + relative.substr(0, i);
    if (!patchfs::CreateFolder(level)) TOLMARK_DIAGNOSTIC("couldn't create directory %s\n", level.c_str());
  }
}

}  // namespace

int CHTTPDownloader::UncompressDownloadFile() {
  AwaitChunkPlan();  // its builds are done; nothing may still read the client
  for (PatchFileEntry* e : result_list_) {
    YieldStep();
    YieldStep();
    Status(0, GetRunText(18));
    if (!ExtractOne(e, true)) return 0;
  }
  return 1;
}

int CHTTPDownloader::ExtractEntry(PatchFileEntry* entry) { return entry ? ExtractOne(entry, false) : 0; }

// Entries already extracted (behind a parallel download) are passed over.
int CHTTPDownloader::ExtractOne(PatchFileEntry* e, bool report) {
  if (e->IsListedOnly() || (e->state & (kEntrySuperseded | kEntryExtractedBit))) return 1;
  e->extractedHashed = false;
  std::string folder = TemporaryFolder() + patchpath::FolderPart(e->folder);
  // The archive was stored under its lower-case name by the download step.
  int result = ExtractArchive(folder + patchpath::ToLowerAnsi(e->archiveName), folder, report, e);
  YieldStep();
  if (result != 0) {
    // A stop (or an earlier archive's failure) has its own message, and an
    // archive unpacked behind its transfer is reported by the extraction
    // step, which tries it again in list order.
    if (!report || Stopped()) return 0;
    // A full drive is the player's to mend, not a fault of the archive.
    std::uint64_t bytes = e->archiveBytes;
    verifier_.InstalledSize(*e, &bytes);
    if (engine::ShowIfDiskFull(InstallFolder(), bytes)) {
      disk_full_told_ = true;
      return 0;
    }
    engine::ShowError(engine::FillTwoStrings(GetRunText(28), e->archiveName, DescribeZipError(result)));
    return 0;
  }
  e->state = kEntryExtracted;
  return 1;
}

int CHTTPDownloader::ExtractArchive(const std::string& path, const std::string& folder, bool report,
                                    PatchFileEntry* entry) {
  ZipFile zip = OpenZip(path, false);
  if (!zip) zip = OpenZip(path, true);
  if (!zip) {
    TOLMARK_DIAGNOSTIC("Cannot open zip file. %s", path.c_str());
    return UNZ_PARAMERROR;
  }
  unz_global_info64 info;
  int err = unzGetGlobalInfo64(zip.get(), &info);
  if (err != UNZ_OK) {
    TOLMARK_DIAGNOSTIC("error %d with zipfile in unzGetGlobalInfo \n", err);
    return err;
  }
  if (info.number_entry != 1) {
    TOLMARK_DIAGNOSTIC("too many files in zip file.\n");
    return UNZ_PARAMERROR;
  }
  return ExtractCurrentMember(zip.get(), folder, report, entry);
}

int CHTTPDownloader::ExtractCurrentMember(void* archive, const std::string& folder, bool report,
                                          PatchFileEntry* entry) {
  // The 64-bit call: a member of 4 GiB or more has its sizes in ZIP64 fields.
  unz_file_info64 info;
  char name[256] = {};
  int err = unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
  // A size that may stand for its ZIP64 field: the extra fields are read too.
  char extra[256] = {};
  if (err == UNZ_OK && info.uncompressed_size == 0xFFFFFFFFu)
    err = unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, extra, sizeof extra, nullptr, 0);
  if (err != UNZ_OK) {
    TOLMARK_DIAGNOSTIC("error %d with zipfile in unzGetCurrentFileInfo\n", err);
    return err;
  }
  std::string member = name;
  // A member must land inside the archive's folder, and is judged by the
  // client path rule before its file is opened (a device would hold the
  // open, the trust state is the launcher's own).
  if (!patchpath::IsSafeRelative(member)) return UNZ_BADZIPFILE;
  std::string installed = InstallFolder() + member;
  if (patchfs::IsReadOnlyOrHidden(installed)) patchfs::ClearAttributes(installed);
  size_t slash = member.find_last_of("/\\");
  std::string own = slash == std::string::npos ? member : member.substr(slash + 1);
  if (own.empty()) {
    TOLMARK_DIAGNOSTIC("creating directory: %s\n", member.c_str());
    CreateMemberFolders(folder, member);
    return 0;
  }
  ZipMemberReader reader(archive, info, extra, std::min<std::size_t>(info.size_file_extra, sizeof extra),
                         [](std::uint64_t at, char* buffer, std::uint32_t size) -> long {
                           ArchiveSource& s = ThreadBuffers().source;
                           if (SeekArchive(nullptr, &s, at, ZLIB_FILEFUNC_SEEK_SET) != 0) return -1;
                           return static_cast<long>(ReadArchive(nullptr, &s, buffer, size));
                         });
  err = reader.Open();
  if (err != UNZ_OK) {
    TOLMARK_DIAGNOSTIC("error %d with zipfile in unzOpenCurrentFile\n", err);
    return err;
  }
  std::string output = folder + member;
  patchfs::File out = patchfs::Open(output, "wb");  // an existing file is replaced
  if (!out && slash != std::string::npos) {
    CreateMemberFolders(folder, member);
    out = patchfs::Open(output, "wb");
  }
  if (!out) {  // skipped; the installation then misses the file
    TOLMARK_DIAGNOSTIC("error opening %s\n", output.c_str());
    reader.Close();
    return 0;
  }
  // Only a member that lands where the installation takes the entry's file
  // from stands for that file; any other is checked from the disk.
  if (entry && patchpath::ToLowerAnsi(member) != patchpath::ToLowerAnsi(entry->fileName)) entry = nullptr;
  int result = CopyMemberData(reader, out.release(), output, member, reader.size(), report, entry);
  if (result != 0) {
    reader.Close();
    return result;
  }
  patchfs::SetFileDosTime(output, static_cast<std::uint32_t>(info.dosDate));
  YieldStep();
  err = reader.Close();
  if (err != UNZ_OK) {  // a CRC mismatch shows only here
    TOLMARK_DIAGNOSTIC("error %d with zipfile in unzCloseCurrentFile\n", err);
    ForceDeleteFile(output);
    return err;
  }
  return 0;
}

// Copies the open member `member` into `file` at `output` (taken over and closed): 0 done,
// otherwise the error; the partial output is then deleted. For a signed
// patch set the bytes are hashed as they are written, into `entry`.
int CHTTPDownloader::CopyMemberData(ZipMemberReader& reader, std::FILE* file, const std::string& output,
                                    const std::string& member, std::uint64_t size, bool report,
                                    PatchFileEntry* entry) {
  patchfs::File out(file);
  std::vector<char>& buffer = ThreadBuffers().member;
  // The digest is checked only once the whole patch is unpacked.
  std::unique_ptr<crypto::BackgroundSha256> sha;
  if (entry && verifier_.Enabled()) sha = std::make_unique<crypto::BackgroundSha256>();
  TOLMARK_DIAGNOSTIC(" extracting: %s\n", output.c_str());
  std::int64_t done = 0, sent = 0;
  int result = 0;
  for (;;) {
    YieldStep();
    if (Stopped()) { result = kStoppedResult; break; }
    int n = reader.Read(buffer.data(), kMemberBufferSize);
    if (n < 0) {
      TOLMARK_DIAGNOSTIC("error %d with zipfile in unzReadCurrentFile\n", n);
      result = n;
      break;
    }
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out.get()) != static_cast<size_t>(n)) {
      TOLMARK_DIAGNOSTIC("error in writing extracted file\n");
      result = -1;
      break;
    }
    if (sha) sha->Update(buffer.data(), static_cast<size_t>(n));
    done += n;
    // A large member is sent on its way to the disk as it is unpacked, not
    // only once it is whole: the flush before the installation waits for it.
    if (done - sent >= kWriteBackStep) {
      patchfs::StartWriteBack(out.get());
      sent = done;
    }
    // The panel names the member as the archive stores it: the temporary
    // folder in front would push the figures off the field.
    if (owner_ && report) owner_->ShowFileProgress(member.c_str(), done, static_cast<std::int64_t>(size));
  }
  if (result == 0) patchfs::StartWriteBack(out.get());
  out.reset();
  if (result != 0) {
    ForceDeleteFile(output);
    return result;
  }
  if (sha) {
    entry->extracted.size = static_cast<std::uint64_t>(done);
    entry->extracted.sha256 = sha->Final();
    entry->extractedHashed = true;
  }
  return 0;
}
