// The engine's steps in the order the launcher's patch worker runs them,
// without a window: for the end-to-end tests and the benchmark driver.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "patch/engine/patch_engine.h"
#include "patch/paths/patch_paths.h"

// Base addresses without a closing slash: "/delete.txt" is appended to one, and an entry's folder,
// turned to slashes, straight to another, so the folder has to bring its own leading slash.
struct PatchAddresses {
  std::string notice, lists, files;
};

// Every archive of the download list, as many attempts each as the engine
// asks for (three from a server alone); with several
// slots on as many threads, each archive unpacked behind its transfer, as
// the launcher does (archives of distinct names only: no grouping here).
inline std::string DownloadArchives(CHTTPDownloader& engine, const PatchAddresses& at, int slots) {
  const std::vector<PatchFileEntry*>& list = engine.download_list();
  std::atomic<std::size_t> next{0};
  std::vector<std::string> failures(static_cast<std::size_t>(slots));
  auto run = [&](int slot) {
    for (std::size_t i; (i = next.fetch_add(1)) < list.size() && failures[slot].empty();) {
      PatchFileEntry* e = list[i];
      std::string name = patchpath::ToLowerAnsi(e->archiveName);
      std::string address = at.files + patchpath::ToSlashes(e->folder) + name;
      int result = 0;
      for (int attempt = 0; attempt < engine.ArchiveAttempts(address); ++attempt) {
        result = engine.DownloadPatchFile(address.c_str(), name.c_str(), e);
        if (result == 0 || result == 1) break;
      }
      if (result != 1) failures[slot] = "DownloadPatchFile " + address + " = " + std::to_string(result);
      else if (slots > 1 && !engine.ExtractEntry(e)) failures[slot] = "ExtractEntry " + name;
    }
  };
  std::vector<std::thread> threads;
  for (int slot = 1; slot < slots; ++slot) threads.emplace_back(run, slot);
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::string& f : failures)
    if (!f.empty()) return f;
  return "";
}

// "" when the client was patched, else the name of the step that failed.
inline std::string RunPatchSequence(CHTTPDownloader& engine, PatchHost& host, const PatchAddresses& at,
                                    std::uint32_t local_version, const std::vector<std::int32_t>& server_versions,
                                    VersionFileLists* lists, int slots = 1) {
  engine.SetTransferSlots(slots);
  engine.SetContext(&host);
  if (!server_versions.empty() &&
      !engine.FetchNewestManifest(at.lists.c_str(), *std::max_element(server_versions.begin(), server_versions.end())))
    return "FetchNewestManifest";
  if (!engine.DownloadSmallFile((at.notice + "/delete.txt").c_str(), "delete.txt")) return "delete.txt";
  if (!engine.ApplyDeleteList()) return "ApplyDeleteList";
  if (!engine.DownloadSmallFile((at.notice + "/readme.txt").c_str(), "readme.txt")) return "readme.txt";
  if (!engine.VerifyNotes()) return "VerifyNotes";
  std::vector<std::int32_t> needed;
  for (std::int32_t v : server_versions)
    if (static_cast<std::uint32_t>(v) > local_version) needed.push_back(v);
  if (!engine.DownLoadPatchFileListInfo(at.lists.c_str(), needed)) return "DownLoadPatchFileListInfo";
  for (std::int32_t v : needed) {
    auto list = std::make_unique<VersionFileList>();
    list->version = v;
    std::string path = host.TemporaryFolder() + std::to_string(v);
    if (!engine.ParseVersionInfoText(&list->entries, path.c_str())) return "ParseVersionInfoText";
    if (!engine.BindManifestRows(v, list->entries)) return "BindManifestRows";
    lists->push_back(std::move(list));
  }
  if (!engine.CompareNecessaryFileList(lists, at.files.c_str())) return "CompareNecessaryFileList";
  if (!engine.MakeResultList_NecessaryFile(lists)) return "MakeResultList_NecessaryFile";
  if (!engine.FindNecessaryDownloadFile()) return "FindNecessaryDownloadFile";
  if (!engine.CheckFreeSpace()) return "CheckFreeSpace";
  engine.BeginDelivery();
  std::string failed = DownloadArchives(engine, at, slots);
  if (!failed.empty()) return failed;
  if (!engine.UncompressDownloadFile()) return "UncompressDownloadFile";
  if (!engine.InstallExtractedFiles()) return "InstallExtractedFiles";
  if (!engine.CopyVersion()) return "CopyVersion";
  engine.DeleteUnnecessaryDirectory(host.TemporaryFolder());
  return "";
}
