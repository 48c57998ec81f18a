// Keys and a sample record for the trust room's tests.
#pragma once

#include "patch/trust/record.h"

namespace trusttest {

inline crypto::SecretSeed Seed(unsigned char first) {
  crypto::SecretSeed s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(first + i);
  return s;
}

inline trust::Record SampleRecord() {
  trust::Record r;
  r.sequence = 7;
  r.newest = 103;
  r.versions = {101, 102, 103};
  r.issued = 1800000000;
  r.expires = r.issued + 7 * 24 * 3600;
  r.root = 1;
  r.index = manifest::DigestOf("index of 101 to 103");
  r.mirrors = {"http://a.example/patch", "https://b.example"};
  return r;
}

}  // namespace trusttest
