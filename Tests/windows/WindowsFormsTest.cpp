// The Windows forms of the add-on's platform-dependent steps, run under Windows (or wine): the
// process runner, the unpack step with a stand-in powershell.exe at the path the add-on uses, the
// project-name rules and the console scope. Ends with "N passed, N failed".
//
// WindowsFormsTest.exe STANDIN.exe SCRATCH   runs the tests (STANDIN is the stand-in's own file)
// WindowsFormsTest.exe --console LOG         tests the console scope (in a console), writing to LOG
// WindowsFormsTest.exe --parent              starts the unpack tool and waits for it (the parent
//                                            that the kill-on-close test kills)
#include "../import/ZipWriter.hpp"
#include "import/ProjectName.hpp"
#include "import/UnpackArchive.hpp"
#include "shell/ConsoleScope.hpp"
#include "shell/ShellCommands.hpp"

#include <windows.h>
#undef DeleteFile

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
    std::fflush(stdout);
}

template <typename T> void CheckEqual(const T& got, const T& expected, const std::string& what) {
    std::ostringstream text;
    text << what << ": got [" << got << "], expected [" << expected << "]";
    Check(got == expected, text.str());
}

GS::UniString U(const char* utf8) {
    return GS::UniString::FromUtf8(utf8);
}

std::wstring Wide(const GS::UniString& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.Units().c_str()), text.Units().size());
}

GS::UniString FromWide(const std::wstring& text) {
    return GS::UniString(reinterpret_cast<const char16_t*>(text.c_str()), static_cast<USize>(text.size()));
}

void SetVariable(const char* name, const GS::UniString& value) {
    SetEnvironmentVariableW(Wide(U(name)).c_str(), value.IsEmpty() ? nullptr : Wide(value).c_str());
}

// What the stand-in recorded of its last start: its lines, each "KIND TEXT".
struct Record {
    std::vector<std::string> lines;
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& line : lines)
            if (line.rfind(kind + " ", 0) == 0)
                out.push_back(line.substr(kind.size() + 1));
        return out;
    }
    // The value of the one variable of that name (exact case), or how many there were.
    std::string Variable(const std::string& name) const {
        std::vector<std::string> values;
        for (const auto& entry : Of("env"))
            if (entry.rfind(name + "=", 0) == 0)
                values.push_back(entry.substr(name.size() + 1));
        return values.size() == 1 ? values[0] : std::string("<" + std::to_string(values.size()) + " values>");
    }
    std::string One(const std::string& kind) const {
        const auto all = Of(kind);
        return all.size() == 1 ? all[0] : std::string("<" + std::to_string(all.size()) + " lines>");
    }
};

class Scratch {
public:
    explicit Scratch(const std::wstring& root) : root_(root), record_(root + L"\\record.txt") {
        SetVariable("TIBROVA_STANDIN_RECORD", FromWide(record_));
    }
    const std::wstring& Root() const { return root_; }
    void Clear() const { DeleteFileW(record_.c_str()); }
    Record Read() const {
        Record r;
        std::ifstream in(record_.c_str(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            r.lines.push_back(line);
        return r;
    }

private:
    std::wstring root_;
    std::wstring record_;
};

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items)
        out += "{" + i + "}";
    return out;
}

// Arguments that a shell or a naive quoting would change: blanks, quotes, backslashes before
// quotes and at the end, the characters cmd.exe expands or splits at, and non-ASCII letters.
const char* const kHardArguments[] = {
    "plain",
    "with blank",
    "",
    "quote\"inside",
    "\"",
    "trailing\\",
    "blank and trailing\\",
    "two\\\\\"quotes\\\"",
    "\\\\server\\share\\",
    "%PATH%",
    "!PATH!",
    "a^b^^c",
    "a & b && c | d < e > f",
    "tab\there",
    "Ø日本 ø",
    "C:\\Kart 50% ^&! 'x'\\Oslo \"nord\".zip",
};

std::vector<std::string> HardArgumentTexts(const std::string& program) {
    std::vector<std::string> out{program};
    for (const char* a : kHardArguments)
        out.emplace_back(a);
    return out;
}

GS::Array<GS::UniString> HardArguments() {
    GS::Array<GS::UniString> out;
    for (const char* a : kHardArguments)
        out.Push(U(a));
    return out;
}

