// Writes into a patch tree. Every file appears whole or not at all (written
// beside its place, then renamed), so a player who patches while a version
// is published never fetches half a file.
#pragma once

#include <filesystem>
#include <string>

namespace patchset {

// Creates the folders up to `path` and puts `bytes` there.
bool WriteTreeFile(const std::filesystem::path& path, const std::string& bytes, std::string* error);

}  // namespace patchset
