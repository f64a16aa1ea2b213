/*
 * Runs a program as a child process and hands back its exit code and output. RunTool writes the
 * input to a file, Launch starts the child with its standard streams opened on files in the same
 * directory and waits for it, and the output is read afterwards. With files in place of pipes, a
 * child that prints a lot cannot block on a full pipe while the parent waits. Both versions of
 * Launch return -1 when the child did not start and -2 when it was killed at the timeout.
 */
#include "tool_run.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "adapter_test.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
extern char** environ;
#endif

// getline stops at the line feed and leaves a carriage return in place, so that is taken off
// separately. A final line break adds no empty entry, while an empty line in the middle is kept.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ToolRun::OutLines() const { return SplitLines(out); }
std::vector<std::string> ToolRun::ErrLines() const { return SplitLines(err); }

namespace {

// Binary mode keeps the carriage returns the child wrote. A file that cannot be opened gives an
// empty text.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

#if defined(_WIN32)

std::wstring Wide(const std::string& utf8) {
    std::u16string text = hostkit::Utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// One argument quoted so that the child's CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote. A backslash and a quote inside the argument
        // become three backslashes and the quote: two for the literal backslash, one to escape the
        // quote.
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled or they would
    // escape it.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE OpenInherited(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Launch(const std::string& program, const std::vector<std::string>& args, const ToolOptions& options,
           const TempDir& dir) {
    std::wstring line = Quoted(Wide(program));
    for (const std::string& arg : args) line += L" " + Quoted(Wide(arg));
    // The child inherits this process's environment with the extra variables.
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    // CreateProcessW gets no environment block below and so passes on this process's own; the
    // variables are set here for that time and put back right after the start.
    for (const auto& variable : options.environment) {
        std::wstring name = Wide(variable.first);
        wchar_t old[32768];
        DWORD n = GetEnvironmentVariableW(name.c_str(), old, 32768);
        saved.push_back({name, n ? std::wstring(old, n) : std::wstring(1, L'\0')});
        SetEnvironmentVariableW(name.c_str(), Wide(variable.second).c_str());
    }
    HANDLE in = OpenInherited(dir.File("stdin"), false);
    HANDLE out = OpenInherited(dir.File("stdout"), true);
    HANDLE err = OpenInherited(dir.File("stderr"), true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    for (const auto& variable : saved) {
        bool wasUnset = variable.second.size() == 1 && variable.second[0] == L'\0';
        SetEnvironmentVariableW(variable.first.c_str(), wasUnset ? nullptr : variable.second.c_str());
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) return -1;
    int code = -2;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeoutSeconds) * 1000) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        code = static_cast<int>(exitCode);
    } else {
        TerminateProcess(process.hProcess, 99);
        // Termination is asynchronous; this wait makes sure that the child is gone before its
        // output files are read.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

#else

int Launch(const std::string& program, const std::vector<std::string>& args, const ToolOptions& options,
           const TempDir& dir) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    // This process's environment with the extra variables set.
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& variable : options.environment) {
            // The name is compared together with its equals sign, so setting PATH does not remove
            // PATHEXT.
            replaced = replaced || entry.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
        }
        if (!replaced) variables.push_back(entry);
    }
    for (const auto& variable : options.environment) variables.push_back(variable.first + "=" + variable.second);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(&variable[0]);
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, dir.File("stdin").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, dir.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, dir.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    for (;;) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs, and the loop looks again after 10
        // ms. A child ended by a signal gives 128 plus the signal number, such as 134 for SIGABRT.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, so that no zombie stays behind.
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

#endif

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args, const ToolOptions& options) {
    TempDir dir;
    // Launch opens this file for reading and does not create it, so it must exist even when the
    // input is empty.
    dir.Write("stdin", options.input);
    ToolRun run;
    run.exitCode = Launch(program, args, options, dir);
    run.out = ReadAll(dir.File("stdout"));
    run.err = ReadAll(dir.File("stderr"));
    return run;
}
