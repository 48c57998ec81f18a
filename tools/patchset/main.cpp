// tolmark-patchset: builds the patch server's tree for one client version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "patch_set_builder.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "usage: tolmark-patchset --version N --tree ROOT --files DIR [--previous DIR] [--notes FILE]\n"
      "\n"
      "Writes, for client version N, one ZIP archive per file of DIR under ROOT/files/,\n"
      "the version list ROOT/lists/N, and appends to ROOT/notice/delete.txt and\n"
      "ROOT/notice/readme.txt. With --previous, only the files that differ from the\n"
      "previous client folder are packed and the removed ones go to the delete list.\n"
      "Online/vsn.dat is added for version N when DIR has none.\n"
      "The base addresses of the version server are then http://host/notice,\n"
      "http://host/lists and http://host/files.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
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
