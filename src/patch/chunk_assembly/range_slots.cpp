#include "patch/chunk_assembly/range_slots.h"

#include <thread>

#include "patch/chunk_assembly/range_fetcher.h"
#include "patch/chunk_assembly/range_writer.h"

namespace chunks {

void RangeSlots::Run(const std::vector<platform::HttpTransport*>& transports) {
  std::vector<std::jthread> slots;
  for (std::size_t i = 0; i < transports.size() && i < job_.ranges->size(); ++i) {
    slots.emplace_back([this, t = transports[i]] { RunSlot(t); });
  }
  for (std::jthread& slot : slots) slot.join();
  job_.written->SlotsEnded();
}

void RangeSlots::RunSlot(platform::HttpTransport* transport) {
  RangeFetcher fetcher(transport);
  for (;;) {
    std::size_t r = next_.fetch_add(1);
    if (r >= job_.ranges->size() || state_->ShouldStop()) return;
    if (!FetchRange(fetcher, (*job_.ranges)[r])) return;
  }
}

bool RangeSlots::FetchRange(RangeFetcher& fetcher, const PackRange& range) {
  RangeWriter writer(*job_.index, *job_.chunk_offsets, range, job_.output, job_.written);
  RangeSink sink = [&](const unsigned char* data, std::size_t size) {
    if (!writer.Take(data, size)) return false;
    state_->AddFetched(size);
    return true;
  };
  StopCheck stop = [this] { return state_->ShouldStop(); };
  const std::vector<std::string> order = mirrors().Order(*job_.base_urls);
  std::string why;
  for (const std::string& base : order) {
    const std::string url = PackUrl(base, job_.index->packs[range.pack].sha256);
    FetchResult got = fetcher.Fetch(url, range.offset + writer.taken(), range.length - writer.taken(), sink, stop, &why);
    if (got == FetchResult::kFailed) mirrors().Failed(url);
    switch (got) {
      case FetchResult::kOk:
        return true;
      case FetchResult::kRefused:
        if (writer.output_failed()) {
          state_->Fail(writer.why(), BuildFailure::kOutput);
          return false;
        }
        // Bytes that are not the chunks: that mirror's fault, like any other.
        mirrors().Failed(url);
        why = url + ": " + writer.why();
        break;
      case FetchResult::kStopped:
        return false;
      case FetchResult::kFailed:
        break;  // the next mirror, from where this one stopped
    }
  }
  state_->Fail(order.empty() ? std::string("no address to fetch chunks from") : why);
  return false;
}

}  // namespace chunks
