/*
 * Plays a launcher's patch run against a published tree on disk, while the client folder lives in
 * memory under Windows name rules. PatchClient applies the delete list, parses the numbered lists
 * newer than the client, marks rows that a newer list replaces, then checks and unpacks the
 * remaining archives before installing them. Paths take three forms: list bytes in a code page,
 * compared through EngineKey; UTF-8 with "/", given to WindowsFolder; and the fold of that, which
 * keys its maps. The first failure ends the run with its reason, and changes already made to the
 * client stay.
 */
#include "launcher_model.h"

#include <unzip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client_path.h"
#include "patch/engine/patch_engine.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace model {

namespace {

std::string Fold(const std::string& path) { return patchset::FoldName(path); }

// Gives "" for a top-level name; the callers take that as the root, which needs no entry in
// folders_.
std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string ReadAll(const fs::path& p, bool* ok) {
  std::ifstream in(p, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// List bytes (code page, "\") -> UTF-8 with "/".
std::string ToUtf8(const std::string& bytes, unsigned code_page) {
  std::u16string wide;
  platform::MultiByteToWide(code_page, bytes.data(), bytes.size(), wide);
  std::string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i
    // consumes the second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    // Swapped only after decoding, because in code pages such as 932 the byte of "\" can also be
    // the second half of a character.
    if (c == '\\') c = '/';
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Other code pages, 1252 among them, have no lead bytes here, so EngineKey then treats each byte
// as a character.
bool IsLead(unsigned code_page, unsigned char c) {
  if (code_page == 932) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return (code_page == 936 || code_page == 949 || code_page == 950) && c >= 0x81 && c <= 0xFE;
}

std::string EngineKey(const std::string& bytes, unsigned code_page) {
  std::string out = bytes;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // Skips the trail byte, which may look like a capital: in 932 the bytes 83 41 are one
    // character, and lowering 41 to 61 would make it another.
    if (IsLead(code_page, c) && i + 1 < out.size()) ++i;
    else if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

struct Row {
  int version;
  std::string archive, file, folder;
  std::int32_t digest, kind;
  bool superseded = false;
};

bool ParseList(const std::string& text, int version, std::vector<Row>* rows, std::string* failure) {
  bool header = false;
  for (std::string line : Lines(text)) {
    if (line.empty() || line[0] == ';') continue;
    // The first line that is neither blank nor a ";" comment must start with "#"; whatever it
    // holds, it is consumed and never becomes a row.
    if (!header) {
      header = line[0] == '#';
      continue;
    }
    // A later line starting with "#" becomes empty here and is dropped by the f.empty() test.
    line = line.substr(0, line.find_first_of(";#"));
    std::vector<std::string> f;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
      // Runs of tabs count as one separator, so a row with an empty column comes up short and
      // fails the count of 8.
      if (!field.empty()) f.push_back(field);
    }
    if (f.empty()) continue;
    if (f.size() != 8) {
      *failure = "list " + std::to_string(version) + ": a row of " + std::to_string(f.size()) + " fields";
      return false;
    }
    rows->push_back({version, f[1], f[2], f[3], static_cast<std::int32_t>(std::strtol(f[4].c_str(), nullptr, 10)),
                     static_cast<std::int32_t>(std::strtol(f[7].c_str(), nullptr, 10))});
  }
  if (!header) *failure = "list " + std::to_string(version) + " has no header";
  return header;
}

// Where the launcher fetches a row's archive below files/: the folder as
// listed (its bytes, with "/") and the archive name in lower case.
std::string ServerPath(const Row& r, unsigned code_page) {
  // Drops the leading "\", which PatchClient has checked. The folder must end in "\", since
  // nothing is put between it and the archive: "\Sub\" and "C.ZIP" give "Sub/c.zip".
  std::string folder = r.folder.substr(1);
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  return folder + EngineKey(r.archive, code_page);
}

bool SafeName(const std::string& s) {
  if (s.find(':') != std::string::npos) return false;
  // The added separators let ".." match only as a whole component, also at either end: "..\x" is
  // refused, "a..b" passes.
  std::string t = "\\" + s + "\\";
  for (char& c : t) {
    if (c == '/') c = '\\';
  }
  return t.find("\\..\\") == std::string::npos;
}

// The archive's one member; false when it is not exactly one member named `file`.
bool Unpack(const fs::path& archive, const std::string& file, std::string* content) {
  unzFile z = unzOpen(archive.string().c_str());
  if (!z) return false;
  unz_global_info info;
  unz_file_info member;
  char name[256] = {};
  bool ok = unzGetGlobalInfo(z, &info) == UNZ_OK && info.number_entry == 1 && unzGoToFirstFile(z) == UNZ_OK &&
            unzGetCurrentFileInfo(z, &member, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK &&
            file == name && unzOpenCurrentFile(z) == UNZ_OK;
  if (ok) {
    char buf[8192];
    int n;
    while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) content->append(buf, static_cast<size_t>(n));
    // A negative n is a read error. Closing the member after reading it to the end also reports a
    // checksum mismatch.
    ok = n == 0 && unzCloseCurrentFile(z) == UNZ_OK;
  }
  unzClose(z);
  return ok;
}

void ApplyDeleteList(const std::string& text, unsigned code_page, WindowsFolder* client) {
  for (const std::string& line : Lines(text)) {
    if (line.empty() || !SafeName(line)) continue;
    std::string path = ToUtf8(line, code_page);
    if (path.back() == '/') {
      path.pop_back();
      // FilesIn returns a copy of the names, so deleting while looping is fine. It lists direct
      // children only; a subfolder survives and keeps its parent from being removed.
      for (const std::string& f : client->FilesIn(path)) client->DeleteFile(f);
      client->RemoveFolderIfEmpty(path);
    } else {
      client->DeleteFile(path);
    }
  }
}

bool Install(const Row& r, const std::string& content, unsigned code_page, WindowsFolder* client) {
  std::string folder = ToUtf8(r.folder.substr(1), code_page);
  // Creates each level in turn: "a/b/" makes "a", then "a/b". Results are ignored, since a level
  // blocked by a file makes CopyFile fail below.
  for (size_t i = folder.find('/'); i != std::string::npos; i = folder.find('/', i + 1))
    client->CreateFolder(folder.substr(0, i));
  return client->CopyFile(folder + ToUtf8(r.file, code_page), content);
}

}  // namespace

void WindowsFolder::Put(const std::string& path, const std::string& content) {
  for (size_t i = path.find('/'); i != std::string::npos; i = path.find('/', i + 1)) CreateFolder(path.substr(0, i));
  CopyFile(path, content);
}

bool WindowsFolder::DeleteFile(const std::string& path) { return files_.erase(Fold(path)) > 0; }

bool WindowsFolder::CreateFolder(const std::string& path) {
  std::string fold = Fold(path);
  // Together with the check in CopyFile this keeps a name from being both file and folder.
  if (files_.count(fold)) return false;
  std::string parent = Parent(fold);
  if (!parent.empty() && !folders_.count(parent)) return false;
  folders_.insert(fold);
  return true;
}

bool WindowsFolder::RemoveFolderIfEmpty(const std::string& path) {
  // The slash keeps "sub" from matching "subway/x.dat".
  std::string fold = Fold(path) + "/";
  for (const auto& [f, file] : files_)
    if (f.compare(0, fold.size(), fold) == 0) return false;
  for (const std::string& f : folders_)
    if (f.compare(0, fold.size(), fold) == 0) return false;
  return folders_.erase(Fold(path)) > 0;
}

std::vector<std::string> WindowsFolder::FilesIn(const std::string& folder) const {
  std::vector<std::string> out;
  std::string fold = Fold(folder);
  for (const auto& [f, file] : files_)
    if (Parent(f) == fold) out.push_back(file.name);
  return out;
}

bool WindowsFolder::CopyFile(const std::string& path, const std::string& content) {
  std::string fold = Fold(path), parent = Parent(fold);
  if (folders_.count(fold) || (!parent.empty() && !folders_.count(parent))) return false;
  auto it = files_.find(fold);
  if (it != files_.end()) {
    it->second.content = content;  // Windows keeps the existing spelling
  } else {
    files_[fold] = {path, content};
  }
  return true;
}

std::map<std::string, std::string> WindowsFolder::ByFold() const {
  std::map<std::string, std::string> out;
  for (const auto& [fold, file] : files_) out[fold] = file.content;
  return out;
}

Run PatchClient(const std::string& tree_text, int client_version, unsigned code_page, WindowsFolder* client) {
  Run run;
  fs::path tree(tree_text);
  bool ok = false;
  std::string deletes = ReadAll(tree / "notice" / "delete.txt", &ok);
  if (!ok) return run.failure = "no delete.txt", run;
  ReadAll(tree / "notice" / "readme.txt", &ok);
  if (!ok) return run.failure = "no readme.txt", run;
  // Runs before any install, so a file that became a folder frees its name for CreateFolder.
  // Unlike the lists, it applies whatever the client's version.
  ApplyDeleteList(deletes, code_page, client);

  // Ordered by number, so rows run from oldest to newest however the directory is read, and 10
  // follows 9.
  std::map<int, std::vector<Row>> lists;
  for (const auto& e : fs::directory_iterator(tree / "lists")) {
    std::string name = e.path().filename().string();
    // Passes over names that are not all digits, such as "4.manifest".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    int v = std::atoi(name.c_str());
    if (v <= client_version) continue;
    if (!ParseList(ReadAll(e.path(), &ok), v, &lists[v], &run.failure)) return run;
  }
  // Pointers are taken only once the lists are complete, as a growing vector would invalidate
  // them.
  std::vector<Row*> rows;
  for (auto& [v, list] : lists)
    for (Row& r : list) rows.push_back(&r);
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = *rows[i];
    if (r.file.empty() || !SafeName(r.archive) || !SafeName(r.file) || !SafeName(r.folder) || r.folder[0] != '\\')
      return run.failure = "FileList Error", run;
    fs::path archive = tree / "files" / ServerPath(r, code_page);
    // Every row is measured, even one that is later skipped, so a missing archive fails the run
    // before any download.
    if (!fs::is_regular_file(archive)) return run.failure = "measured a missing archive " + archive.string(), run;
    std::string key = EngineKey(r.folder + r.file, code_page);
    // Only a higher version replaces a row. With \data\x.dat in lists 2 and 4, the row of 2 is
    // marked and only that of 4 is fetched; two rows within one list both stay.
    for (size_t j = i + 1; j < rows.size() && !r.superseded; ++j)
      r.superseded = rows[j]->version > r.version && EngineKey(rows[j]->folder + rows[j]->file, code_page) == key;
  }
  const Row* version_file = nullptr;
  std::string version_content;
  // Everything is unpacked before the first install, so a bad digest or archive leaves the client
  // with only the deletions done.
  std::vector<std::pair<const Row*, std::string>> unpacked;
  for (const Row* r : rows) {
    if (r->superseded || r->kind == 3 || r->kind == 4) continue;
    std::string rel = ServerPath(*r, code_page);
    fs::path archive = tree / "files" / rel;
    run.downloaded.push_back(rel);
    if (CHTTPDownloader::ComputeFileDigest(archive.string()) != r->digest) return run.failure = "digest " + rel, run;
    std::string content;
    if (!Unpack(archive, r->file, &content)) return run.failure = "unpack " + rel, run;
    unpacked.push_back({r, content});
  }
  for (const auto& [r, content] : unpacked) {
    // Matched by file name in any folder and held back to be written last, so a failed install
    // never leaves the new version number behind. If several remain, the last one wins.
    if (EngineKey(r->file, code_page) == "vsn.dat") {
      version_file = r;
      version_content = content;
      continue;
    }
    if (!Install(*r, content, code_page, client)) return run.failure = "install " + r->file, run;
  }
  // Also reached when no list is newer than the client, since there are then no rows at all.
  if (!version_file) return run.failure = "CopyVersion: no vsn.dat", run;
  if (!Install(*version_file, version_content, code_page, client)) return run.failure = "install vsn.dat", run;
  run.ok = true;
  return run;
}

}  // namespace model
