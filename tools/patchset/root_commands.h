// The publisher's side of the root of trust: a new root written with its
// roles ("root-make"), then signed by each key holder in turn ("root-sign",
// root_sign.h), and put in place in the tree by "rotate" (rotate_command.h),
// where launchers take it if a threshold of the previous root keys and of
// its own signed it.
#pragma once

namespace patchset {

// tolmark-patchset root-make ...: the exit status.
int RootMake(int argc, char** argv);

}  // namespace patchset
