/*
 * Reads lists/latest so that a new record can carry on from it. ReadOldRecord tries the current
 * format through ReadCurrent and then ReadFormat1, and both fill the same OldRecord. Signatures
 * are split off but not checked.
 */
#include "old_record.h"

#include <filesystem>

#include "patch/trust/record.h"
#include "patch/trust/text_fields.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// `out` is filled only after the whole record has parsed, so a failure leaves it clean for
// ReadFormat1.
bool ReadCurrent(std::string_view text, OldRecord* out, std::string* why) {
  trust::Record r;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  if (!trust::ParseRecord(text, &r, &body, &signatures, why)) return false;
  out->sequence = r.sequence;
  out->newest = r.newest;
  out->mirrors = r.mirrors;
  out->index = r.index;
  return true;
}

// Format 1 is read by its lines' names, its other lines left aside.
bool ReadFormat1(std::string_view text, OldRecord* out) {
  std::string_view body, line;
  std::vector<trust::KeySignature> signatures;
  std::string why;
  if (!trust::SplitSigned(text, &body, &signatures, &why) || !trust::NextLine(&body, &line) ||
      line != std::string(trust::kRecordTag) + "\t1")
    return false;
  while (trust::NextLine(&body, &line)) {
    std::vector<std::string_view> f = trust::SplitTabs(line);
    if (f.size() == 2 && f[0] == "sequence" && !trust::ParseNumber(f[1], &out->sequence)) return false;
    if (f.size() == 2 && f[0] == "mirror") out->mirrors.emplace_back(f[1]);
  }
  // A sequence line that is absent leaves 0, which is refused like a written 0.
  return out->sequence > 0;
}

}  // namespace

int ReadOldRecord(const std::string& tree, OldRecord* out, std::string* error) {
  *out = OldRecord();
  const fs::path path = fs::u8path(tree) / "lists" / "latest";
  std::string text, why;
  if (!ReadPathFile(path, &text)) return 1;
  out->present = true;
  // `why` comes from the current format's parser alone; ReadFormat1 keeps its own reason to
  // itself.
  if (ReadCurrent(text, out, &why) || ReadFormat1(text, out)) return 1;
  *error = Utf8Path(path) + " cannot be read (" + why + "); launchers that trusted it would refuse a new sequence";
  return 0;
}

}  // namespace patchset
