/*
 * Prints the paths of a tree in upload order, less those an earlier record already reached. The
 * planner gives the full ordered list; when a starting record is asked for, the files reachable
 * from it are taken out and the rest keep their order. The sequence number is a check on the
 * record that was read, not a way to find one.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "command_args.h"
#include "command_run.h"
#include "patch/trust/text_fields.h"
#include "tree_writer.h"
#include "upload_order.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

bool ReadOptions(int argc, char** argv, UploadOrderOptions* o, std::string* error) {
  // --kind takes no value; the rest are pairs.
  std::vector<char*> pairs(argv, argv + 2);
  // From "--tree T --kind --since-sequence 5" the pairs left are "--tree T" and "--since-sequence
  // 5". The two arguments before them are copied unseen, so argc must be at least 2.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kind") == 0) o->kinds = true;
    else pairs.push_back(argv[i]);
  }
  CommandArgs args;
  if (!args.Read(static_cast<int>(pairs.size()), pairs.data(), 2, {"--tree", "--since-sequence", "--since-record"},
                 error))
    return false;
  o->tree = args.One("--tree");
  o->since_record = args.One("--since-record");
  if (args.Has("--since-sequence")) {
    std::uint64_t n = 0;
    if (!trust::ParseNumber(args.One("--since-sequence"), &n) || n == 0) {
      *error = "--since-sequence needs a record sequence (1 or more), not " + args.One("--since-sequence");
      return false;
    }
    o->since_sequence = n;
  }
  if (!o->tree.empty()) return true;
  *error = "upload-order needs --tree ROOT";
  return false;
}

// The record the upload is counted from: --since-record, or the tree's own
// lists/latest when that is the record of --since-sequence.
bool SinceRecord(const UploadOrderOptions& o, std::string* text, std::string* error) {
  const fs::path path = o.since_record.empty() ? fs::u8path(o.tree) / "lists" / "latest" : fs::u8path(o.since_record);
  if (ReadPathFile(path, text)) return true;
  *error = o.since_record.empty() ? "the tree has no lists/latest (an unsigned tree): --since-sequence needs the "
                                    "signed record to tell what was published after it"
                                  : "cannot read " + o.since_record;
  return false;
}

bool SinceFiles(const UploadOrderOptions& o, std::set<std::string>* uploaded, std::string* error) {
  std::string text;
  std::uint64_t sequence = 0;
  // Even a record from outside the tree is resolved against o.tree, which must still hold the
  // index and manifests that record binds.
  if (!SinceRecord(o, &text, error) || !FilesOfRecord(o.tree, text, uploaded, &sequence, error)) return false;
  // Without a number any sequence passes. If the record read has sequence 7, asking for 7 passes
  // and asking for 5 fails.
  if (!o.since_sequence || *o.since_sequence == sequence) return true;
  *error = (o.since_record.empty() ? "the tree's lists/latest" : o.since_record) + " is the record of sequence " +
           std::to_string(sequence) + ", not " + std::to_string(*o.since_sequence) +
           (o.since_record.empty() ? ": a tree keeps only its newest record; give the record of sequence " +
                                         std::to_string(*o.since_sequence) +
                                         " as uploaded (say, fetched from the mirror) with --since-record FILE"
                                   : "");
  return false;
}

}  // namespace

int UploadOrder(const UploadOrderOptions& o, std::string* report, std::string* error) {
  std::vector<UploadFile> files;
  std::vector<std::string> skipped;
  std::set<std::string> uploaded;
  const bool since = o.since_sequence || !o.since_record.empty();
  // The plan comes first, so an unfinished publication is refused before the starting record is
  // looked at. The report stays untouched on failure.
  if (!PlanUpload(o.tree, &files, &skipped, error) || (since && !SinceFiles(o, &uploaded, error))) return 0;
  for (const std::string& s : skipped)
    std::fprintf(stderr, "tolmark-patchset: %s left out: a partly written file of a stopped run\n", s.c_str());
  for (const UploadFile& f : files) {
    // Paths are matched as exact strings, so both sides must be relative to the tree with "/"
    // separators.
    if (uploaded.count(f.path)) continue;
    *report += (o.kinds ? std::string(KindName(f.kind)) + "\t" : std::string()) + f.path + "\n";
  }
  return 1;
}

int UploadOrderCommand(int argc, char** argv) {
  return RunCommand<UploadOrderOptions>(argc, argv, ReadOptions, UploadOrder);
}

}  // namespace patchset
