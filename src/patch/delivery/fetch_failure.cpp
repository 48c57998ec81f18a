/*
 * Turns each kind of failure into a fixed phrase for messages; the strings are literals, so the
 * caller never frees them.
 */
#include "patch/delivery/fetch_failure.h"

namespace delivery {

const char* FailureText(Failure failure) {
  switch (failure) {
    case Failure::kNone: return "served";
    case Failure::kNoSession: return "no connection, or too slow to answer";
    case Failure::kNoRequest: return "no answer, or too slow to answer";
    case Failure::kErrorPage: return "answered with an error status";
    case Failure::kBrokenOff: return "the transfer broke off or was too slow";
    case Failure::kNotQueried: return "the transfer could not be read";
    case Failure::kTooLarge: return "larger than its ceiling";
    case Failure::kRefused: return "served a file that fails its check";
    case Failure::kStopped: return "stopped";
    case Failure::kUnwritable: return "could not be kept";
  }
  // Reached only by a value outside the enumeration; without a default case, compilers can warn
  // when a new kind lacks its text.
  return "failed";
}

}  // namespace delivery
