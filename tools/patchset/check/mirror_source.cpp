/*
 * Answers the checks over HTTP. Read and Hash fetch a single address through the room, while Size
 * borrows one of its transports for a HEAD request and falls back on Hash. Answer turns delivery
 * failures into the Got values the checks understand. The three share unreachable_, which is never
 * cleared: once set, later calls return kFailed without asking the server.
 */
#include "mirror_source.h"

#include <limits>

#include "patch/archive/archive_hasher.h"

namespace patchset::check {
namespace {

// Clamps rather than casts, because a 32-bit size_t would cut a large ceiling down: 4294967297
// would become 1.
std::size_t Ceiling(std::uint64_t bytes) {
  return bytes > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                         : static_cast<std::size_t>(bytes);
}

}  // namespace

// Where adds its own slash, so trailing ones are stripped here; a base ending in "//" still gives
// a single slash before the path.
MirrorSource::MirrorSource(std::string base, bool deep) : base_(std::move(base)), deep_(deep) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

Got MirrorSource::Answer(const delivery::Room::Small& got, std::string* why) {
  switch (got.failure) {
    case delivery::Failure::kNone: return Got::kOk;
    // An error page counts as an absent file, so the problem reads the same as for a file gone
    // from the tree.
    case delivery::Failure::kErrorPage: return Got::kMissing;
    case delivery::Failure::kTooLarge: return Got::kTooLarge;
    default:
      // Only these two failures mark the mirror unreachable; after others the next file is still
      // tried. The old value is kept in the expression so that a later failure cannot reset it.
      unreachable_ = unreachable_ || got.failure == delivery::Failure::kNoSession ||
                     got.failure == delivery::Failure::kNoRequest;
      *why = delivery::FailureText(got.failure);
      return Got::kFailed;
  }
}

bool MirrorSource::Unreachable(std::string* why) const {
  if (unreachable_) *why = "the mirror did not answer an earlier request";
  return unreachable_;
}

Got MirrorSource::Read(const std::string& path, std::size_t ceiling, std::string* bytes, std::string* why) {
  if (Unreachable(why)) return Got::kFailed;
  delivery::Room::Small got = room_.FetchFirst({Where(path)}, ceiling, {}, {});
  *bytes = std::move(got.body);
  return Answer(got, why);
}

// A HEAD request says the size without the body; a server that gives no
// length there is asked for the body, counted as it passes.
Got MirrorSource::Size(const std::string& path, std::uint64_t* size, std::string* why) {
  std::string url;
  if (Unreachable(why)) return Got::kFailed;
  if (!delivery::RequestUrl(Where(path), &url)) {
    *why = "not an address";
    return Got::kFailed;
  }
  {
    // The lease ends with this block, before the fallback below asks the same room for a fetch.
    delivery::Room::Lease lease(room_);
    platform::HttpTransport& t = lease.transport();
    t.Close();
    const platform::HttpTransport::OpenResult opened = t.OpenHead(url);
    if (opened != platform::HttpTransport::OpenResult::kOk) {
      t.Drop();
      unreachable_ = true;
      *why = "no answer to a HEAD request";
      return Got::kFailed;
    }
    const int status = t.Status();
    const std::int64_t length = t.ContentLength();
    t.Close();
    if (status < 200 || status >= 300) return Got::kMissing;
    if (length >= 0) {
      *size = static_cast<std::uint64_t>(length);
      return Got::kOk;
    }
  }
  FileHash hash;
  // No ceiling is set, since only the length is wanted; the size in the digest stands in for the
  // one the server did not give.
  const Got got = Hash(path, std::numeric_limits<std::uint64_t>::max(), &hash, why);
  *size = hash.digest.size;
  return got;
}

Got MirrorSource::Hash(const std::string& path, std::uint64_t ceiling, FileHash* out, std::string* why) {
  if (Unreachable(why)) return Got::kFailed;
  ArchiveHasher hasher(true);
  auto sink = [&hasher](const char* data, std::size_t size) {
    // A second start would be another mirror's body; there is only one.
    if (data) hasher.Update(data, size);
    return true;
  };
  // The sink feeds the hasher while the body arrives. The digests are taken only after Answer
  // reports success, so a broken transfer leaves out untouched.
  delivery::Room::Small got = room_.FetchFirst({Where(path)}, Ceiling(ceiling), {}, {}, sink);
  const Got result = Answer(got, why);
  if (result != Got::kOk) return result;
  out->list_digest = hasher.ListDigest();
  out->digest = hasher.Digest();
  return Got::kOk;
}

}  // namespace patchset::check
