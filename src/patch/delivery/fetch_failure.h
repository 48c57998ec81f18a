// What went wrong with one mirror's answer, in the words the engine's
// messages need. Every kind moves the file to the next mirror; the kind of
// the last mirror's failure is the one the player is told.
#pragma once

namespace delivery {

enum class Failure {
  kNone,
  kNoSession,   // no connection could be made (refused, time-out, bad address)
  kNoRequest,   // connected, but the request got no answer
  kErrorPage,   // an HTTP error status: the mirror does not have it
  kBrokenOff,   // the body stopped early, went silent or trickled
  kNotQueried,  // the transport could not say what is available
  kTooLarge,    // past its ceiling
  kRefused,     // arrived whole but is not the file (its check failed)
  kStopped,     // the player stopped the run: not the mirror's fault
  kUnwritable,  // the caller could not keep the bytes: not the mirror's fault either
};

const char* FailureText(Failure failure);

}  // namespace delivery
