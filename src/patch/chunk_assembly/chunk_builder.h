// Builds one file from its chunk index and a plan (build_plan.h) into the
// output file in the temporary folder: the file is sized first, missing
// chunks fetched from their packs by single-range requests on a few
// transfer slots at once, each checked against its digest and written at
// its offsets as soon as it arrives, while this thread walks the file in
// order, copying in the chunks found locally and taking every byte into the
// whole file's SHA-256. At the end the file's size and digest are checked
// against the index; installing it (a rename over the target, as for a
// file unpacked from its archive) is the caller's.
//
// A kill or a stop at any moment leaves the chunks written so far, which
// the next run's plan checks again at their offsets: it keeps those that
// match and fetches at most what was in flight. Memory is one block per
// transfer slot, one chunk per writer and one run of copied chunks,
// whatever the file's size; the only temporary space is the output file
// itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/chunk_assembly/build_failure.h"
#include "patch/chunk_assembly/build_plan.h"
#include "patch/delivery/mirrors.h"
#include "platform/http_transport.h"

namespace chunks {

struct BuildInputs {
  const ChunkIndex* index = nullptr;
  const BuildPlan* plan = nullptr;                   // made from the same index and files
  std::vector<std::string> seeds;                    // PlanInputs::seeds, the same list
  std::string output_path;                           // PlanInputs::partial_path
  // The file base addresses (the folder holding ".chunks/"), mirrors in the
  // order they are tried for a range that fails.
  std::vector<std::string> base_urls;
  // One per transfer slot (the caller's, kept alive between files; none
  // null); at least one when the plan has ranges. Each is used by one
  // thread, and no more slots run than the plan has ranges.
  std::vector<platform::HttpTransport*> transports;
  // Range bytes fetched so far, out of plan->fetch_bytes. Called from the
  // transfer threads, never two at once.
  std::function<void(std::uint64_t fetched)> progress;
  // Asked between blocks, from any of the build's threads, never two at
  // once; true ends the build ("stopped") at the next block.
  std::function<bool()> stop;
  // What the run knows of the mirrors: each range asks those that have not
  // failed first, and tells it of each mirror's outcome. None: base_urls' order.
  delivery::Mirrors* mirrors = nullptr;
};

// 1 when the output file holds the file the index describes, verified; 0
// with the reason in `why` ("stopped" for a stop) and its kind in
// `failure` (kNone after a stop). After a failure of the output the caller
// stops with the reason; after any other it fetches the whole-file archive
// instead (and after a stop it plans again next time).
int BuildFile(const BuildInputs& inputs, std::string* why, BuildFailure* failure = nullptr);

}  // namespace chunks
