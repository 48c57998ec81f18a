// The run of a tool command that works under the deployment's root of
// trust (refresh, rotate, root-sign): options read, the command run, its
// report printed, the exit status returned.
#pragma once

#include <cstdio>
#include <string>

#include "tree_root.h"
#include "usage_error.h"

namespace patchset {

// `read(argc, argv, &options, &error)` fills the options (exit 2 with the
// reason in one line pointing to --help when they are off); `run(options,
// &report, &error)` does the work with `options.built_in` set to the
// deployment's root (exit 1 with the reason); the report goes to standard
// output (exit 0).
template <typename Options, typename Read, typename Run>
int RunCommand(int argc, char** argv, Read read, Run run) {
  Options o;
  std::string report, error;
  if (!read(argc, argv, &o, &error)) return toolargs::UsageError("tolmark-patchset", error, 2);
  if (!DeploymentRoot(&o.built_in, &error) || !run(o, &report, &error)) {
    std::fprintf(stderr, "tolmark-patchset: %s\n", error.c_str());
    return 1;
  }
  std::fputs(report.c_str(), stdout);
  return 0;
}

}  // namespace patchset
