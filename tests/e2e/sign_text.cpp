// Signs a body read from standard input with the secret key in FILE and
// prints the body and its signature line: how the attack cases forge the
// texts a stolen key could sign (records, indexes, manifests).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "patch/trust/signed_text.h"
#include "platform/crypto.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tolmark-sign-text KEYFILE <body >signed\n", stderr);
    return 2;
  }
  std::ifstream key_file(argv[1]);
  std::string hex;
  key_file >> hex;
  crypto::SecretSeed seed{};
  if (!crypto::FromHex(hex, &seed)) {
    std::fputs("tolmark-sign-text: not a secret key file\n", stderr);
    return 1;
  }
  std::string body((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::cout << body << trust::SignatureLine(seed, body);
  return 0;
}
