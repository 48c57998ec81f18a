#include "patch/chunked/chunked_files.h"

#include "patch/file_system.h"
#include "patch/manifest/file_digest.h"
#include "patch/patch_paths.h"
#include "platform/durable_file.h"
#include "patch/trust/bounded_fetch.h"
#include "platform/http_transport.h"

namespace {

std::string ClientPath(const PatchFileEntry& e) { return patchpath::FolderPart(e.folder) + e.fileName; }

const manifest::ChunkBinding* BindingOf(const manifest::Manifest& m, const std::string& client_path) {
  const std::string want = patchpath::ToLowerAnsi(client_path);
  for (const manifest::ChunkBinding& b : m.chunks)
    if (patchpath::ToLowerAnsi(b.file_path) == want) return &b;
  return nullptr;
}

}  // namespace

std::string ChunkedFiles::OutputPath(const std::string& temporary_folder, const PatchFileEntry& entry) {
  return temporary_folder + ClientPath(entry);
}

std::string ChunkedFiles::InstalledPath(const std::string& install_folder, const PatchFileEntry& entry) {
  return install_folder + ClientPath(entry);
}

const ChunkedFiles::Job* ChunkedFiles::Find(const PatchFileEntry* entry) const {
  auto it = jobs_.find(entry);
  return it == jobs_.end() ? nullptr : it->second.get();
}

// The index is small beside its file, but it is read whole: no more than
// its binding's size is taken, and it must be the bound one to the byte.
bool ChunkedFiles::FetchIndex(const manifest::ChunkBinding& binding, const Context& ctx, chunks::ChunkIndex* index,
                              std::string* why) const {
  if (binding.index.size > chunks::kMaxIndexBytes) {
    *why = "its index is larger than a launcher reads";
    return false;
  }
  // An index an interrupted run fetched is kept beside its build: a rerun
  // takes it again when it is still the bound one, instead of fetching it.
  const std::string kept_folder = ctx.temporary_folder + "chunks\\";
  const std::string kept = kept_folder + crypto::ToHex(binding.index.sha256) + ".index";
  std::string text;
  if (manifest::ReadSmallFile(kept, static_cast<std::size_t>(binding.index.size), &text) &&
      manifest::DigestOf(text) == binding.index)
    return chunks::ParseIndex(text, index, why) != 0;
  for (const std::string& base : ctx.file_bases) {
    std::string reason;
    trust::FetchResult r = trust::FetchBounded(*ctx.transport, base + "/" + binding.index_path,
                                               static_cast<std::size_t>(binding.index.size), &text, &reason);
    if (r != trust::FetchResult::kOk) {
      *why = "its index could not be fetched: " + reason;
      continue;
    }
    if (manifest::DigestOf(text) != binding.index) {
      *why = "its index is not the one the manifest binds";
      continue;
    }
    patchfs::CreateFolder(ctx.temporary_folder.substr(0, ctx.temporary_folder.size() - 1));
    patchfs::CreateFolder(kept_folder.substr(0, kept_folder.size() - 1));
    platform::WriteFileDurably(kept, text.data(), text.size());
    return chunks::ParseIndex(text, index, why) != 0;
  }
  return false;
}

int ChunkedFiles::Plan(const manifest::Manifest& newest, const std::vector<PatchFileEntry*>& downloads,
                       const Context& ctx) {
  jobs_.clear();
  if (newest.chunks.empty()) return 1;
  // Every bound file the client holds may give chunks to any other.
  std::vector<std::string> bound_files;
  for (const manifest::ChunkBinding& b : newest.chunks) bound_files.push_back(ctx.install_folder + b.file_path);
  for (PatchFileEntry* entry : downloads) {
    if (ctx.stop && ctx.stop()) return 0;
    const manifest::ChunkBinding* binding = BindingOf(newest, ClientPath(*entry));
    if (!binding) continue;
    auto job = std::make_unique<Job>();
    std::string why;
    if (!FetchIndex(*binding, ctx, &job->index, &why)) {
      if (ctx.log) ctx.log("fetching " + ClientPath(*entry) + " whole: " + why);
      continue;
    }
    job->output = OutputPath(ctx.temporary_folder, *entry);
    const std::string installed = InstalledPath(ctx.install_folder, *entry);
    job->seeds.push_back(installed);
    for (const std::string& f : bound_files)
      if (patchpath::ToLowerAnsi(f) != patchpath::ToLowerAnsi(installed)) job->seeds.push_back(f);
    chunks::PlanInputs in;
    in.partial_path = job->output;
    in.seeds = job->seeds;
    in.stop = ctx.stop;
    if (!chunks::PlanBuild(job->index, in, &job->plan, &why)) {
      if (ctx.stop && ctx.stop()) return 0;
      if (ctx.log) ctx.log("fetching " + ClientPath(*entry) + " whole: " + why);
      continue;
    }
    if (!job->plan.worth_it) {
      if (ctx.log) ctx.log("fetching " + ClientPath(*entry) + " whole: most of it is missing");
      continue;
    }
    if (ctx.log) {
      ctx.log("building " + ClientPath(*entry) + " from chunks: " + std::to_string(job->plan.fetch_bytes) +
              " bytes to fetch in " + std::to_string(job->plan.ranges.size()) + " ranges");
    }
    jobs_[entry] = std::move(job);
  }
  return 1;
}
