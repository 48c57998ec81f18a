/*
 * Turns a version record into its signed text and back. The body is tab-separated lines in one
 * fixed order, so FormatRecordBody and ParseRecordBody must change together. Reading goes from the
 * size limit through SplitSigned to ParseRecordBody; ReadVerifiedRecord also counts the signers
 * before it parses, while ParseRecord hands body and signatures back to its caller. Both parse
 * into a local Record and move it out only on success, so a refused text leaves the caller's
 * record as it was. The int results are 1 for success and 0 for failure, with the reason in `why`.
 */
#include "patch/trust/record.h"

#include "patch/trust/text_fields.h"

namespace trust {
namespace {

using Fields = std::vector<std::string_view>;

// The body's lines in the fixed order the writer uses.
class LineReader {
 public:
  explicit LineReader(std::string_view body) : rest_(body) {}
  // Takes the next line even when its key is not the expected one. There is no way back, so a
  // mismatch has to end the parse.
  bool Next(const char* key, Fields* f) {
    std::string_view line;
    if (!NextLine(&rest_, &line)) return false;
    *f = SplitTabs(line);
    return !f->empty() && (*f)[0] == key;
  }
  bool Peek(const char* key) const { return rest_.rfind(std::string(key) + "\t", 0) == 0; }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

template <typename T>
bool ReadValue(LineReader& r, const char* key, T* out) {
  Fields f;
  // Exactly one value is allowed: a line with an extra tab fails.
  return r.Next(key, &f) && f.size() == 2 && ParseNumber(f[1], out);
}

// Versions must be positive and strictly rising, and the last must equal `newest`, so that line
// has to be read before this one. With newest 7, "3 5 7" passes, while "3 5 5" and "3 5" fail. The
// list is appended to, so the record must start empty.
bool ReadVersions(LineReader& r, Record* out) {
  Fields f;
  if (!r.Next("versions", &f) || f.size() < 2) return false;
  for (size_t i = 1; i < f.size(); ++i) {
    std::int32_t v = 0;
    if (!ParseNumber(f[i], &v) || v <= 0 || (!out->versions.empty() && v <= out->versions.back())) return false;
    out->versions.push_back(v);
  }
  return out->versions.back() == out->newest;
}

bool ReadIndexLine(LineReader& r, Record* out) {
  Fields f;
  return r.Next("index", &f) && f.size() == 3 && ParseNumber(f[1], &out->index.size) &&
         crypto::FromHex(f[2], &out->index.sha256);
}

// Runs to the end of the body, so mirrors come last and any other line there, an unknown key
// included, fails the record. Having no mirrors is fine.
bool ReadMirrors(LineReader& r, Record* out) {
  while (!r.AtEnd()) {
    Fields f;
    if (!r.Next("mirror", &f) || f.size() != 2 || !IsPlainBaseAddress(f[1])) return false;
    out->mirrors.emplace_back(f[1]);
  }
  return true;
}

}  // namespace

int ParseRecordBody(std::string_view body, Record* out, std::string* why) {
  LineReader r(body);
  Fields f;
  if (!r.Next(kRecordTag, &f) || f.size() != 2 || f[1] != std::to_string(kRecordFormat)) {
    *why = "not a version record of a known format";
    return 0;
  }
  if (!ReadValue(r, "sequence", &out->sequence) || !ReadValue(r, "newest", &out->newest) || out->newest <= 0 ||
      !ReadVersions(r, out) || !ReadValue(r, "issued", &out->issued) || !ReadValue(r, "expires", &out->expires) ||
      !ReadValue(r, "root", &out->root) || !ReadIndexLine(r, out) || !ReadMirrors(r, out)) {
    *why = "the version record is malformed";
    return 0;
  }
  // Sequence and root count from 1. A record may expire at the very second it was issued, but not
  // before.
  if (out->sequence == 0 || out->root == 0 || out->expires < out->issued) {
    *why = "the version record's numbers are out of range";
    return 0;
  }
  return 1;
}

namespace {

std::string VersionsField(const std::vector<std::int32_t>& versions) {
  std::string out;
  // The tab goes before each number, giving "versions\t3\t5\t7". An empty list leaves the bare
  // key, which ReadVersions refuses.
  for (std::int32_t v : versions) out += "\t" + std::to_string(v);
  return out;
}

}  // namespace

// These exact bytes are what gets signed, so a change in order or spacing also changes what a
// signature covers.
std::string FormatRecordBody(const Record& r) {
  std::string out = std::string(kRecordTag) + "\t" + std::to_string(kRecordFormat) + "\n";
  out += "sequence\t" + std::to_string(r.sequence) + "\n";
  out += "newest\t" + std::to_string(r.newest) + "\n";
  out += "versions" + VersionsField(r.versions) + "\n";
  out += "issued\t" + std::to_string(r.issued) + "\n";
  out += "expires\t" + std::to_string(r.expires) + "\n";
  out += "root\t" + std::to_string(r.root) + "\n";
  out += "index\t" + std::to_string(r.index.size) + "\t" + crypto::ToHex(r.index.sha256) + "\n";
  for (const std::string& m : r.mirrors) out += "mirror\t" + m + "\n";
  return out;
}

std::string FormatSignedRecord(const Record& r, const std::vector<crypto::SecretSeed>& seeds) {
  return SignedText(FormatRecordBody(r), seeds);
}

int ParseRecord(std::string_view text, Record* out, std::string_view* body, std::vector<KeySignature>* signatures,
                std::string* why) {
  if (text.size() > kRecordLimit) {
    *why = "the version record is larger than " + std::to_string(kRecordLimit) + " bytes";
    return 0;
  }
  if (!SplitSigned(text, body, signatures, why)) {
    *why = "the version record: " + *why;
    return 0;
  }
  Record r;
  if (!ParseRecordBody(*body, &r, why)) return 0;
  *out = std::move(r);
  return 1;
}

// The signatures are checked before the body is read.
int ReadVerifiedRecord(std::string_view text, const KeyList& keys, int threshold, Record* out, std::string* why) {
  std::string_view body;
  std::vector<KeySignature> signatures;
  if (text.size() > kRecordLimit) {
    *why = "the version record is larger than " + std::to_string(kRecordLimit) + " bytes";
    return 0;
  }
  if (!SplitSigned(text, &body, &signatures, why)) {
    *why = "the version record: " + *why;
    return 0;
  }
  // A threshold below 1 is refused outright: with 0, a record without any valid signature would
  // pass the count, since 0 < 0 is false.
  if (threshold < 1 || CountSigners(body, signatures, keys) < threshold) {
    *why = "the version record is not signed by the keys this launcher trusts";
    return 0;
  }
  Record r;
  if (!ParseRecordBody(body, &r, why)) return 0;
  *out = std::move(r);
  return 1;
}

}  // namespace trust
