/*
 * Reads at most one paced block, then may sleep to pay for the bytes received.
 */
#include "patch/delivery/paced_transport.h"

namespace delivery {

bool PacedTransport::Read(void* buffer, std::uint32_t size, std::uint32_t* got) {
  bool ok = inner_->Read(buffer, pace_.BlockFor(size), got);
  if (ok) pace_.Took(*got);
  return ok;
}

}  // namespace delivery
