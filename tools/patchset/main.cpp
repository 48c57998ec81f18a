// tolmark-patchset: builds the patch server's tree for one client version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "patch_set_builder.h"
#include "signing.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: tolmark-patchset --version N --tree ROOT --files DIR [--previous DIR] [--notes FILE]\n"
      "                        [--sign-key FILE]\n"
      "       tolmark-patchset keygen --secret FILE\n"
      "\n"
      "Writes, for client version N, one ZIP archive per file of DIR under ROOT/files/,\n"
      "the version list ROOT/lists/N, and appends to ROOT/notice/delete.txt and\n"
      "ROOT/notice/readme.txt. With --previous, only the files that differ from the\n"
      "previous client folder are packed and the removed ones go to the delete list.\n"
      "Online/vsn.dat is added for version N when DIR has none.\n"
      "The base addresses of the version server are then http://host/notice,\n"
      "http://host/lists and http://host/files.\n"
      "\n"
      "--sign-key FILE signs what is published with the secret key in FILE: it writes\n"
      "ROOT/lists/N.manifest (sizes and SHA-256 of the list, the delete list, the notes,\n"
      "every archive and every installed file, and an Ed25519 signature over them).\n"
      "keygen writes a new secret key to FILE (readable by its owner only; an existing\n"
      "file is never overwritten) and prints the public_key line for deploy/deployment.ini.\n",
      out);
}

int KeyGen(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "--secret") != 0) {
    Usage(stderr);
    return 2;
  }
  std::string line, error;
  if (!signing::GenerateKey(argv[3], &line, &error)) {
    std::fprintf(stderr, "tolmark-patchset: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "keygen") == 0) return KeyGen(argc, argv);
  PatchSetOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      Usage(stderr);
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--version") o.version = std::atoi(v.c_str());
    else if (a == "--tree") o.tree = v;
    else if (a == "--files") o.files = v;
    else if (a == "--previous") o.previous = v;
    else if (a == "--notes") o.notes = v;
    else if (a == "--sign-key") o.sign_key = v;
    else {
      Usage(stderr);
      return 2;
    }
  }
  std::string error;
  if (!BuildPatchSet(o, &error)) {
    std::fprintf(stderr, "tolmark-patchset: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
