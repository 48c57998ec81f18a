// tolmark-patchset: publishes one client version into the patch server's tree.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "check/check_command.h"
#include "command_args.h"
#include "patch_set_builder.h"
#include "refresh_command.h"
#include "root_commands.h"
#include "root_sign.h"
#include "rotate_command.h"
#include "signing.h"
#include "status_command.h"
#include "tree_history.h"
#include "tree_root.h"
#include "upload_order.h"
#include "usage_error.h"

namespace {

// Adjacent literals join into one string, and fputs prints it as it stands, so a percent sign in
// it needs no doubling. Defaults and limits are written out here by hand: a change to a
// publication option touches this text, kOptions and ReadPublicationOptions together.
void Usage(std::FILE* out) {
  std::fputs(
      "usage: tolmark-patchset --version N --tree ROOT --files DIR [--previous DIR] [--notes FILE]\n"
      "                        [--codepage CP] [--dry-run] [--sign-key FILE]... [--timestamp-key FILE]...\n"
      "                        [--chunk-threshold BYTES] [--delta-versions K] [--delta-threshold BYTES]\n"
      "       tolmark-patchset refresh --tree ROOT --sign-key FILE... [--release-key FILE]...\n"
      "                        [--expires-days N] [--mirror BASE]...\n"
      "       tolmark-patchset root-make --out FILE --version N --root-key KEY... [--root-threshold K]\n"
      "                        --release-key KEY... [--release-threshold K]\n"
      "                        --timestamp-key KEY... [--timestamp-threshold K]\n"
      "       tolmark-patchset root-sign --file FILE --sign-key FILE [--previous FILE]\n"
      "       tolmark-patchset rotate --tree ROOT --root FILE [--release-key FILE]... --timestamp-key FILE...\n"
      "                        [--expires-days N] [--mirror BASE]...\n"
      "       tolmark-patchset keygen --secret FILE\n"
      "       tolmark-patchset status --tree ROOT\n"
      "       tolmark-patchset upload-order --tree ROOT [--since-sequence N] [--since-record FILE] [--kind]\n"
      "       tolmark-patchset check --tree ROOT [--mirror BASE]... [--deep]\n"
      "\n"
      "Publishes client version N (the whole client in DIR) into the patch tree ROOT:\n"
      "one ZIP archive per added, changed or re-added file under ROOT/files/ (named\n"
      "for version N, so no earlier archive is ever rewritten), the version list\n"
      "ROOT/lists/N, and ROOT/notice/delete.txt (every file ever shipped that N does\n"
      "not ship) and ROOT/notice/readme.txt (the notes appended).\n"
      "  --previous DIR  the client of the tree's newest version: only what differs from\n"
      "                  it is packed. It must hold exactly what players of that version\n"
      "                  have (every file's size and SHA-256 as the signed manifests say,\n"
      "                  or the names the lists install in an unsigned tree); otherwise it\n"
      "                  is refused, naming the first file that differs. Without it a\n"
      "                  signed tree's manifests tell what players have, and an unsigned\n"
      "                  tree packs every file of DIR\n"
      "  --codepage CP   the players' ANSI code page, in which the lists name the files:\n"
      "                  1252 (default; Western clients) or 949 (Korean clients)\n"
      "  --dry-run       print what would be added, changed, removed and re-added and\n"
      "                  what players of each earlier version would download; write nothing\n"
      "Online/vsn.dat is written for version N when DIR has none. Names the launcher\n"
      "cannot carry (\";\", \"#\", control characters, characters Windows refuses, names\n"
      "the code page lacks, names that are too long) are refused, and so is any\n"
      "Online/trust.* file (the launcher's own trust state).\n"
      "The base addresses of the version server are then http://host/notice,\n"
      "http://host/lists and http://host/files.\n"
      "\n"
      "--sign-key FILE signs what is published with the secret key in FILE, a release\n"
      "key of the tree's newest root (root 1 is deploy/deployment.ini's, then each\n"
      "ROOT/lists/root/N that follows): it writes ROOT/lists/N.manifest (sizes and\n"
      "SHA-256 of the list, the delete list, the notes, every archive and every\n"
      "installed file, and an Ed25519 signature over them). --sign-key given again\n"
      "adds a release key (a root may ask for more than one).\n"
      "With --sign-key the publication also writes notice/delete.N.txt and\n"
      "notice/readme.N.txt (copies that never change, for launchers with the key),\n"
      "then the version index ROOT/lists/index/<sha256>: every manifest of the tree by\n"
      "size and SHA-256, signed by the release keys (about 85 bytes a version; never\n"
      "rewritten, a new one goes beside it); and last ROOT/lists/latest: the signed\n"
      "version record naming N as the newest version and the index, valid for 7 days,\n"
      "its sequence one above the record it replaces.\n"
      "  --timestamp-key FILE  a timestamp key of the tree's newest root, which signs\n"
      "                  the record (repeat for a threshold); without it the first\n"
      "                  --sign-key signs it, which is refused once the root gives\n"
      "                  the record to other keys\n"
      "Keys outside their role, or fewer than the role's threshold, are refused\n"
      "before anything is written.\n"
      "It also fills the chunk store ROOT/files/.chunks/, from which launchers build a\n"
      "changed file out of the pieces they already have: every file of DIR (changed or\n"
      "not) of at least BYTES gets a chunk index (<sha256>.index), the chunks no\n"
      "earlier pack holds go into one new pack per file (<sha256>.pack), and the\n"
      "manifest binds each such file to its index. A file unchanged from --previous\n"
      "keeps the index the newest manifest gave it. Nothing in the store is rewritten.\n"
      "A top folder of DIR named .chunks is refused.\n"
      "  --chunk-threshold BYTES  the smallest file given chunks (default 1048576;\n"
      "                  0 publishes no chunks)\n"
      "A signed publication also writes binary deltas, ROOT/files/.deltas/<sha256>.zst:\n"
      "for every changed file of at least the delta threshold, a zstd delta from its\n"
      "copy in each of the last K versions (as their manifests tell), kept only where\n"
      "smaller than the archive and than the chunks a player of that version lacks.\n"
      "The manifest binds each by the copy's SHA-256; launchers holding that copy\n"
      "fetch the delta alone. Nothing under .deltas is rewritten.\n"
      "  --delta-versions K   deltas from the last K versions (default 3; 0 for none)\n"
      "  --delta-threshold BYTES  the smallest file given deltas (default 4096)\n"
      "refresh signs lists/latest again for the tree's newest version without\n"
      "publishing one: run it before the record expires (launchers refuse a record\n"
      "more than 2 hours past its expiry). --sign-key is a timestamp key of the\n"
      "tree's newest root (repeat for a threshold). The version index the replaced\n"
      "record names stays while it names every manifest and meets the root's release\n"
      "role; otherwise (a tree from before indexes, a new release role) refresh says\n"
      "so and needs the release keys to sign a new one.\n"
      "  --release-key FILE  a release key of the tree's newest root: sign a new index\n"
      "  --expires-days N  the record expires N days after signing (1 to 366; default 7)\n"
      "  --mirror BASE     a base address under which notice/, lists/ and files/ lie as\n"
      "                    in ROOT; repeat in the order launchers try them; without any,\n"
      "                    the mirrors of the replaced record stay\n"
      "root-make writes root of trust version N (the keys of each role, 64 hex digits or\n"
      "a secret key file whose public half is meant, and how many must sign) unsigned\n"
      "to FILE. root-sign adds one holder's signature: a root key of root N-1 or of\n"
      "root N (others are refused); it prints how many of each threshold are met and\n"
      "when the root is ready. Root N-1 is the built-in root for root 2; from root 3 on,\n"
      "give its file with --previous (ROOT/lists/root/N-1).\n"
      "rotate puts a ready root N+1 into a tree that stands at root N, after checking\n"
      "that it follows root N and that the keys given are of its roles: it writes\n"
      "ROOT/lists/root/N+1, then a version index signed by --release-key (needed when\n"
      "the index in place does not meet the new release role), then lists/latest\n"
      "signed by --timestamp-key (the new root's timestamp keys), one above the old\n"
      "sequence. Launchers start their record sequence afresh under new timestamp\n"
      "keys, which also undoes records a stolen timestamp key signed far ahead.\n"
      "Nothing is written when a check fails.\n"
      "keygen writes a new secret key to FILE (readable by its owner only; an existing\n"
      "file is never overwritten) and prints the public_key line for deploy/deployment.ini.\n"
      "status prints the tree's newest version, the versions it lists, its newest root,\n"
      "the record's sequence, expiry (a UTC date and \"expires in N days\") and mirrors,\n"
      "then one \"warning: ...\" line per problem (a record expiring within two days or\n"
      "expired, signed by keys the newest root does not give the record, naming other\n"
      "versions than the lists, an unsigned tree, lists without manifests, a stopped\n"
      "publication's files), or \"no warnings\". Exit 0, 1 when the tree cannot be read.\n"
      "upload-order prints every file of ROOT, one path a line relative to ROOT, in an\n"
      "order safe to upload one after another: immutable files first, each after what\n"
      "it refers to (archives, chunk packs, chunk indexes, lists/N, notice copies,\n"
      "manifests, lists/index/*, lists/root/N), then notice/delete.txt and\n"
      "notice/readme.txt, and lists/latest last. Partly written files (*.part) are left\n"
      "out, with a line on standard error.\n"
      "  --since-record FILE  only what the tree gained after the record FILE (lists/latest\n"
      "                  as last uploaded), worked out from the contents: every file\n"
      "                  that record reaches through its version index\n"
      "                  (manifests, lists, notice copies, archives, chunk indexes and\n"
      "                  packs, roots up to its root) counts as uploaded, and so do the\n"
      "                  notices while they are as its newest manifest describes them;\n"
      "                  of the version indexes it does not name, those older than its own\n"
      "                  (by file time) count as uploaded, the others are listed\n"
      "  --since-sequence N  the same from the record of sequence N: the tree's own\n"
      "                  lists/latest when it is that record, or FILE when given (its\n"
      "                  sequence must be N); a tree keeps only its newest record\n"
      "  --kind          a column before each path: immutable (cache for good), root\n"
      "                  (cache for good, but not its \"not found\"; upload it just before\n"
      "                  the record), mutable or record (cache briefly)\n"
      "check verifies ROOT as a launcher of this deployment that trusts nothing yet\n"
      "would: the roots from deploy/deployment.ini's on, lists/latest (its keys,\n"
      "sequence and expiry: an expired record is a problem), the version index it\n"
      "names, every manifest that index binds, and every list, notice, archive,\n"
      "chunk index and pack they name, by size and SHA-256. A tree without\n"
      "lists/latest (a problem itself when deploy/deployment.ini has a signing key)\n"
      "is checked by its lists, their archives' digests and the notices.\n"
      "Each problem is one line naming the file, then a summary; exit 0 when there\n"
      "is none, 1 when there is one, 2 when the arguments are off. Publishing with\n"
      "--sign-key, refresh and rotate make the same check before they write\n"
      "lists/latest, and leave it unwritten when it fails (exit 1).\n"
      "  --mirror BASE   also check the mirror at BASE over HTTP, and then every\n"
      "                  mirror lists/latest names (without --mirror they are not\n"
      "                  checked, and the summary says so); repeat for more\n"
      "  --deep          fetch a mirror's archives and packs and check their SHA-256\n"
      "                  too (otherwise their sizes, by HEAD requests)\n"
      "\n"
      "Versions are 1 to 2147483647 (launchers read a signed 32-bit number); a version at\n"
      "or below the tree's newest is refused, so a published list is never written again.\n"
      "exit status (every command): 0 done, 1 refused or failed (one line on standard\n"
      "error says why; nothing a launcher reads was written), 2 a wrong or missing\n"
      "argument (one line names it; see this text); check exits 1 when it finds a\n"
      "problem, status only when the tree cannot be read\n",
      out);
}

// The publication options that take a value. ReadPublicationOptions looks a word up here before it
// reads the one after it, so --dry-run, which takes none, is absent and handled earlier. An option
// listed here without a branch in that function would be refused as having a wrong value, whatever
// the value was.
const std::set<std::string> kOptions = {"--version", "--tree",     "--files",         "--previous",
                                        "--notes",   "--codepage", "--sign-key",      "--timestamp-key",
                                        "--chunk-threshold", "--delta-versions", "--delta-threshold"};

// A code page the tool writes names in.
bool ParseCodePage(const std::string& text, unsigned* out) {
  // strtoul leaves `end` at the first character it did not use, so "949x" stops at the x and is
  // refused below.
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 10);
  // Empty text needs its own test, because strtoul then leaves `end` on the terminating zero, just
  // as it does after a whole number. The range is tested before IsSupported and the cast, so
  // narrowing loses nothing: "-1" wraps to a huge value and is refused as above 65535.
  if (text.empty() || *end != '\0' || v == 0 || v > 65535 || !patchset::CodePage::IsSupported(v)) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

// Zero is a valid count: for --chunk-threshold it makes PublishChunks return before it writes any
// chunks.
bool ParseByteCount(const std::string& text, std::uint64_t* out) {
  // strtoull alone would take leading spaces and signs and clamp a number that is too large, so
  // the text is held to digits first. Fifteen digits reach at most 999999999999999, far below the
  // 64-bit limit, so the conversion cannot overflow. Leading zeros count toward the 15.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) return false;
  *out = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// Takes 0 to 16, with the digit check of ParseByteCount in front, so "-1" is refused for its sign
// and "17" for its size. The bound also makes the cast to int exact.
bool ParseDeltaVersions(const std::string& text, int* out) {
  std::uint64_t n = 0;
  if (!ParseByteCount(text, &n) || n > 16) return false;
  *out = static_cast<int>(n);
  return true;
}

// The 2 is the exit status the help text gives a wrong or missing argument, apart from the 1 of a
// command that was understood but failed. Callers return the result straight away, so one run
// tells one such error.
int UsageError(const std::string& what) { return toolargs::UsageError("tolmark-patchset", what, 2); }

// "--version needs a version number from 1 to 2147483647, not "x"".
int WrongValue(const std::string& name, const std::string& value) {
  // NeedOf words what an option takes, and the messages for a missing value use it too, so both
  // describe the option alike.
  return UsageError(name + " needs " + patchset::NeedOf(name) + ", not \"" + value + "\"");
}

// Takes exactly `keygen --secret FILE`. Standard output gets nothing but the line GenerateKey
// hands back, so it can be redirected or pasted as it is; a failure goes to standard error with
// status 1.
int KeyGen(int argc, char** argv) {
  // Without a word after keygen, argv[2] is the null that ends argv, so argc is tested before
  // strcmp reads it. That case falls to the next test.
  if (argc > 2 && std::strcmp(argv[2], "--secret") != 0)
    return UsageError("keygen takes --secret FILE alone, not " + std::string(argv[2]));
  // `keygen --secret` makes an argc of 3 and lacks the file, and a word after the file makes it 5.
  // Both stop here, so argv[3] exists below.
  if (argc != 4) return UsageError("keygen needs --secret, " + patchset::NeedOf("--secret"));
  std::string line, error;
  if (!signing::GenerateKey(argv[3], &line, &error)) {
    std::fprintf(stderr, "tolmark-patchset: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

// The options of a publication: 0 when they are read, else the exit
// status with the one-line error told.
int ReadPublicationOptions(int argc, char** argv, PatchSetOptions* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Handled before the lookup in kOptions, since everything found there takes the next word as
    // its value.
    if (a == "--dry-run") {
      o->dry_run = true;
      continue;
    }
    // rfind from position 0 can match only at the start, so this is a prefix test. Only the first
    // word could have been meant as a command, and `main` has already sent the known ones
    // elsewhere, hence the two messages: `publish` as the first word is neither a command nor an
    // option, while later it is just not an option.
    if (a.rfind("--", 0) != 0)
      return UsageError(i == 1 ? "\"" + a + "\" is neither a command nor an option" : "\"" + a + "\" is not an option");
    // The name is checked before its value is looked for, so a mistyped option at the end of the
    // line is called unknown and not told to bring a value.
    if (!kOptions.count(a)) return UsageError("unknown option " + a);
    if (i + 1 >= argc) return UsageError(a + " needs " + patchset::NeedOf(a));
    // The next word is the value whatever it looks like: `--tree --files` sets the tree to
    // "--files". Moving `i` here makes the loop's own step land on the following option.
    std::string v = argv[++i];
    // A parser that fails makes its branch false, no later branch has that name, and the last else
    // reports the value: `--delta-versions 17` ends there. --version is tested for failure first;
    // its second branch only keeps a good number from that else. The first --sign-key fills
    // sign_key and later ones go to cosign_keys: files a and b give sign_key a and cosign_keys
    // {b}. --timestamp-key gathers its uses in order, while a repeated --tree keeps the last.
    if (a == "--version" && !patchset::ParseVersionNumber(v, &o->version)) return WrongValue(a, v);
    else if (a == "--version") continue;
    else if (a == "--tree") o->tree = v;
    else if (a == "--files") o->files = v;
    else if (a == "--previous") o->previous = v;
    else if (a == "--notes") o->notes = v;
    else if (a == "--codepage" && ParseCodePage(v, &o->code_page)) continue;
    else if (a == "--sign-key" && o->sign_key.empty()) o->sign_key = v;
    else if (a == "--sign-key") o->cosign_keys.push_back(v);
    else if (a == "--timestamp-key") o->timestamp_keys.push_back(v);
    else if (a == "--chunk-threshold" && ParseByteCount(v, &o->chunk_threshold)) continue;
    else if (a == "--delta-threshold" && ParseByteCount(v, &o->delta_threshold)) continue;
    else if (a == "--delta-versions" && ParseDeltaVersions(v, &o->delta_versions)) continue;
    else return WrongValue(a, v);
  }
  // Names only the first one missing, in this order. Version 0 stands for not given, as published
  // versions start at 1.
  const char* missing = o->version == 0   ? "--version"
                        : o->tree.empty()  ? "--tree"
                        : o->files.empty() ? "--files"
                                           : nullptr;
  if (missing) return UsageError("a publication needs " + std::string(missing) + ", " + patchset::NeedOf(missing));
  // How options fit together is not judged here: --timestamp-key without --sign-key passes, and
  // CheckOptions refuses it inside PublishPatchSet, which gives exit status 1 and not 2.
  return 0;
}

}  // namespace

// Help comes first, then a command by name, and whatever is left is read as a publication. The
// result is the exit status the help text describes.
int main(int argc, char** argv) {
  // --help anywhere, after a command's name too, shows the whole text.
  for (int i = 1; i < argc; ++i) {
    // This looks at each word before any command or option is read, so it matches where a value
    // would stand too: `--notes -h` prints the help and publishes nothing.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(stdout);
      return 0;
    }
  }
  // A command counts only as the first word and is compared whole. Each handler gets the full
  // argv, so its own options begin at argv[2], while those of a publication begin at argv[1]. The
  // argc test keeps strcmp from the null argv[1] of a call without arguments. A new command needs
  // its line above the publication code, or its name is refused as neither a command nor an
  // option.
  if (argc >= 2 && std::strcmp(argv[1], "keygen") == 0) return KeyGen(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) return patchset::CheckCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "refresh") == 0) return patchset::RefreshCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "rotate") == 0) return patchset::RotateCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "root-make") == 0) return patchset::RootMake(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "root-sign") == 0) return patchset::RootSignCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "status") == 0) return patchset::StatusCommand(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "upload-order") == 0) return patchset::UploadOrderCommand(argc, argv);
  // Reached with argc below 2 only when no argument was given. ReadPublicationOptions would name
  // --version alone; this message names the three that are needed.
  if (argc < 2) return UsageError("a publication needs --version, --tree and --files");
  PatchSetOptions o;
  // The error line is already printed when the status is not 0, so it is returned without another
  // message.
  if (const int status = ReadPublicationOptions(argc, argv, &o)) return status;
  PatchSetOutcome outcome;
  std::string error;
  trust::Root built_in;
  // `error` is shared with the publication below: whichever of the two steps fails fills it, and
  // one place prints it.
  const bool deployed = patchset::DeploymentRoot(&built_in, &error);
  // Must be set before PublishPatchSet, which gets everything through `o`. Copying it before
  // `deployed` is tested does no harm, since a failed read keeps the publication from running.
  o.built_in_root = built_in;
  // The order of the test matters: without the deployment's root PublishPatchSet is not called at
  // all. It returns 1 for success and 0 for failure, the reverse of an exit status, so its result
  // is negated and not returned. A run that stops after NoteUnfinished leaves a note in the tree,
  // from which a later run can complete the version.
  if (!deployed || !PublishPatchSet(o, &outcome, &error)) {
    // Only the reason is printed. `outcome` may already hold a summary at this point, for instance
    // when placing an archive fails, but it would describe a version that was not fully published.
    std::fprintf(stderr, "tolmark-patchset: %s\n", error.c_str());
    return 1;
  }
  // PublishPatchSet returns after planning and packing to scratch files in a dry run, before
  // chunks, deltas or lists are written, so the figures below are what a real run would start
  // from.
  if (o.dry_run) std::fputs("dry run: nothing was written\n", stdout);
  // `changes` is filled on real runs too but shown only here, one line a file with its kind of
  // change and its path. fputs and not printf, because a path may hold a percent sign.
  if (o.dry_run) std::fputs(outcome.changes.c_str(), stdout);
  // Holds the row count, the delete list's length and the download sizes for players of earlier
  // versions, and after a signed run also what the later steps added, such as the chunk figures.
  // When it completes a version an earlier run left unfinished, its first line says so.
  std::fputs(outcome.report.c_str(), stdout);
  return 0;
}
