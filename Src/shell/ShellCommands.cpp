#include "shell/ShellCommands.hpp"

#include "shell/Language.hpp"

#if defined(_WIN32)
// shellapi.h needs the declarations of windows.h before it.
#include <windows.h>

#include <shellapi.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

namespace {

// The program file that a search of PATH finds for a name, as the shell would; empty when none.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= folders.size()) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > from ? folders.substr(from, end - from) : ".";
        const std::string candidate = folder + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = end + 1;
    }
    return {};
}

} // namespace

// The handler may run as long as what it opens (a browser in the foreground), so it is started
// on its own and not waited for: a short-lived child starts it and ends at once, which leaves it
// to the system to reap, and a pipe that closes when it starts tells whether it could start.
bool OpenWithDefaultHandler(const GS::UniString& text) {
    // macOS has its open service; elsewhere the desktop's xdg-open takes the one value.
    std::string program = FindOnPath(IsMacPlatform() ? "open" : "xdg-open");
    if (program.empty())
        return false;
    std::string value = text.ToUtf8();
    char* argv[] = {program.data(), value.data(), nullptr};
    int started[2];
    if (::pipe(started) != 0)
        return false;
    ::fcntl(started[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(started[1], F_SETFD, FD_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        // Between fork and exec only calls that are safe in a child of a threaded process.
        ::close(started[0]);
        const pid_t handler = ::fork();
        if (handler == 0) {
            ::setsid();
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0], argv, environ);
            const int error = errno;
            [[maybe_unused]] const ssize_t sent = ::write(started[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(handler > 0 ? 0 : 1);
    }
    ::close(started[1]);
    int status = 1;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(started[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

#endif
