// Prints the archive digest that a version list's digest column carries for
// a file, so that the tests can forge a list that matches a swapped archive.
#include <cstdio>

#include "patch/engine/patch_engine.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tolmark-patch-digest FILE\n", stderr);
    return 2;
  }
  std::printf("%d\n", CHTTPDownloader::ComputeFileDigest(argv[1]));
  return 0;
}