void TestQuoting(const Scratch& scratch, const GS::UniString& tool) {
    const std::string program = tool.ToUtf8();
    const std::string self = std::to_string(GetCurrentProcessId());

    SetVariable("TIBROVA_STANDIN_MODE", U("ok"));
    scratch.Clear();
    const ToolRun run = RunToolCommand(tool, HardArguments());
    CheckEqual(run.status, 0, "RunToolCommand status of a tool that succeeds");
    CheckEqual(Joined(scratch.Read().Of("arg")), Joined(HardArgumentTexts(program)),
               "RunToolCommand arguments as the tool's parser splits them");
    // The tool is this process's own child: no cmd.exe between them.
    CheckEqual(scratch.Read().One("parent"), self, "RunToolCommand starts the tool itself");

    scratch.Clear();
    CheckEqual(RunShellCommand(tool, HardArguments()), 0,
               "RunShellCommand status of a program that succeeds");
    CheckEqual(Joined(scratch.Read().Of("arg")), Joined(HardArgumentTexts(program)),
               "RunShellCommand arguments as the program's parser splits them");
    CheckEqual(scratch.Read().One("parent"), self, "RunShellCommand starts the program itself");

    for (const char* code : {"3", "127", "255"}) {
        SetVariable("TIBROVA_STANDIN_MODE", U((std::string("exit") + code).c_str()));
        CheckEqual(RunShellCommand(tool, {}), std::stoi(code), std::string("RunShellCommand exit ") + code);
        CheckEqual(RunToolCommand(tool, {}).status, std::stoi(code),
                   std::string("RunToolCommand exit ") + code);
    }
}

void TestToolEnvironmentAndErrors(const Scratch& scratch, const GS::UniString& tool) {
    SetVariable("TIBROVA_STANDIN_MODE", U("exit9"));
    SetVariable("TIBROVA_KEPT", U("kept as it is"));
    // Added variables replace the process's own of the same name in any case; values go as they are.
    const char* const value = "C:\\a \"b\" %PATH% !PATH! ^& Ø日本\\";
    scratch.Clear();
    const ToolRun run = RunToolCommand(
        tool, {}, {U("tibrova_standin_mode=ok"), U((std::string("TIBROVA_VALUE=") + value).c_str())});
    CheckEqual(run.status, 0, "the added mode replaces the process's own");
    const Record r = scratch.Read();
    std::vector<std::string> env = r.Of("env");
    std::sort(env.begin(), env.end());
    CheckEqual(
        Joined(env),
        Joined({"TIBROVA_KEPT=kept as it is",
                std::string("TIBROVA_STANDIN_RECORD=") + FromWide(scratch.Root() + L"\\record.txt").ToUtf8(),
                std::string("TIBROVA_VALUE=") + value, "tibrova_standin_mode=ok"}),
        "the tool's environment");
    SetVariable("TIBROVA_KEPT", {});

    SetVariable("TIBROVA_STANDIN_MODE", U("fail"));
    const ToolRun failing = RunToolCommand(tool, {});
    CheckEqual(failing.status, 1, "status of a failing tool");
    CheckEqual(failing.errorHead,
               std::string("Expand-Archive : the archive is damaged\r\n\r\n  at line 2\r\n"),
               "standard error of a failing tool");

    SetVariable("TIBROVA_STANDIN_MODE", U("flood"));
    const ToolRun flooding = RunToolCommand(tool, {});
    CheckEqual(flooding.status, 0, "a tool that writes much to standard error ends");
    CheckEqual(flooding.errorHead.size(), kToolErrorHeadBytes, "only the head of standard error is kept");
}

// A program that cannot be started answers what the Linux form answers: 127, as a shell does.
void TestMissingProgram(const Scratch& scratch) {
    const GS::UniString missing = FromWide(scratch.Root() + L"\\no such folder\\tool.exe");
    CheckEqual(RunShellCommand(missing, {U("x")}), 127, "RunShellCommand of a missing program");
    const ToolRun run = RunToolCommand(missing, {U("x")});
    CheckEqual(run.status, 127, "RunToolCommand of a missing program");
    CheckEqual(run.errorHead, std::string(), "RunToolCommand of a missing program has no standard error");
}

