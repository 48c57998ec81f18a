/*
 * Adds one key holder's signature line to a root file and reports how many signatures are still
 * wanted. SignRoot loads the key, the root and the root before it, refuses a key that would not
 * count or has signed already, and only then rewrites the file. BodyOf is what ties the signings
 * together: it cuts the text to the same bytes for each holder, however many signature lines have
 * been added, so holders can sign in any order.
 */
#include "root_sign.h"

#include <cstdio>
#include <filesystem>

#include "command_args.h"
#include "command_run.h"
#include "key_roles.h"
#include "signing.h"
#include "tree_root.h"
#include "tree_writer.h"

namespace fs = std::filesystem;

namespace patchset {
namespace {

// Everything before the first signature line: what each holder signs.
std::string BodyOf(const std::string& text) {
  // The + 1 keeps the newline that ends the last body line. In "a\nsignature\t..." the match is at
  // 1 and the body is "a\n", the same bytes as before the first signature was added.
  const std::size_t at = text.find("\nsignature\t");
  return at == std::string::npos ? text : text.substr(0, at + 1);
}

bool ReadRootFile(const std::string& path, std::string* text, trust::Root* root, std::string* error) {
  if (!ReadPathFile(fs::u8path(path), text)) {
    *error = "cannot read " + path;
    return false;
  }
  // Only the body is parsed, so a root with no signatures, or too few, is accepted here; Progress
  // does the counting.
  if (trust::ParseRootBody(BodyOf(*text), root)) return true;
  *error = path + " is not a root of trust";
  return false;
}

bool ReadPreviousRoot(const RootSignOptions& o, std::uint32_t version, trust::Root* out, std::string* error) {
  // The built-in root stands in only when no file was given. With --previous, root 2 is measured
  // against that file, which must then be root 1.
  if (o.previous.empty() && version == 2) {
    *out = o.built_in;
    return true;
  }
  if (o.previous.empty()) {
    *error = "root " + std::to_string(version) + " is signed beside root " + std::to_string(version - 1) +
             ": give its file with --previous (as in ROOT/" + RootPath(version - 1) + ")";
    return false;
  }
  std::string text;
  if (!ReadRootFile(o.previous, &text, out, error)) return false;
  if (out->version == version - 1) return true;
  *error = o.previous + " is root " + std::to_string(out->version) + ", not root " + std::to_string(version - 1);
  return false;
}

// "2 of 2 signatures of root 1's root keys, 1 of 2 of its own; 1 more of its own needed".
std::string Progress(const trust::Root& previous, const trust::Root& root, const std::string& text) {
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  std::string why;
  trust::Root parsed;
  trust::ParseRoot(text, &parsed, &body, &signatures, &why);
  // Both counts run over the same signatures, so a key held in both roots moves both forward with
  // one signature.
  const int old_count = trust::CountSigners(body, signatures, previous.root.keys);
  const int own_count = trust::CountSigners(body, signatures, root.root.keys);
  // A surplus makes these negative: 3 signatures against a threshold of 2 give -1, which is why
  // the tests below compare with zero instead of looking for equality.
  const int old_more = previous.root.threshold - old_count, own_more = root.root.threshold - own_count;
  const std::string old_name = "root " + std::to_string(previous.version) + "'s";
  std::string out = "root " + std::to_string(root.version) + ": " + std::to_string(old_count) + " of " +
                    std::to_string(previous.root.threshold) + " signatures of " + old_name + " root keys, " +
                    std::to_string(own_count) + " of " + std::to_string(root.root.threshold) + " of its own; ";
  if (old_more <= 0 && own_more <= 0) return out + "ready: publish it with rotate\n";
  std::vector<std::string> needed;
  if (old_more > 0) needed.push_back(std::to_string(old_more) + " more of " + old_name);
  if (own_more > 0) needed.push_back(std::to_string(own_more) + " more of its own");
  // `needed` has at least one entry here, since the return above has taken the case where both
  // thresholds are met.
  return out + needed[0] + (needed.size() > 1 ? " and " + needed[1] : "") + " needed\n";
}

}  // namespace

int SignRoot(const RootSignOptions& o, std::string* report, std::string* error) {
  std::string text;
  trust::Root root, previous;
  crypto::SecretSeed seed{};
  if (!signing::ReadSecretKey(o.sign_key, &seed, error) || !ReadRootFile(o.file, &text, &root, error) ||
      !ReadPreviousRoot(o, root.version, &previous, error))
    return 0;
  const crypto::PublicKey key = crypto::PublicKeyOf(seed);
  const std::string hex = crypto::ToHex(key);
  // A refusal says how far the root stands, as a signing does.
  std::string standing = Progress(previous, root, text);
  // Each text Progress returns ends in a newline; it is dropped so that the standing can close a
  // one-line error message.
  standing.pop_back();
  if (!HasKey(previous.root, key) && !HasKey(root.root, key)) {
    *error = "the key " + hex + " is neither a root key of root " + std::to_string(previous.version) +
             " nor of root " + std::to_string(root.version) + ": its signature would count for neither; " + standing;
    return 0;
  }
  // This looks for a line naming the key and does not verify it. It relies on SignatureLine
  // writing the key in the same hexadecimal form as ToHex.
  if (text.find("\nsignature\t" + hex + "\t") != std::string::npos) {
    *error = o.file + " is signed by this key already; " + standing;
    return 0;
  }
  // The signature covers the body alone, while the new line goes after the full text, so earlier
  // signatures are kept and stay valid.
  const std::string signed_text = text + trust::SignatureLine(seed, BodyOf(text));
  if (!WriteTreeFile(fs::u8path(o.file), signed_text, error)) return 0;
  *report = o.file + " signed by " + hex + "\n" + Progress(previous, root, signed_text);
  return 1;
}

namespace {

bool ReadOptions(int argc, char** argv, RootSignOptions* o, std::string* error) {
  CommandArgs args;
  if (!args.Read(argc, argv, 2, {"--file", "--sign-key", "--previous"}, error)) return false;
  if (!args.Require("root-sign", {"--file", "--sign-key"}, error)) return false;
  o->file = args.One("--file");
  o->sign_key = args.One("--sign-key");
  o->previous = args.One("--previous");
  return true;
}

}  // namespace

int RootSignCommand(int argc, char** argv) { return RunCommand<RootSignOptions>(argc, argv, ReadOptions, SignRoot); }

}  // namespace patchset
