// Writes into a patch tree. Every file appears whole or not at all (written
// beside its place, then renamed), so a player who patches while a version
// is published never fetches half a file.
#pragma once

#include <filesystem>
#include <string>

namespace patchset {

// Creates the folders up to `path` and puts `bytes` there.
bool WriteTreeFile(const std::filesystem::path& path, const std::string& bytes, std::string* error);

// A file of the tree too large to hold, written in steps: at its place with
// ".part" added, then moved to its place by Place(), by the same rule as
// WriteTreeFile. Without a place (a dry run) it is a scratch file in the
// system's temporary folder. Removed when it goes out of scope unplaced.
class PartFile {
 public:
  explicit PartFile(std::filesystem::path place);
  ~PartFile();
  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&&) = delete;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  const std::filesystem::path& path() const { return part_; }
  bool Place(std::string* error);

 private:
  std::filesystem::path place_, part_;
};

// Reads a whole file by its path object, so that names outside the system's
// code page open on Windows too.
bool ReadPathFile(const std::filesystem::path& path, std::string* bytes);

// A path as UTF-8 text for messages (never throws, unlike a conversion to
// the system's code page).
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace patchset
