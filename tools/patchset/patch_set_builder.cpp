#include "patch_set_builder.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "archive_pack.h"
#include "chunk_figures.h"
#include "deltas/metadata_deltas.h"
#include "deltas/version_deltas.h"
#include "download_figures.h"
#include "published_state.h"
#include "signed_publication.h"
#include "tree_history.h"
#include "tree_writer.h"
#include "unfinished_publication.h"
#include "version_plan.h"
#include "zip_writer.h"

namespace fs = std::filesystem;
using namespace patchset;

namespace {

const char kVersionFile[] = "Online/vsn.dat";

bool CheckOptions(const PatchSetOptions& o, std::string* error) {
  if (o.version <= 0 || o.tree.empty() || o.files.empty()) {
    *error = "a version above 0, --tree and --files are needed";
    return false;
  }
  if (o.sign_key.empty() && !o.timestamp_keys.empty()) {
    *error = "--timestamp-key signs the record of a signed publication: give --sign-key too";
    return false;
  }
  if (!CodePage::IsSupported(o.code_page)) {
    *error = "code page " + std::to_string(o.code_page) + " is not supported (1252, 949, 1250-1258, 874, 932, 936, 950)";
    return false;
  }
  return true;
}

// The launcher reads its version from this file: a client folder that
// carries another version would patch again on every start.
bool AddVersionFile(int version, const CodePage& cp, std::vector<ClientFile>* files, std::string* error) {
  for (const ClientFile& f : *files) {
    if (f.path.fold != "online/vsn.dat") continue;
    std::string content;
    if (f.Size() != VersionFileContent(version).size() || !f.Read(&content) || content != VersionFileContent(version)) {
      *error = "\"" + f.path.utf8 + "\" does not hold version " + std::to_string(version) +
               " (leave it out and the tool writes it)";
      return false;
    }
    return true;
  }
  ClientFile f;
  MakeClientPath(kVersionFile, cp, &f.path, error);
  f.generated = VersionFileContent(version);
  files->push_back(f);
  return true;
}

bool CheckNewVersion(const TreeHistory& history, int version, std::string* error) {
  // Gaps are allowed: with 5 as the newest, 6 and 9 pass while 5 and 4 are refused.
  if (history.Newest() >= version) {
    *error = "the tree already publishes version " + std::to_string(history.Newest()) +
             "; a published version is never written again, so publish a version above it";
    return false;
  }
  return true;
}

// The client players of the tree's newest version hold: --previous, held
// to what the tree says they hold, or, without it, what the manifests of a
// signed tree say (an unsigned tree without --previous publishes every
// file). `has_previous` says whether there is one.
bool PreviousClient(const PatchSetOptions& o, const TreeHistory& history, const CodePage& cp,
                    std::vector<ClientFile>* previous, bool* has_previous, std::string* error) {
  *has_previous = !o.previous.empty();
  if (history.Newest() == 0) return true;
  PublishedState state;
  if (!ReadPublishedState(o.tree, history, cp, &state, error)) return false;
  if (*has_previous) return CheckPrevious(*previous, state, error);
  if (!state.digests) return true;
  *previous = StateFiles(state, cp);
  *has_previous = true;
  return true;
}

// Archive names unique within one folder of the version.
std::string UniqueArchiveName(const PlannedRow& row, int version, std::set<std::string>* taken) {
  // Without a "/" in the path rfind gives npos, and npos + 1 wraps to 0, so a file at the top of
  // the client folder keeps its whole name.
  std::string leaf = row.path.utf8.substr(row.path.utf8.rfind('/') + 1);
  std::string name = ArchiveName(leaf, version, row.Removal());
  std::string base = name;
  // `taken` is keyed by folder plus name, so equal names in different folders do not clash. On a
  // clash the last four characters, ".zip", are cut off and a number goes in before them:
  // b.dat.v3.zip, b.dat.v3-2.zip, b.dat.v3-3.zip. Cutting from `base` and not from `name` keeps
  // the numbers from piling up.
  for (int k = 2; !taken->insert(row.path.ServerFolder() + name).second; ++k) {
    name = base.substr(0, base.size() - 4) + "-" + std::to_string(k) + ".zip";
  }
  return name;
}

// Each archive is written to its part file as its row is made (to a
// scratch file for a dry run, whose `root` is empty), and only its digests
// stay in memory.
bool MakeRows(const VersionPlan& plan, int version, const fs::path& root, PublishedVersion* out,
              std::vector<PartFile>* parts, std::string* error) {
  std::set<std::string> taken;
  for (const PlannedRow& planned : plan.rows) {
    PublishedRow row;
    row.file = planned.path.file;
    row.folder = planned.path.folder;
    row.installed_path = planned.path.InstallPath();
    row.installed_utf8 = planned.path.utf8;
    row.listed_only = planned.Removal();
    row.kind = row.listed_only ? 3 : 0;
    row.archive_name = UniqueArchiveName(planned, version, &taken);
    row.archive_path = "files/" + planned.path.ServerFolder() + row.archive_name;
    PartFile part(root.empty() ? fs::path() : root / fs::path(row.archive_path));
    PackedArchive archive;
    if (!PackArchive(row.file, row.listed_only ? nullptr : planned.file, part, &archive, error)) return false;
    // A dry run's scratch archive goes at once: only its figures are kept.
    if (!root.empty()) parts->push_back(std::move(part));
    row.archive = archive.archive;
    row.content = archive.content;
    row.digest = archive.digest;
    out->rows.push_back(std::move(row));
  }
  return true;
}

// Lines end in a bare LF and are numbered from 1. For Online/b.dat as the first row of version 3
// the columns are 1, b.dat.v3.zip, b.dat, \Online\, the digest, 0, 0 and 0; a removal has 3 in the
// last one. File and folder go in as code page bytes, not UTF-8.
std::string ListText(const std::vector<PublishedRow>& rows) {
  std::string text = "#Index\tArchive\tFile\tFolder\tDigest\tReserved1\tReserved2\tKind\n";
  int index = 0;
  for (const PublishedRow& r : rows) {
    text += std::to_string(++index) + "\t" + r.archive_name + "\t" + r.file + "\t" + r.folder + "\t" +
            std::to_string(r.digest) + "\t0\t0\t" + std::to_string(r.kind) + "\n";
  }
  return text;
}

// Unlike the list, each line ends in CR LF, the last one included; no lines give an empty text.
std::string DeleteText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Changes(const VersionPlan& plan) {
  std::string text;
  // A removed path can also have a row of its own. The rows' folded paths are remembered so that
  // the second loop does not report such a path again.
  std::set<std::string> reported;
  for (const PlannedRow& r : plan.rows) {
    text += std::string("  ") + ChangeName(r.change) + "\t" + r.path.utf8 + "\n";
    reported.insert(r.path.fold);
  }
  for (const std::string& gone : plan.removed_utf8) {
    if (!reported.count(FoldName(gone))) text += "  remove\t" + gone + "\n";
  }
  return text;
}

std::string Summary(const PatchSetOptions& o, const VersionPlan& plan, const PublishedVersion& v,
                    const TreeHistory& history) {
  // `history` was read before this version was planned, so its delete line count is the old one.
  // The row count includes removals.
  std::string text = "version " + std::to_string(o.version) + " (code page " + std::to_string(o.code_page) +
                     "): " + std::to_string(v.rows.size()) + " rows\n";
  text += "delete list: " + std::to_string(plan.delete_lines.size()) + " lines (was " +
          std::to_string(history.delete_lines.size()) + ")\n";
  for (const DownloadFigure& f : DownloadFigures(o.tree, history, v, CodePage(o.code_page))) {
    text += "a player at version " + std::to_string(f.from_version) + " downloads " +
            std::to_string(f.archives) + " archives, " + std::to_string(f.bytes) + " bytes\n";
  }
  return text;
}

// The files that get a row: added, changed or re-added since --previous.
std::set<const ClientFile*> ChangedFiles(const VersionPlan& plan) {
  // The set holds addresses, not copies, so the files the plan was made from must not be moved or
  // reallocated while it is in use.
  std::set<const ClientFile*> changed;
  for (const PlannedRow& r : plan.rows) {
    if (!r.Removal()) changed.insert(r.file);
  }
  return changed;
}

// Before the manifest that binds them: the indexes and packs are in place
// (and unreferenced until it appears) when the manifest is signed.
bool PublishChunks(const PatchSetOptions& o, const std::vector<ClientFile>& current, const VersionPlan& plan,
                   const TreeHistory& history, bool has_previous, PatchSetOutcome* outcome, std::string* error) {
  if (o.sign_key.empty() || o.chunk_threshold == 0) return true;
  const std::set<const ClientFile*> changed = ChangedFiles(plan);
  ClientChunkInput in;
  in.tree = o.tree;
  for (const auto& [version, rows] : history.lists) in.published.insert(version);
  in.threshold = o.chunk_threshold;
  in.files = &current;
  in.changed = has_previous ? &changed : nullptr;
  ChunkFigures figures;
  if (!PublishClientChunks(in, &outcome->published.chunks, &figures, error)) return false;
  outcome->report += ChunkFiguresText(figures);
  return true;
}

// After the chunk store (a delta is kept only where smaller than the
// chunks), before the manifest that binds the deltas.
bool PublishDeltas(const PatchSetOptions& o, const VersionPlan& plan, const TreeHistory& history,
                   PublishedVersion* v, MetadataDeltaFigures* figures, std::string* report, std::string* error) {
  if (o.sign_key.empty()) return true;
  VersionDeltaInput in;
  in.tree = o.tree;
  in.history = &history;
  in.plan = &plan;
  in.threshold = o.delta_threshold;
  in.versions = o.delta_versions;
  return PublishVersionDeltas(in, v, report, error) &&
         WriteIndexDeltas(MetadataDeltaInput{o.tree, &history, o.delta_versions}, *v, figures, error);
}

// After the manifest, before the list: like the deltas of files, nothing
// names them, and a launcher that finds none fetches the manifest whole.
bool PublishManifestDeltas(const PatchSetOptions& o, const TreeHistory& history, MetadataDeltaFigures* figures,
                           std::string* report, std::string* error) {
  if (o.sign_key.empty()) return true;
  if (!WriteManifestDeltas(MetadataDeltaInput{o.tree, &history, o.delta_versions}, o.version, figures, error))
    return false;
  *report += MetadataDeltaFiguresText(*figures);
  return true;
}

// `signed_part` is null for an unsigned publication.
bool WriteVersion(const PatchSetOptions& o, const PublishedVersion& v, std::vector<PartFile>* archives,
                  const SignedPublication* signed_part, const TreeHistory& history, MetadataDeltaFigures* figures,
                  std::string* report, std::string* error) {
  fs::path root = fs::u8path(o.tree);
  for (PartFile& archive : *archives) {
    if (!archive.Place(error)) return false;
  }
  if (signed_part && !WriteSignedFiles(o, *signed_part, v, error)) return false;
  if (signed_part && !PublishManifestDeltas(o, history, figures, report, error)) return false;
  if (o.hook && !o.hook(v, error)) return false;
  // The list is the step that publishes the version: the archives it names
  // are in place. From the list on, what launchers read changes, so a run
  // stopped before the record leaves a note from which the next completes it.
  return NoteUnfinished(o.tree, o.version, error) &&
         WriteTreeFile(root / "lists" / std::to_string(o.version), v.list, error) &&
         WriteTreeFile(root / "notice" / "delete.txt", v.delete_list, error) &&
         WriteTreeFile(root / "notice" / "readme.txt", v.readme, error) &&
         (!signed_part || WriteIndexAndRecord(o.tree, *signed_part, report, error)) &&
         ClearUnfinished(o.tree, error);
}

}  // namespace

