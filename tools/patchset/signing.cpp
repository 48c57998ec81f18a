/*
 * Creates and reads secret key files, and builds and writes a version's signed manifest.
 * GenerateKey stores a new seed and hands back only the public half, and ReadSecretKeys gathers
 * the seeds that WriteManifest signs with. WriteManifest gets its content from ManifestOf, which
 * digests the version's lists and notes in memory without reading them back from the tree. The
 * functions returning int give 1 for success and 0 for failure with `error` set.
 */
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
#include "patch/trust/signed_text.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace signing {
namespace {

// Creates the file only when it does not exist, readable by its owner only.
bool WriteNewPrivateFile(const std::string& path, const std::string& text) {
#ifdef _WIN32
  // The exclusive flag makes the open itself fail on an existing file, so a file that appears
  // after GenerateKey's own exists test is still not overwritten.
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  bool ok = _write(fd, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
  return _close(fd) == 0 && ok;
#else
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure, since part of a seed is no key.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The call stands before `ok` so that it runs even after a failed write; the close below is
  // ordered the same way, which keeps the descriptor from leaking.
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
#endif
}

}  // namespace

int GenerateKey(const std::string& path, std::string* public_line, std::string* error) {
  if (fs::exists(path)) {
    *error = path + " exists; a secret key is never overwritten";
    return 0;
  }
  crypto::SecretSeed seed = crypto::NewSeed();
  // The public line is set only after the file was written in full, so a public key is not handed
  // out for a seed that was not stored.
  if (!WriteNewPrivateFile(path, crypto::ToHex(seed) + "\n")) {
    *error = "cannot create " + path;
    return 0;
  }
  *public_line = "public_key = " + crypto::ToHex(crypto::PublicKeyOf(seed));
  return 1;
}

int ReadSecretKey(const std::string& path, crypto::SecretSeed* seed, std::string* error) {
  std::string text;
  // A key file is one short line, so the 1024-byte limit turns away a wrong path to something
  // large. Trailing line ends and spaces are trimmed next, but leading blanks are not and make the
  // key invalid.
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

int ReadSecretKeys(const std::vector<std::string>& paths, std::vector<crypto::SecretSeed>* seeds, std::string* error) {
  // Sized up front so that seed i belongs to path i. After a failure the vector is only partly
  // filled and must not be used.
  seeds->assign(paths.size(), crypto::SecretSeed{});
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (!ReadSecretKey(paths[i], &(*seeds)[i], error)) return 0;
  return 1;
}

manifest::Manifest ManifestOf(const patchset::PublishedVersion& v) {
  static const std::string kFilesPrefix = "files/";
  manifest::Manifest m;
  m.version = v.version;
  m.list = manifest::DigestOf(v.list);
  m.delete_list = manifest::DigestOf(v.delete_list);
  m.readme = manifest::DigestOf(v.readme);
  // The prefix is removed only at the very start of the path: "files/a/b" becomes "a/b", while
  // "x/files/a" stays whole.
  for (const patchset::PublishedRow& r : v.rows) {
    manifest::Row row;
    // The launcher names archives relative to the file base, ROOT/files.
    row.archive_path = r.archive_path.rfind(kFilesPrefix, 0) == 0 ? r.archive_path.substr(kFilesPrefix.size())
                                                                   : r.archive_path;
    row.archive = r.archive;
    row.installs = !r.listed_only;
    // A row that is only listed keeps its archive path and digest but leaves the installed path
    // and content unset.
    if (row.installs) {
      row.file_path = r.installed_path;
      row.file = r.content;
    }
    m.rows.push_back(row);
  }
  m.chunks = v.chunks;
  m.deltas = v.deltas;
  return m;
}

int WriteManifest(const std::string& tree, const patchset::PublishedVersion& v,
                  const std::vector<crypto::SecretSeed>& seeds, std::string* error) {
  // Version 104 goes to lists/104.manifest.
  fs::path out = fs::u8path(tree) / "lists" / (std::to_string(v.version) + ".manifest");
  manifest::Manifest m = ManifestOf(v);
  const std::string text =
      seeds.size() == 1 ? manifest::FormatSigned(m, seeds[0]) : trust::SignedText(manifest::FormatBody(m), seeds);
  return patchset::WriteTreeFile(out, text, error) ? 1 : 0;
}

}  // namespace signing
