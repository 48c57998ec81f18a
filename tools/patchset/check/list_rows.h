// A version list's rows as the launcher builds its addresses from them:
// each archive under files/ (folder with "/", the archive's name lowered
// by the code page) and each installed file under the client folder.
#pragma once

#include <string>
#include <vector>

#include "findings.h"
#include "tree_history.h"

namespace patchset::check {

// "sub/world.pak.104.zip": below the file base.
std::string ArchivePath(const ListedRow& row);
// "Sub\world.pak": below the client folder.
std::string InstalledPath(const ListedRow& row);

// The rows of the list `text` at `path`; a row the launcher refuses (a
// name outside the client path rule) is a problem and is left out.
std::vector<ListedRow> ReadListRows(Findings& f, const std::string& path, const std::string& text);

}  // namespace patchset::check
