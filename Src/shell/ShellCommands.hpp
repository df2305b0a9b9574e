// Running outside programs: one program with its arguments, and the system's default handler.
#pragma once

#include "GS/Array.hpp"
#include "GS/UniString.hpp"

#include <cstddef>
#include <string>

// Starts program with each argument handed over unchanged as one argument (no shell, no
// splitting, quoting or expansion), waits for it and returns its exit status; nonzero when
// it cannot be started.
int RunShellCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments);

// What a run of a tool tells: its exit status (nonzero when it cannot be started) and the start
// of its standard error, at most kToolErrorHeadBytes of it (the rest is read and dropped).
struct ToolRun {
    int status = 0;
    std::string errorHead;
};
constexpr std::size_t kToolErrorHeadBytes = 4096;

// Runs a tool as RunShellCommand runs its program, with `environment` ("NAME=value" each) added to
// this process's environment in place of variables of those names, and keeps the start of its
// standard error. The tool does not outlive this process: on Linux it gets a death signal when
// the thread that started it ends, on Windows it runs in a job that is killed when the job's last
// handle closes (at the latest when this process ends).
ToolRun RunToolCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments,
                       const GS::Array<GS::UniString>& environment = {});

// Hands one web link or the full path of one document to the system's default handler and
// returns at once, without waiting for it; answers whether the handler could be started.
bool OpenWithDefaultHandler(const GS::UniString& text);

// One argument quoted so that the Windows command-line parser gives it back unchanged.
std::u16string QuoteWindowsArgument(const std::u16string& argument);
// The Windows command line of a program and its arguments.
std::u16string BuildWindowsCommandLine(const GS::UniString& program,
                                       const GS::Array<GS::UniString>& arguments);
