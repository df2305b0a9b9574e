#include "shell/ShellCommands.hpp"

#include "shell/Language.hpp"

#include <algorithm>

#if defined(_WIN32)
// shellapi.h needs the declarations of windows.h before it.
#include <windows.h>

#include <shellapi.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <string_view>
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

namespace {

// Keeps what fits of `bytes` in the head of a tool's standard error.
void KeepErrorHead(std::string* head, const char* bytes, std::size_t count) {
    if (head->size() < kToolErrorHeadBytes)
        head->append(bytes, std::min(count, kToolErrorHeadBytes - head->size()));
}

} // namespace

#if defined(_WIN32)

namespace {

// The environment block of this process with `added` in place of variables of the same names
// (compared ignoring case, as Windows compares them).
std::u16string ToolEnvironment(const GS::Array<GS::UniString>& added) {
    std::vector<std::u16string> prefixes;
    for (const auto& a : added) {
        const std::u16string upper = a.ToUpperCaseCopy().Units();
        prefixes.push_back(upper.substr(0, upper.find(u'=') + 1));
    }
    std::u16string block;
    if (LPWCH current = GetEnvironmentStringsW()) {
        for (const wchar_t* p = current; *p != 0;) {
            const std::u16string entry(reinterpret_cast<const char16_t*>(p));
            const std::u16string upper = GS::UniString::FromUtf16(entry).ToUpperCaseCopy().Units();
            bool replaced = false;
            for (const auto& prefix : prefixes)
                replaced = replaced || upper.rfind(prefix, 0) == 0;
            if (!replaced) {
                block += entry;
                block.push_back(0);
            }
            p += entry.size() + 1;
        }
        FreeEnvironmentStringsW(current);
    }
    for (const auto& a : added) {
        block += a.Units();
        block.push_back(0);
    }
    block.push_back(0);
    return block;
}

// Reads the tool's standard error while it runs, until the tool has ended and nothing more is
// waiting (a program the tool left behind may hold the pipe open).
void ReadWhileRunning(HANDLE pipe, HANDLE process, std::string* head) {
    bool ended = false;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return; // every writer has closed its end
        if (available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr))
                return;
            KeepErrorHead(head, buffer, got);
            continue;
        }
        if (ended)
            return;
        ended = WaitForSingleObject(process, 50) == WAIT_OBJECT_0;
    }
}

} // namespace

ToolRun RunToolCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments,
                       const GS::Array<GS::UniString>& environment) {
    ToolRun run;
    run.status = -1;
    std::u16string line = BuildWindowsCommandLine(program, arguments);
    std::u16string block = ToolEnvironment(environment);
    SECURITY_ATTRIBUTES inherited{};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The job kills the tool and whatever it starts when its last handle closes: below, or by
    // the system when this process ends in any way.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    const bool started =
        job != nullptr &&
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
        CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(line.data()), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, block.data(),
                       nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started && !AssignProcessToJobObject(job, process.hProcess))
        TerminateProcess(process.hProcess, 1);
    else if (started)
        ResumeThread(process.hThread);
    if (started) {
        ReadWhileRunning(readEnd, process.hProcess, &run.errorHead);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    if (job != nullptr)
        CloseHandle(job);
    return run;
}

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

// The environment of this process with `added` in place of variables of the same names.
std::vector<std::string> ToolEnvironment(const GS::Array<GS::UniString>& added) {
    std::vector<std::string> additions;
    for (const auto& a : added)
        additions.push_back(a.ToUtf8());
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const auto& a : additions)
            replaced = replaced ||
                       entry.substr(0, entry.find('=') + 1) == std::string_view(a).substr(0, a.find('=') + 1);
        if (!replaced)
            out.emplace_back(entry);
    }
    out.insert(out.end(), additions.begin(), additions.end());
    return out;
}

// Reads the tool's standard error while it runs, until the tool has ended and nothing more is
// waiting (a program the tool left behind may hold the pipe open); answers whether `status`
// holds the tool's wait status.
bool ReadWhileRunning(int pipe, pid_t tool, std::string* head, int* status) {
    bool ended = false;
    for (;;) {
        pollfd ready{pipe, POLLIN, 0};
        const int n = ::poll(&ready, 1, ended ? 0 : 100);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            char buffer[4096];
            const ssize_t got = ::read(pipe, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0) {
                KeepErrorHead(head, buffer, static_cast<std::size_t>(got));
                continue;
            }
            return ended; // the end of the pipe (or an error): the tool is waited for below
        }
        if (ended || n < 0)
            return ended;
        const pid_t waited = ::waitpid(tool, status, WNOHANG);
        ended = waited == tool;
        if (waited < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

ToolRun RunToolCommand(const GS::UniString& program, const GS::Array<GS::UniString>& arguments,
                       const GS::Array<GS::UniString>& environment) {
    ToolRun run;
    run.status = 127;
    std::vector<std::string> texts;
    texts.push_back(program.ToUtf8());
    for (const auto& a : arguments)
        texts.push_back(a.ToUtf8());
    // The program file is found before the fork: the child only calls what is safe there.
    const std::string path = texts[0].find('/') != std::string::npos ? texts[0] : FindOnPath(texts[0]);
    if (path.empty())
        return run;
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = ToolEnvironment(environment);
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    int error[2];
    if (::pipe2(error, O_CLOEXEC) != 0)
        return run;
    const pid_t parent = ::getpid();
    const pid_t tool = ::fork();
    if (tool == 0) {
        // Between fork and exec only calls that are safe in a child of a threaded process.
#if defined(__linux__)
        // Killed when the starting thread ends; a parent gone before this call is seen at once.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
#else
        (void)parent;
#endif
        if (::dup2(error[1], STDERR_FILENO) < 0)
            ::_exit(127);
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(error[1]);
    if (tool < 0) {
        ::close(error[0]);
        return run;
    }
    int status = 0;
    bool waited = ReadWhileRunning(error[0], tool, &run.errorHead, &status);
    ::close(error[0]);
    while (!waited) {
        const pid_t w = ::waitpid(tool, &status, 0);
        if (w < 0 && errno != EINTR)
            return run;
        waited = w == tool;
    }
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else
        run.status = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return run;
}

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
