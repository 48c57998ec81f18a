// The version index the record names (lists/index/<sha256>): the very file
// the record's size and SHA-256 name, signed by a threshold of the release
// keys of the newest root reached, naming exactly the record's versions.
#pragma once

#include <optional>

#include "findings.h"
#include "patch/trust/record.h"
#include "patch/trust/root.h"
#include "patch/trust/version_index.h"

namespace patchset::check {

// The index as read (signed or not, so that the manifests can still be
// checked against it); none when it is not the one the record names.
std::optional<trust::VersionIndex> CheckIndexFile(Findings& f, const trust::Record& record, const trust::Root& root);

}  // namespace patchset::check
