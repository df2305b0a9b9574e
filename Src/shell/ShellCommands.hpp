// Running outside programs: one program with its arguments, and the system's default handler.
#pragma once

#include "GS/Array.hpp"
#include "GS/UniString.hpp"

#include <string>

// Starts program with each argument handed over unchanged as one argument (no shell, no
// splitting, quoting or expansion), waits for it and returns its exit status; nonzero when
// it cannot be started.
int RunShellCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments);

// Hands one web link or the full path of one document to the system's default handler and
// returns at once, without waiting for it; answers whether the handler could be started.
bool OpenWithDefaultHandler(const GS::UniString& text);

// One argument quoted so that the Windows command-line parser gives it back unchanged.
std::u16string QuoteWindowsArgument(const std::u16string& argument);
// The Windows command line of a program and its arguments.
std::u16string BuildWindowsCommandLine(const GS::UniString& program,
                                       const GS::Array<GS::UniString>& arguments);
