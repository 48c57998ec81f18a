// The launcher works in its own folder: the program path without the
// trailing characters of "run.exe".
#pragma once

#include <string>

namespace flow {

// Removes from the end of `program_path` every character that belongs to
// "run.exe" (compared without case), stopping at the first one outside that
// set. The kept part keeps its case, so the rule also holds on file systems
// that compare names with case.
std::string WorkingFolderFromProgramPath(const std::string& program_path);

}  // namespace flow
