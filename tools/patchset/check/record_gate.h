// The check a publication, refresh or rotation runs on the tree it wrote,
// with the record it is about to sign in place of lists/latest, before that
// record is renamed into place: a record that would send launchers to a
// tree they refuse is never written.
#pragma once

#include <string>

#include "patch/trust/root.h"

namespace patchset::check {

// True when the tree with `record_text` as its lists/latest passes the
// check from `built_in` at `now`; false with the problems in `error`.
bool TreePassesWith(const std::string& tree, const std::string& record_text, const trust::Root& built_in,
                    std::int64_t now, std::string* error);

}  // namespace patchset::check
