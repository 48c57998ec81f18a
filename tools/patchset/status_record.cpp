// The record's part of status: lists/latest read as a launcher under the
// tree's newest root reads it, its times told as dates and as time left.
#include <filesystem>

#include "index_writer.h"
#include "old_record.h"
#include "patch/trust/record.h"
#include "status_command.h"
#include "status_time.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// Launchers take a record up to this long past its expiry.
constexpr std::int64_t kExpiryGrace = 2 * 3600;
constexpr std::int64_t kSoon = 2 * 86400;

std::string Joined(const std::vector<std::int32_t>& versions) {
  std::string text;
  for (std::int32_t v : versions) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

void ExpiryWarnings(const trust::Record& r, std::int64_t now, std::vector<std::string>* warnings) {
  const std::string refused_from = UtcDate(r.expires + kExpiryGrace);
  if (now > r.expires + kExpiryGrace) {
    warnings->push_back("the record " + ExpiryDistance(r.expires, now) +
                        ": launchers have refused every update since " + refused_from + "; run refresh now");
  } else if (now > r.expires) {
    warnings->push_back("the record " + ExpiryDistance(r.expires, now) + ": launchers refuse every update from " +
                        refused_from + "; run refresh now");
  } else if (r.expires - now < kSoon) {
    warnings->push_back("the record " + ExpiryDistance(r.expires, now) + ": run refresh before " + refused_from +
                        ", when launchers start refusing every update");
  }
}

void KeyWarnings(const RecordView& view, const std::string& text, const trust::Record& r,
                 std::vector<std::string>* warnings) {
  if (view.root == nullptr) return;
  const trust::Root& root = *view.root;
  const std::string top = std::to_string(root.version);
  if (r.root < root.version) {
    warnings->push_back("the record names root " + std::to_string(r.root) + " but the tree's newest root is " + top +
                        ": launchers that reach root " + top + " refuse it until refresh (or rotate) signs it with "
                        "root " + top + "'s timestamp keys");
  }
  trust::Record verified;
  std::string why;
  if (!trust::ReadVerifiedRecord(text, root.timestamp.keys, root.timestamp.threshold, &verified, &why)) {
    warnings->push_back("lists/latest is not signed by the timestamp keys of root " + top + " (" + why +
                        "): launchers refuse every update; refresh with root " + top + "'s timestamp keys");
  }
}

void ContentWarnings(const RecordView& view, const trust::Record& r, std::vector<std::string>* warnings) {
  if (r.versions != view.listed) {
    warnings->push_back("the record names versions " + Joined(r.versions) + " but the tree lists " +
                        Joined(view.listed) +
                        ": a publication stopped before its record, or a list was added or removed by hand; "
                        "rerun the publication (or refresh once the lists are right)");
  }
  const std::string index = IndexPath(r.index.sha256);
  std::string bytes;
  if (!ReadPathFile(fs::u8path(*view.tree) / index, &bytes) || !(manifest::DigestOf(bytes) == r.index)) {
    warnings->push_back("the version index the record names (" + index +
                        ") is missing or differs from it: launchers refuse every update");
  }
}

void ReportFormat1(const OldRecord& old, std::string* lines, std::vector<std::string>* warnings) {
  *lines += "record: sequence " + std::to_string(old.sequence) + " (format 1, from before version indexes)\n";
  std::string mirrors;
  for (const std::string& m : old.mirrors) mirrors += " " + m;
  *lines += "mirrors:" + (mirrors.empty() ? std::string(" none") : mirrors) + "\n";
  warnings->push_back("lists/latest is of format 1: run refresh with --release-key once to give the tree a version "
                      "index");
}

}  // namespace

void ReportRecord(const RecordView& view, std::string* lines, std::vector<std::string>* warnings) {
  const fs::path path = fs::u8path(*view.tree) / "lists" / "latest";
  std::string text, why;
  if (!ReadPathFile(path, &text)) {
    *lines += "record: none (no lists/latest)\n";
    return;
  }
  trust::Record r;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  if (!trust::ParseRecord(text, &r, &body, &signatures, &why)) {
    OldRecord old;
    std::string error;
    if (ReadOldRecord(*view.tree, &old, &error) && old.sequence > 0) return ReportFormat1(old, lines, warnings);
    warnings->push_back("lists/latest cannot be read (" + why + "): launchers refuse every update");
    return;
  }
  *lines += "record: sequence " + std::to_string(r.sequence) + ", newest " + std::to_string(r.newest) + ", root " +
            std::to_string(r.root) + ", issued " + UtcDate(r.issued) + "\n";
  *lines += "expires: " + UtcDate(r.expires) + " (" + ExpiryDistance(r.expires, view.now) + ")\n";
  std::string mirrors;
  for (const std::string& m : r.mirrors) mirrors += " " + m;
  *lines += "mirrors:" + (mirrors.empty() ? std::string(" none") : mirrors) + "\n";
  ExpiryWarnings(r, view.now, warnings);
  KeyWarnings(view, text, r, warnings);
  ContentWarnings(view, r, warnings);
}

}  // namespace patchset
