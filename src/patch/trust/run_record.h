// The version record this run acts on, once the launcher's flow has trusted
// it: the patch engine binds the newest manifest to it, and the notes and
// delete list are fetched under the names it fixes. Set before the patch
// steps run, read by them; empty in a run without a trusted record.
#pragma once

#include "patch/trust/record.h"

namespace trust {

void SetRunRecord(const Record& r);
void ClearRunRecord();
// False while no record is trusted.
bool RunRecord(Record* out);

}  // namespace trust

#include "patch/trust/root.h"

namespace trust {

// The root of trust this run reached: its release keys sign the manifests.
void SetRunRoot(const Root& r);
bool RunRoot(Root* out);

}  // namespace trust
