// What a failed build tells its caller beside the reason, so that the
// caller need not read the reason's words: whether the output file in the
// temporary folder could not be created, sized or written (the disk is
// full, the folder cannot be made or written to), which the whole
// archive's transfer into the same folder would meet again, or whether
// something else failed (a mirror, a chunk of the wrong bytes, a local file
// changed since the plan), after which the archive is worth fetching, or a
// local file that is not what its version's index says.
#pragma once

namespace chunks {

enum class BuildFailure {
  kNone,
  kOutput,  // the output file: the build stops, the player is told why
  kOther,   // the archive is fetched instead
  // A chunk copied from a local file placed by its known index, unread, is
  // not what that index says (the file was damaged or changed): the caller
  // may plan the file again reading that file, keeping what the output
  // holds already, or fetch the archive.
  kLocalChanged,
};

}  // namespace chunks
