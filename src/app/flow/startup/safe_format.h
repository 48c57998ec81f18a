// Run texts are printf formats from a data file. Formatting one with a
// value of the wrong type is undefined behaviour, so a format is used only
// when it holds exactly the conversion its caller supplies.
#pragma once

#include <string>

namespace flow {

// `format` filled with one double when it holds exactly one floating-point
// conversion (%f, %e, %g, %a and their capitals, with flags, width and
// precision) besides "%%"; otherwise the format text as it stands.
std::string FormatOneDouble(const std::string& format, double value);

}  // namespace flow
