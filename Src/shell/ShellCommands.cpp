#include "ShellCommands.hpp"

#include "Language.hpp"

#if defined(_WIN32)
// shellapi.h needs the declarations of windows.h before it.
#include <windows.h>

#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;
#endif

// Backslashes are literal unless they precede a quote; then each is doubled, and the quote
// escaped. An argument without blanks, tabs or quotes, and not empty, goes as it is.
std::u16string QuoteWindowsArgument(const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos)
        return argument;
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            out.append(backslashes * 2 + 1, u'\\');
            out.push_back(u'"');
        } else {
            out.append(backslashes, u'\\');
            out.push_back(c);
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, u'\\');
    out.push_back(u'"');
    return out;
}

std::u16string BuildWindowsCommandLine(const GS::UniString& program,
                                       const GS::Array<GS::UniString>& arguments) {
    std::u16string line = QuoteWindowsArgument(program.Units());
    for (const auto& a : arguments) {
        line.push_back(u' ');
        line += QuoteWindowsArgument(a.Units());
    }
    return line;
}

#if defined(_WIN32)

int RunShellCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments) {
    std::u16string line = BuildWindowsCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(line.data()), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

bool OpenWithDefaultHandler(const GS::UniString& text) {
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<LPCWSTR>(text.ToUStr()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

#else

int RunShellCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments) {
    std::vector<std::string> texts;
    texts.push_back(program.ToUtf8());
    for (const auto& a : arguments)
        texts.push_back(a.ToUtf8());
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 127;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool OpenWithDefaultHandler(const GS::UniString& text) {
    GS::Array<GS::UniString> arguments;
    arguments.Push(text);
    // macOS has its open service; elsewhere the desktop's xdg-open takes the one value.
    const GS::UniString program(IsMacPlatform() ? "open" : "xdg-open");
    return RunShellCommand(program, arguments) == 0;
}

#endif
