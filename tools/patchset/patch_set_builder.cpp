#include "patch_set_builder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "patch/http_downloader.h"
#include "signing.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Install-relative path with "/" separators -> file content path.
using FileSet = std::map<std::string, fs::path>;

FileSet ListFiles(const fs::path& root) {
  FileSet files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    files[fs::relative(it->path(), root).generic_string()] = it->path();
  }
  return files;
}

bool SameContent(const fs::path& a, const fs::path& b) {
  std::string x, y;
  return ReadWholeFile(a.string(), &x) && ReadWholeFile(b.string(), &y) && x == y;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return s;
}

struct Row {
  std::string archive, file, folder;
  std::int32_t digest;
  std::string archive_path;  // under ROOT/files, as the launcher asks for it
  manifest::FileDigest content;
};

bool WriteText(const fs::path& path, const std::string& text, const char* mode) {
  std::FILE* f = std::fopen(path.string().c_str(), mode);
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// Packs one file as ROOT/files/<folder>/<archive in lower case>.
bool PackFile(const fs::path& tree, const std::string& rel, const std::string& content, Row* row, std::string* error) {
  size_t slash = rel.rfind('/');
  std::string dir = slash == std::string::npos ? "" : rel.substr(0, slash + 1);
  row->file = rel.substr(dir.size());
  row->archive = row->file + ".zip";
  row->folder = "\\" + dir;
  std::replace(row->folder.begin(), row->folder.end(), '/', '\\');
  fs::path out_dir = tree / "files" / dir;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  fs::path archive = out_dir / Lower(row->archive);
  row->archive_path = dir + Lower(row->archive);
  row->content = manifest::DigestOf(content);
  ZipWriter zip(archive.string());
  if (!zip.Add(row->file, content) || !zip.Close()) {
    *error = "cannot write " + archive.string();
    return false;
  }
  row->digest = CHTTPDownloader::ComputeFileDigest(archive.string());
  return true;
}

std::string VersionList(const std::vector<Row>& rows) {
  std::string text = "#Index\tArchive\tFile\tFolder\tDigest\tReserved1\tReserved2\tKind\n";
  int index = 0;
  for (const Row& r : rows) {
    char line[2048];
    std::snprintf(line, sizeof line, "%d\t%s\t%s\t%s\t%d\t0\t0\t0\n", ++index, r.archive.c_str(), r.file.c_str(),
                  r.folder.c_str(), r.digest);
    text += line;
  }
  return text;
}

// The files of this version and, with a previous client, the removed ones.
bool CollectChanges(const PatchSetOptions& o, FileSet* changed, std::string* removed, std::string* error) {
  FileSet current = ListFiles(o.files);
  if (current.empty() && !fs::is_directory(o.files)) {
    *error = "no such folder: " + o.files;
    return false;
  }
  if (o.previous.empty()) {
    *changed = current;
    return true;
  }
  FileSet before = ListFiles(o.previous);
  for (const auto& [rel, path] : current) {
    auto it = before.find(rel);
    if (it == before.end() || !SameContent(it->second, path)) (*changed)[rel] = path;
  }
  for (const auto& [rel, path] : before) {
    if (current.count(rel)) continue;
    std::string line = rel;
    std::replace(line.begin(), line.end(), '/', '\\');
    *removed += line + "\r\n";
  }
  return true;
}

int SignVersion(const PatchSetOptions& o, const std::vector<Row>& rows, std::string* error) {
  crypto::SecretSeed seed{};
  if (!signing::ReadSecretKey(o.sign_key, &seed, error)) return 0;
  std::vector<signing::PublishedRow> published;
  for (const Row& r : rows) {
    std::string path = r.folder.substr(1) + r.file;
    published.push_back({r.archive_path, true, path, r.content});
  }
  return signing::WriteManifest(o.tree, o.version, published, seed, error);
}

}  // namespace

std::string VersionFileContent(int version) {
  auto v = ~static_cast<std::uint32_t>(version);
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out;
}

int BuildPatchSet(const PatchSetOptions& o, std::string* error) {
  if (o.version <= 0 || o.tree.empty() || o.files.empty()) {
    *error = "a version above 0, --tree and --files are needed";
    return 0;
  }
  FileSet changed;
  std::string removed;
  if (!CollectChanges(o, &changed, &removed, error)) return 0;
  fs::path tree(o.tree);
  std::error_code ec;
  for (const char* sub : {"files", "lists", "notice"}) fs::create_directories(tree / sub, ec);
  std::vector<Row> rows;
  bool has_version_file = false;
  for (const auto& [rel, path] : changed) {
    std::string content;
    if (!ReadWholeFile(path.string(), &content)) {
      *error = "cannot read " + path.string();
      return 0;
    }
    if (Lower(rel) == "online/vsn.dat") has_version_file = true;
    rows.emplace_back();
    if (!PackFile(tree, rel, content, &rows.back(), error)) return 0;
  }
  // Every patch carries the client's version file; it is installed last.
  if (!has_version_file) {
    rows.emplace_back();
    if (!PackFile(tree, "Online/vsn.dat", VersionFileContent(o.version), &rows.back(), error)) return 0;
  }
  std::string notes;
  if (!o.notes.empty() && !ReadWholeFile(o.notes, &notes)) {
    *error = "cannot read " + o.notes;
    return 0;
  }
  if (!WriteText(tree / "lists" / std::to_string(o.version), VersionList(rows), "wb") ||
      !WriteText(tree / "notice" / "delete.txt", removed, "ab") ||
      !WriteText(tree / "notice" / "readme.txt", notes, "ab")) {
    *error = "cannot write the lists under " + o.tree;
    return 0;
  }
  return o.sign_key.empty() ? 1 : SignVersion(o, rows, error);
}
