#include "client_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "patch/manifest/file_digest.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {

namespace {

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  bool same = fa && fb;
  std::vector<char> x(65536), y(65536);
  while (same) {
    fa.read(x.data(), static_cast<std::streamsize>(x.size()));
    fb.read(y.data(), static_cast<std::streamsize>(y.size()));
    std::streamsize n = fa.gcount();
    same = n == fb.gcount() && std::equal(x.begin(), x.begin() + n, y.begin());
    // Two equal files reach this with both reads at 0 bytes and `same` still true. Files whose
    // lengths differ fail the count comparison above first.
    if (n == 0) break;
  }
  return same;
}

}  // namespace

bool ClientFile::Read(std::string* content) const {
  if (source.empty()) {
    *content = generated;
    return true;
  }
  return ReadPathFile(source, content);
}

bool ClientFile::Digest(manifest::FileDigest* out) const {
  if (known) {
    *out = *known;
    return true;
  }
  if (source.empty()) {
    *out = manifest::DigestOf(generated);
    return true;
  }
  return manifest::DigestFile(Utf8Path(source), out);
}

std::unique_ptr<std::istream> ClientFile::Open() const {
  if (source.empty()) return std::make_unique<std::istringstream>(generated);
  return std::make_unique<std::ifstream>(source, std::ios::binary);
}

std::uint64_t ClientFile::Size() const {
  if (known) return known->size;
  if (source.empty()) return generated.size();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(source, ec);
  return ec ? 0 : size;
}

bool ClientFile::SameContent(const ClientFile& other) const {
  if (known || other.known) {
    manifest::FileDigest a, b;
    return Digest(&a) && other.Digest(&b) && a == b;
  }
  if (source.empty() || other.source.empty()) {
    // A generated file is small: the other is read only when it is as small.
    if (Size() != other.Size()) return false;
    std::string a, b;
    return Read(&a) && other.Read(&b) && a == b;
  }
  std::error_code ec1, ec2;
  if (fs::file_size(source, ec1) != fs::file_size(other.source, ec2) || ec1 || ec2) return false;
  return SameBytes(source, other.source);
}

bool CollectClientFiles(const std::string& dir, const CodePage& cp, bool strict, std::vector<ClientFile>* files,
                        std::string* error) {
  files->clear();
  fs::path root = fs::u8path(dir);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    *error = "no such folder: " + dir;
    return false;
  }
  // An error while stepping ends the loop just as the end of the folder does, so `ec` is tested
  // again below to tell a broken walk from a complete one.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    ClientFile f;
    f.source = it->path();
    std::string name_error;
    if (!MakeClientPath(Utf8Path(it->path().lexically_relative(root)), cp, &f.path, &name_error)) {
      if (!strict) continue;
      *error = name_error;
      return false;
    }
    files->push_back(f);
  }
  if (ec) {
    *error = "cannot walk " + dir + ": " + ec.message();
    return false;
  }
  // The order in which a folder is walked is unspecified; sorting by the UTF-8 bytes makes the
  // result the same on every run.
  std::sort(files->begin(), files->end(),
            [](const ClientFile& a, const ClientFile& b) { return a.path.utf8 < b.path.utf8; });
  return true;
}

std::string VersionFileContent(int version) {
  auto v = ~static_cast<std::uint32_t>(version);
  std::string out(4, '\0');
  // Shifting makes the byte order independent of the host. Version 5 has the complement FFFFFFFA
  // and gives the bytes FA FF FF FF.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out;
}

}  // namespace patchset