int PublishPatchSet(const PatchSetOptions& o, PatchSetOutcome* outcome, std::string* error) {
  if (!CheckOptions(o, error)) return 0;
  CodePage cp(o.code_page);
  TreeHistory history;
  UnfinishedPublication unfinished;
  if (!ReadTreeHistory(o.tree, &history, error) || !ReadUnfinished(o.tree, &unfinished, error) ||
      !ClearIfPublished(o.tree, &unfinished, error) || !TakeUpUnfinished(unfinished, o.version, &history, error) ||
      !CheckNewVersion(history, o.version, error))
    return 0;
  std::vector<ClientFile> current, previous;
  if (!CollectClientFiles(o.files, cp, true, &current, error) || !RefuseChunkStoreCollision(current, error) ||
      !AddVersionFile(o.version, cp, &current, error))
    return 0;
  if (!o.previous.empty() && !CollectClientFiles(o.previous, cp, false, &previous, error)) return 0;
  bool has_previous = false;
  if (!PreviousClient(o, history, cp, &previous, &has_previous, error)) return 0;
  SignedPublication signed_part;
  const bool sign = !o.sign_key.empty();
  if (sign && !PlanSignedPublication(o, history, &signed_part, error)) return 0;
  PlanInput in;
  in.version = o.version;
  in.code_page = &cp;
  in.current = &current;
  in.previous = has_previous ? &previous : nullptr;
  in.history = &history;
  VersionPlan plan;
  if (!PlanVersion(in, &plan, error)) return 0;

  PublishedVersion& v = outcome->published;
  v = PublishedVersion();
  v.version = o.version;
  v.code_page = o.code_page;
  std::vector<PartFile> archives;
  if (!MakeRows(plan, o.version, o.dry_run ? fs::path() : fs::u8path(o.tree), &v, &archives, error)) return 0;
  std::string notes;
  if (!o.notes.empty() && !ReadWholeFile(o.notes, &notes)) {
    *error = "cannot read " + o.notes;
    return 0;
  }
  v.list = ListText(v.rows);
  v.delete_list = DeleteText(plan.delete_lines);
  v.readme = history.readme + notes;
  outcome->changes = Changes(plan);
  outcome->report = Summary(o, plan, v, history);
  if (!AddDryRunChunkCosts(o, current, v, history, &outcome->report, error)) return 0;
  if (unfinished.present) {
    outcome->report = "completing version " + std::to_string(o.version) +
                      ", whose publication an earlier run did not finish\n" + outcome->report;
  }
  if (o.dry_run) return 1;
  MetadataDeltaFigures metadata;
  if (!PublishChunks(o, current, plan, history, has_previous, outcome, error) ||
      !PublishDeltas(o, plan, history, &v, &metadata, &outcome->report, error))
    return 0;
  return WriteVersion(o, v, &archives, sign ? &signed_part : nullptr, history, &metadata, &outcome->report, error)
             ? 1
             : 0;
}

// The changes and the report are dropped with the local outcome; a caller that wants to see them
// from a dry run needs PublishPatchSet.
int BuildPatchSet(const PatchSetOptions& options, std::string* error) {
  PatchSetOutcome outcome;
  return PublishPatchSet(options, &outcome, error);
}
