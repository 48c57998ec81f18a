// Writes ZIP archives with minizip: the patch archives (one deflated member)
// and, for tests, archives of any shape.
#pragma once

#include <memory>
#include <string>

class ZipWriter {
 public:
  explicit ZipWriter(const std::string& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool ok() const { return zip_ != nullptr && ok_; }
  // Adds a member; `deflate` false stores it uncompressed.
  bool Add(const std::string& name, const std::string& data, bool deflate = true);
  // Finishes the archive; false when any step failed.
  bool Close();

 private:
  void* zip_;
  bool ok_ = true;
};

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* data);
