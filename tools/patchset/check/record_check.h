// lists/latest as a first-run launcher of this deployment takes it: signed
// by a threshold of the timestamp keys of the newest root reached, naming
// no root beyond it, taken by the launcher's own record rules against an
// empty trust state at `now`, and not expired. An expired record is a
// problem even in the two hours launchers still take it: a player whose
// clock runs a little ahead is already refused.
#pragma once

#include <cstdint>
#include <optional>

#include "findings.h"
#include "patch/trust/record.h"
#include "patch/trust/root_chain.h"

namespace patchset::check {

// The record as read (signed or not, so that the rest of the tree can
// still be checked against what it says); none when it cannot be read.
std::optional<trust::Record> CheckRecordFile(Findings& f, const trust::RootChain& chain, std::int64_t now);

// "2027-01-09 14:03 UTC".
std::string UtcText(std::int64_t seconds);

}  // namespace patchset::check
