/*
 * Parses, writes and signs the tab-separated text of a manifest. ReadVerified takes a received
 * one: SplitSigned cuts off the signature line, the signature is checked over the bytes before it,
 * ParseBody reads those through one BodyReader, and the version is compared last. Lines come in a
 * fixed order: format, version, list, delete, readme, rows, chunks, deltas. FormatBody writes the
 * same order, so a change to a line has to be made on both sides. A refusal leaves its reason in
 * `why`.
 */
#include "patch/manifest/manifest.h"

#include "patch/chunk_format/chunk_index.h"
#include "patch/paths/client_path_rule.h"
#include "patch/trust/text_fields.h"

#include <charconv>
#include <set>
#include <string_view>

namespace manifest {
namespace {

std::string DigestFields(const FileDigest& d) {
  return std::to_string(d.size) + "\t" + crypto::ToHex(d.sha256);
}

using trust::SplitTabs;

template <typename T>
bool ParseNumber(std::string_view text, T* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // from_chars stops at the first character that does not fit, so "12x" yields 12 with `end`
  // before the x and is refused here.
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDigest(std::string_view size, std::string_view sha, FileDigest* out) {
  return ParseNumber(size, &out->size) && crypto::FromHex(sha, &out->sha256);
}

// Reads the body line by line, in the fixed order the writer uses.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : rest_(body) {}

  bool Next(std::vector<std::string_view>* fields) {
    if (rest_.empty()) return false;
    size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return false;
    *fields = SplitTabs(rest_.substr(0, end));
    rest_.remove_prefix(end + 1);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  // The part not yet read. Fields handed out are views into the same text, so the body must
  // outlive them.
  std::string_view rest_;
};

bool ReadFileLine(BodyReader& r, const char* key, FileDigest* out) {
  std::vector<std::string_view> f;
  return r.Next(&f) && f.size() == 4 && f[0] == key && ParseDigest(f[2], f[3], out);
}

bool ReadRow(const std::vector<std::string_view>& f, size_t index, Row* row) {
  size_t number = 0;
  // The written number must equal the row's place counted from one, so a gap, repeat or swap is
  // refused: a second row numbered 3 is malformed.
  if (f.size() != 8 || f[0] != "row" || !ParseNumber(f[1], &number) || number != index) return false;
  row->archive_path = std::string(f[2]);
  if (!ParseDigest(f[3], f[4], &row->archive)) return false;
  row->installs = f[5] != "-";
  // A row that installs nothing carries dashes in all three file fields; a size or digest without
  // a path is malformed.
  if (!row->installs) return f[6] == "-" && f[7] == "-";
  row->file_path = std::string(f[5]);
  return ParseDigest(f[6], f[7], &row->file);
}

// An installed path as rows name it: "\" separated, never the "-" of a row
// that installs nothing.
bool InstalledPathForm(std::string_view path) {
  return !path.empty() && path != "-" && path.find('/') == std::string_view::npos;
}

bool ReadBinding(const std::vector<std::string_view>& f, ChunkBinding* b) {
  if (f.size() != 5 || f[0] != "chunks" || !InstalledPathForm(f[1])) return false;
  b->file_path = std::string(f[1]);
  b->index_path = std::string(f[2]);
  // The index path is derived from the digest beside it, so a line whose path and digest disagree
  // is refused.
  return ParseDigest(f[3], f[4], &b->index) && b->index_path == chunks::IndexPath(b->index.sha256);
}

// The paths a manifest names are held to the client path rule as it is
// read: a signed manifest naming a device, the launcher's trust state or a
// place outside the client is refused whole, before anything it names (a
// seed file of a chunks line, an archive of a row) is fetched or opened.
bool RefusesPath(std::string_view path, const std::string& what, std::string* why) {
  const char* reason = clientpath::Refusal(path);
  if (reason) *why = what + ": \"" + std::string(path) + "\" " + reason;
  return reason != nullptr;
}

bool RefusesRowPaths(const Row& row, size_t index, std::string* why) {
  const std::string what = "row " + std::to_string(index);
  return RefusesPath(row.archive_path, what, why) || (row.installs && RefusesPath(row.file_path, what, why));
}

bool ReadDelta(const std::vector<std::string_view>& f, DeltaBinding* d) {
  if (f.size() != 7 || f[0] != "delta" || !InstalledPathForm(f[1])) return false;
  d->file_path = std::string(f[1]);
  d->delta_path = std::string(f[4]);
  return ParseDigest(f[2], f[3], &d->base) && ParseDigest(f[5], f[6], &d->delta) &&
         d->delta_path == DeltaPath(d->delta.sha256);
}

// A delta builds a file this version installs, once per base (the base may
// hold the same bytes: a file moved builds from its old name).
bool DeltaFits(const Manifest& m, const DeltaBinding& d, std::set<std::string>* seen) {
  bool installed = false;
  for (const Row& row : m.rows) {
    if (row.installs && row.file_path == d.file_path) installed = true;
  }
  // The key joins path and base digest with a tab, which no field split at tabs can contain. A
  // second delta for the same file from another base is accepted; the same pair again makes insert
  // report false.
  return installed && seen->insert(d.file_path + "\t" + crypto::ToHex(d.base.sha256)).second;
}

// After the rows and chunks lines of format 3: at least one delta line.
bool ReadDeltas(BodyReader& r, std::vector<std::string_view> f, Manifest* m, std::string* why) {
  std::set<std::string> seen;
  // The caller has already read the first delta line into `f`, so it is handled before the next
  // read. A later line that is not a delta fails ReadDelta, which keeps deltas last in the body.
  do {
    m->deltas.emplace_back();
    const std::string what = "delta line " + std::to_string(m->deltas.size());
    if (!ReadDelta(f, &m->deltas.back()) || !DeltaFits(*m, m->deltas.back(), &seen)) {
      *why = "malformed " + what;
      return false;
    }
    // Only the file path needs the rule here: ReadDelta has already held the delta path to the
    // form DeltaPath builds.
    if (RefusesPath(m->deltas.back().file_path, what, why)) return false;
  } while (r.Next(&f));
  return true;
}

// Rows, then (formats 2 and 3) chunks lines, each file bound once, then
// (format 3) delta lines. Format 2 has at least one chunks line, format 3
// at least one delta line.
bool ReadRowsAndBindings(BodyReader& r, int format, Manifest* m, std::string* why) {
  // False for the plain format, where a chunks line then falls through to ReadRow and is refused
  // as a malformed row.
  const bool chunked = format != kFormatVersion;
  std::vector<std::string_view> f;
  std::set<std::string> bound;
  while (r.Next(&f)) {
    if (format == kDeltaFormatVersion && !f.empty() && f[0] == "delta") {
      if (!ReadDeltas(r, f, m, why)) return false;
      break;
    }
    if (chunked && !f.empty() && f[0] == "chunks") {
      m->chunks.emplace_back();
      const std::string what = "chunks line " + std::to_string(m->chunks.size());
      if (!ReadBinding(f, &m->chunks.back()) || !bound.insert(m->chunks.back().file_path).second) {
        *why = "malformed " + what;
        return false;
      }
      if (RefusesPath(m->chunks.back().file_path, what, why)) return false;
      continue;
    }
    m->rows.emplace_back();
    // Once a chunks line was read no row may follow. The new row is already in the vector, so its
    // size is the number expected: 1 for the first.
    if (!m->chunks.empty() || !ReadRow(f, m->rows.size(), &m->rows.back())) {
      *why = "malformed row " + std::to_string(m->rows.size());
      return false;
    }
    if (RefusesRowPaths(m->rows.back(), m->rows.size(), why)) return false;
  }
  if (format == kChunkedFormatVersion && m->chunks.empty()) {
    *why = "a manifest of format 2 without chunks lines";
    return false;
  }
  if (format == kDeltaFormatVersion && m->deltas.empty()) {
    *why = "a manifest of format 3 without delta lines";
    return false;
  }
  return true;
}

}  // namespace

bool ParseBody(std::string_view body, Manifest* m, std::string* why) {
  BodyReader r(body);
  std::vector<std::string_view> f;
  int format = 0;
  // The one-character test refuses other spellings of a known number, such as 01.
  const bool known = r.Next(&f) && f.size() == 2 && f[0] == kFormatTag && f[1].size() == 1 &&
                     ParseNumber(f[1], &format) && format >= kFormatVersion && format <= kDeltaFormatVersion;
  if (!known) {
    *why = "not a manifest of a known format";
    return false;
  }
  if (!r.Next(&f) || f.size() != 2 || f[0] != "version" || !ParseNumber(f[1], &m->version)) {
    *why = "no version line";
    return false;
  }
  if (!ReadFileLine(r, "list", &m->list) || !ReadFileLine(r, "delete", &m->delete_list) ||
      !ReadFileLine(r, "readme", &m->readme)) {
    *why = "malformed list, delete or readme line";
    return false;
  }
  return ReadRowsAndBindings(r, format, m, why);
}

std::string DeltaPath(const crypto::Sha256Digest& sha256) { return ".deltas/" + crypto::ToHex(sha256) + ".zst"; }

FileDigest DigestOf(const std::string& bytes) { return {bytes.size(), crypto::Sha256Of(bytes)}; }

std::string FormatBody(const Manifest& m) {
  const std::string v = std::to_string(m.version);
  // Deltas decide first: a manifest with both chunks and deltas is format 3, whose reader accepts
  // chunks lines too.
  const int format = !m.deltas.empty()   ? kDeltaFormatVersion
                     : !m.chunks.empty() ? kChunkedFormatVersion
                                         : kFormatVersion;
  std::string out = std::string(kFormatTag) + "\t" + std::to_string(format) + "\n";
  out += "version\t" + v + "\n";
  out += "list\tlists/" + v + "\t" + DigestFields(m.list) + "\n";
  out += "delete\tnotice/delete.txt\t" + DigestFields(m.delete_list) + "\n";
  out += "readme\tnotice/readme.txt\t" + DigestFields(m.readme) + "\n";
  size_t index = 0;
  for (const Row& r : m.rows) {
    out += "row\t" + std::to_string(++index) + "\t" + r.archive_path + "\t" + DigestFields(r.archive) + "\t";
    // Three dashes keep the row at the eight fields ReadRow demands.
    out += r.installs ? r.file_path + "\t" + DigestFields(r.file) : std::string("-\t-\t-");
    out += "\n";
  }
  for (const ChunkBinding& b : m.chunks) {
    out += "chunks\t" + b.file_path + "\t" + b.index_path + "\t" + DigestFields(b.index) + "\n";
  }
  for (const DeltaBinding& d : m.deltas) {
    out += "delta\t" + d.file_path + "\t" + DigestFields(d.base) + "\t" + d.delta_path + "\t" +
           DigestFields(d.delta) + "\n";
  }
  return out;
}

std::string FormatSigned(const Manifest& m, const crypto::SecretSeed& seed) {
  std::string body = FormatBody(m);
  // The signature covers every byte of the body, its last newline included; SplitSigned must hand
  // back exactly those bytes.
  return body + "signature\t" + crypto::ToHex(crypto::Sign(seed, body)) + "\n";
}

bool SplitSigned(const std::string& text, std::string_view* body, crypto::Signature* signature, std::string* why) {
  static const std::string kSignatureTag = "signature\t";
  // The newline before the tag makes it match only at the start of a line, and the last such line
  // counts. That newline belongs to the body, which therefore ends at `at` + 1.
  size_t at = text.rfind("\n" + kSignatureTag);
  if (at == std::string::npos) {
    *why = "the manifest carries no signature";
    return false;
  }
  std::string_view line(text.data() + at + 1 + kSignatureTag.size(), text.size() - at - 1 - kSignatureTag.size());
  if (line.empty() || line.back() != '\n' || !crypto::FromHex(line.substr(0, line.size() - 1), signature)) {
    *why = "the manifest's signature line is malformed";
    return false;
  }
  *body = std::string_view(text.data(), at + 1);
  return true;
}

int ReadVerified(const std::string& text, const crypto::PublicKey& key, std::int32_t expected_version, Manifest* out,
                 std::string* why) {
  std::string_view body;
  crypto::Signature sig{};
  if (!SplitSigned(text, &body, &sig, why)) return 0;
  // Verified before parsing, so the body's fields are not interpreted until the key has vouched
  // for them.
  if (!crypto::VerifySignature(key, body, sig)) {
    *why = "the manifest's signature does not verify under the deployment's key";
    return 0;
  }
  // Parsed into a local, so `out` stays untouched on failure.
  Manifest m;
  if (!ParseBody(body, &m, why)) return 0;
  // A genuine signature on another version's manifest is not enough: version 6 served where 7 is
  // expected is refused.
  if (m.version != expected_version) {
    *why = "the manifest names version " + std::to_string(m.version) + ", not " + std::to_string(expected_version);
    return 0;
  }
  *out = std::move(m);
  return 1;
}

}  // namespace manifest