std::string Base64Decoded(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const auto at = digits.find(c);
        if (at == std::string::npos)
            break;
        bits = (bits << 6) | static_cast<unsigned>(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TestUnpack(const Scratch& scratch, const GS::UniString& tool) {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    CheckEqual(tool.ToUtf8(),
               FromWide(std::wstring(system, length) + L"\\WindowsPowerShell\\v1.0\\powershell.exe").ToUtf8(),
               "the unpack tool's path");

    // Paths that a shell would change, a trailing backslash on the import folder and non-ASCII
    // letters; Windows allows no quote in a file name.
    const std::wstring archiveFolder = scratch.Root() + L"\\" + Wide(U("Kart 50% ^&! 'x' Ø 日本"));
    const std::wstring importFolder =
        scratch.Root() + L"\\" + Wide(U("Prosjekt !PATH! ^^ & %PATH% Ø 日本")) + L"\\";
    CreateDirectoryW(archiveFolder.c_str(), nullptr);
    CreateDirectoryW(importFolder.c_str(), nullptr);
    const GS::UniString projectName = U("Oslo & Bærum 100% 日本");
    const std::wstring archivePath = archiveFolder + L"\\" + Wide(projectName) + L".zip";
    {
        const std::string bytes = ZipTest::Write(ZipTest::Package({"hus"}));
        std::FILE* out = _wfopen(archivePath.c_str(), L"wb");
        Check(out != nullptr, "the archive is written");
        if (out != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
    const IO::Location archive(FromWide(archivePath));
    const IO::Location folder(FromWide(importFolder));
    const std::wstring project = importFolder + Wide(projectName);
    const std::wstring staging = importFolder + Wide(U(kUnpackStagingName));

    SetVariable("TIBROVA_STANDIN_MODE", U("ok"));
    scratch.Clear();
    UnpackOutcome outcome = UnpackArchive(archive, folder, projectName);
    CheckEqual(outcome.status, 0, "unpack with a tool that succeeds");
    CheckEqual(outcome.reason.ToUtf8(), std::string(), "no reason when it succeeds");
    Check(Exists(project) && !Exists(staging), "the staging folder becomes the project folder");
    const Record r = scratch.Read();
    const auto args = r.Of("arg");
    CheckEqual(
        Joined(std::vector<std::string>(args.begin(), args.begin() + std::min<std::size_t>(5, args.size()))),
        Joined({tool.ToUtf8(), "-NoProfile", "-NonInteractive", "-NoLogo", "-EncodedCommand"}),
        "the tool's switches");
    CheckEqual(args.size(), std::size_t{6}, "the tool's argument count");
    if (args.size() == 6) {
        const std::u16string script = WindowsUnpackScript();
        std::string expected;
        for (char16_t c : script) {
            expected.push_back(static_cast<char>(c & 0xFF));
            expected.push_back(static_cast<char>(c >> 8));
        }
        Check(Base64Decoded(args[5]) == expected, "the encoded command is the unpack script in UTF-16LE");
    }
    CheckEqual(r.Variable("TIBROVA_UNPACK_ARCHIVE"), FromWide(archivePath).ToUtf8(),
               "the archive's path reaches the tool exactly");
    CheckEqual(r.Variable("TIBROVA_UNPACK_FOLDER"), FromWide(importFolder).ToUtf8(),
               "the import folder reaches the tool exactly, trailing backslash too");
    CheckEqual(r.One("parent"), std::to_string(GetCurrentProcessId()), "no shell starts the unpack tool");

    CheckEqual(IsDeletableProject(folder, projectName), true, "an empty unpacked project may be deleted");
    RemoveDirectoryW(project.c_str());

    // A failing tool: its status and the first lines of its standard error, as on Linux.
    SetVariable("TIBROVA_STANDIN_MODE", U("fail"));
    outcome = UnpackArchive(archive, folder, projectName);
    CheckEqual(outcome.status, 1, "unpack with a failing tool: status");
    CheckEqual(outcome.reason.ToUtf8(),
               std::string("the archive tool failed: Expand-Archive : the archive is "
                           "damaged / at line 2"),
               "unpack with a failing tool: reason");
    Check(outcome.stop == UnpackStop::tool, "unpack with a failing tool stops at the tool");
    Check(!Exists(project) && !Exists(staging), "a failing tool leaves nothing behind");

    // A missing tool: as on Linux, 127 and no message of the tool.
    const std::wstring moved = Wide(tool) + L".away";
    Check(MoveFileW(Wide(tool).c_str(), moved.c_str()) != 0, "the stand-in is moved away");
    outcome = UnpackArchive(archive, folder, projectName);
    MoveFileW(moved.c_str(), Wide(tool).c_str());
    CheckEqual(outcome.status, 127, "unpack with a missing tool: status");
    CheckEqual(outcome.reason.ToUtf8(), std::string("the archive tool failed"),
               "unpack with a missing tool: reason");
    Check(outcome.stop == UnpackStop::tool, "unpack with a missing tool stops at the tool");
    Check(!Exists(project) && !Exists(staging), "a missing tool leaves nothing behind");
}

// The tool runs in a job that is killed with its last handle: when the process that started it is
// killed, the tool goes too.
void TestToolDiesWithParent(const Scratch& scratch) {
    SetVariable("TIBROVA_STANDIN_MODE", U("hang"));
    scratch.Clear();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --parent";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION parent{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &parent)) {
        Check(false, "the parent starts");
        return;
    }
    DWORD tool = 0;
    for (int i = 0; i < 400 && tool == 0; ++i) {
        const std::string id = scratch.Read().One("self");
        if (!id.empty() && id[0] != '<')
            tool = static_cast<DWORD>(std::stoul(id));
        else
            Sleep(50);
    }
    Check(tool != 0, "the parent starts the tool");
    HANDLE toolProcess = tool != 0 ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, tool) : nullptr;
    Check(toolProcess != nullptr && WaitForSingleObject(toolProcess, 200) == WAIT_TIMEOUT,
          "the tool runs while its parent runs");
    TerminateProcess(parent.hProcess, 9);
    WaitForSingleObject(parent.hProcess, 10000);
    if (toolProcess != nullptr) {
        const bool gone = WaitForSingleObject(toolProcess, 10000) == WAIT_OBJECT_0;
        Check(gone, "the tool is gone when its parent is killed");
        if (!gone)
            TerminateProcess(toolProcess, 9);
        CloseHandle(toolProcess);
    }
    CloseHandle(parent.hThread);
    CloseHandle(parent.hProcess);
}

void TestProjectNames(const Scratch& scratch) {
    struct Case {
        const char* name;
        ProjectNameFault fault;
    };
    const Case cases[] = {
        {"Oslo", ProjectNameFault::None},
        {"Ø 日本 & 100% ^!", ProjectNameFault::None},
        {"a<b", ProjectNameFault::WindowsCharacter},
        {"a>b", ProjectNameFault::WindowsCharacter},
        {"C:x", ProjectNameFault::WindowsCharacter},
        {"say \"hi\"", ProjectNameFault::WindowsCharacter},
        {"a|b", ProjectNameFault::WindowsCharacter},
        {"why?", ProjectNameFault::WindowsCharacter},
        {"all*", ProjectNameFault::WindowsCharacter},
        {"a\\b", ProjectNameFault::Separator},
        {"ends.", ProjectNameFault::TrailingPointOrBlank},
        {"ends ", ProjectNameFault::TrailingPointOrBlank},
        {"con.txt", ProjectNameFault::DeviceName},
        {"LPT\xC2\xB9", ProjectNameFault::DeviceName},
        {"CONOUT$", ProjectNameFault::DeviceName},
    };
    for (const auto& c : cases)
        CheckEqual(static_cast<int>(ProjectNameFaultOf(U(c.name))), static_cast<int>(c.fault),
                   std::string("project name fault of \"") + c.name + "\"");
    // What the rules accept, Windows makes as a folder of exactly that name.
    for (const char* name : {"Oslo", "Ø 日本 & 100% ^!", "a.b c"}) {
        const std::wstring path = scratch.Root() + L"\\" + Wide(U(name));
        const bool made = CreateDirectoryW(path.c_str(), nullptr) != 0;
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        Check(made && search != INVALID_HANDLE_VALUE && FromWide(found.cFileName).ToUtf8() == name,
              std::string("an accepted project name is a folder name: ") + name);
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
        RemoveDirectoryW(path.c_str());
    }
}

// Run in a console of its own (wine gives one only on a terminal).
void TestConsoleScope() {
    Check(GetConsoleCP() != 0, "the process has a console");
    const UINT input = GetConsoleCP();
    const UINT output = GetConsoleOutputCP();
    {
        Utf8ConsoleScope scope;
        CheckEqual(GetConsoleCP(), Utf8ConsoleScope::kUtf8CodePage, "the console scope sets the input page");
        CheckEqual(GetConsoleOutputCP(), Utf8ConsoleScope::kUtf8CodePage,
                   "the console scope sets the output page");
    }
    CheckEqual(GetConsoleCP(), input, "the console scope sets the input page back");
    CheckEqual(GetConsoleOutputCP(), output, "the console scope sets the output page back");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"--parent") {
        RunToolCommand(UnpackProgram(), {U("--hang")});
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--console") {
        if (_wfreopen(argv[2], L"w", stdout) == nullptr)
            return 2;
        TestConsoleScope();
        std::printf("%d passed, %d failed\n", passed, failed);
        return failed == 0 ? 0 : 1;
    }
    if (argc != 3) {
        std::printf("usage: WindowsFormsTest STANDIN.exe SCRATCH | --console LOG\n");
        return 2;
    }
    const std::wstring root = argv[2];
    CreateDirectoryW(root.c_str(), nullptr);
    const Scratch scratch(root);
    const GS::UniString tool = UnpackProgram();
    Check(!tool.IsEmpty() && Exists(Wide(tool)), "the stand-in is at the unpack tool's path");

    // The tool under another path, with blanks and a shell's characters in it.
    const std::wstring toolFolder = root + L"\\" + Wide(U("tool & 50% Ø"));
    CreateDirectoryW(toolFolder.c_str(), nullptr);
    const std::wstring copied = toolFolder + L"\\stand in.exe";
    Check(CopyFileW(argv[1], copied.c_str(), FALSE) != 0, "the stand-in is copied");

    TestQuoting(scratch, FromWide(copied));
    TestToolEnvironmentAndErrors(scratch, tool);
    TestMissingProgram(scratch);
    TestUnpack(scratch, tool);
    TestToolDiesWithParent(scratch);
    TestProjectNames(scratch);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
