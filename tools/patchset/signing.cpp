#include "signing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "patch/manifest/file_digest.h"

namespace fs = std::filesystem;

namespace signing {
namespace {

// Creates the file only when it does not exist, readable by its owner only.
bool WriteNewPrivateFile(const std::string& path, const std::string& text) {
#ifdef _WIN32
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  bool ok = _write(fd, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  return _close(fd) == 0 && ok;
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
#endif
}

bool DigestTreeFile(const fs::path& path, manifest::FileDigest* out) {
  return manifest::DigestFile(path.string(), out);
}

}  // namespace

int GenerateKey(const std::string& path, std::string* public_line, std::string* error) {
  if (fs::exists(path)) {
    *error = path + " exists; a secret key is never overwritten";
    return 0;
  }
  crypto::SecretSeed seed = crypto::NewSeed();
  if (!WriteNewPrivateFile(path, crypto::ToHex(seed) + "\n")) {
    *error = "cannot create " + path;
    return 0;
  }
  *public_line = "public_key = " + crypto::ToHex(crypto::PublicKeyOf(seed));
  return 1;
}

int ReadSecretKey(const std::string& path, crypto::SecretSeed* seed, std::string* error) {
  std::string text;
  if (!manifest::ReadSmallFile(path, 1024, &text)) {
    *error = "cannot read the secret key " + path;
    return 0;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (!crypto::FromHex(text, seed)) {
    *error = path + " is not a secret key (64 hexadecimal digits)";
    return 0;
  }
  return 1;
}

int WriteManifest(const std::string& tree, int version, const std::vector<PublishedRow>& rows,
                  const crypto::SecretSeed& seed, std::string* error) {
  const fs::path root(tree);
  manifest::Manifest m;
  m.version = version;
  if (!DigestTreeFile(root / "lists" / std::to_string(version), &m.list) ||
      !DigestTreeFile(root / "notice" / "delete.txt", &m.delete_list) ||
      !DigestTreeFile(root / "notice" / "readme.txt", &m.readme)) {
    *error = "cannot read the list, delete list or notes under " + tree;
    return 0;
  }
  for (const PublishedRow& r : rows) {
    manifest::Row row;
    row.archive_path = r.archive_path;
    if (!DigestTreeFile(root / "files" / r.archive_path, &row.archive)) {
      *error = "cannot read the archive files/" + r.archive_path;
      return 0;
    }
    row.installs = r.installs;
    row.file_path = r.file_path;
    row.file = r.file;
    m.rows.push_back(row);
  }
  fs::path out = root / "lists" / (std::to_string(version) + ".manifest");
  std::string text = manifest::FormatSigned(m, seed);
  std::FILE* f = std::fopen(out.string().c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) *error = "cannot write " + out.string();
  return ok ? 1 : 0;
}

}  // namespace signing
