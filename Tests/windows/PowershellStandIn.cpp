// A stand-in for powershell.exe under wine: it records how it was started and then does what
// TIBROVA_STANDIN_MODE tells it, unpacking nothing.
//   ok (or unset)  exits with 0
//   fail           writes two lines to standard error and exits with 1
//   flood          writes 100000 bytes to standard error and exits with 0
//   exitN          exits with N
//   hang           sleeps until it is killed
// The record (UTF-8, one item a line) goes to the file TIBROVA_STANDIN_RECORD names:
//   self PID / parent PID / arg TEXT (each argument as the system's parser splits the command
//   line) / env NAME=VALUE (each variable whose name starts with TIBROVA_, any case).
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

DWORD ParentId() {
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId())
            parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

std::wstring Variable(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

void WriteError(const char* text, std::size_t count) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(count), &written, nullptr);
}

} // namespace

int main() {
    std::string record = "self " + std::to_string(GetCurrentProcessId()) + "\n";
    record += "parent " + std::to_string(ParentId()) + "\n";
    int count = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            record += "arg " + Utf8(argv[i]) + "\n";
        LocalFree(argv);
    }
    if (LPWCH block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p != 0; p += std::wcslen(p) + 1)
            if (_wcsnicmp(p, L"TIBROVA_", 8) == 0)
                record += "env " + Utf8(p) + "\n";
        FreeEnvironmentStringsW(block);
    }
    const std::wstring path = Variable(L"TIBROVA_STANDIN_RECORD");
    if (!path.empty()) {
        if (std::FILE* out = _wfopen(path.c_str(), L"wb")) {
            std::fwrite(record.data(), 1, record.size(), out);
            std::fclose(out);
        }
    }
    const std::wstring mode = Variable(L"TIBROVA_STANDIN_MODE");
    if (mode == L"fail") {
        const char text[] = "Expand-Archive : the archive is damaged\r\n\r\n  at line 2\r\n";
        WriteError(text, sizeof text - 1);
        return 1;
    }
    if (mode == L"flood") {
        const std::string text(100000, 'e');
        WriteError(text.data(), text.size());
        return 0;
    }
    if (mode.rfind(L"exit", 0) == 0)
        return std::wcstol(mode.c_str() + 4, nullptr, 10);
    if (mode == L"hang")
        Sleep(INFINITE);
    return 0;
}
