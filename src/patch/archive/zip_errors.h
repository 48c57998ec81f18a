// Texts of the ZIP extraction's result codes (minizip's and zlib's).
#pragma once

#include <string>

// "CRC ERROR(-105)", "PARAMETER ERROR(-102)", a positive code with the C
// library's message for that error number, "Unknown Error(n)" otherwise.
std::string DescribeZipError(int code);
