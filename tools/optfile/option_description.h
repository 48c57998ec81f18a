// The text form of an option record, one "name = value" per line:
//   server, file_server            addresses (a line sets its flag)
//   text1 .. text4                 texts (any of them sets the text flag)
//   group, nation, type            the service (any of them sets the service flag)
//   client_version, lc_setting, cl_bits, sv_bits   numbers, decimal or 0x hex
// Empty lines and lines beginning with "#" or ";" are ignored.
#pragma once

#include <string>

#include "config/option_file.h"

bool ParseOptionDescription(const std::string& text, option_file::Record& record, std::string& error);
