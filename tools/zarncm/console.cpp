/*
 * Sends all text to stdout or stderr through one function that writes and flushes under a lock,
 * and picks the terminal tests by platform.
 */
#include "console.h"

#include <cstdio>
#include <mutex>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zarncm {

namespace {
// One lock serves both streams, which often share a screen. The local static is created on first
// use, even when several threads arrive at once.
std::mutex& OutputLock() {
    static std::mutex lock;
    return lock;
}

void Write(std::FILE* stream, const std::string& text) {
    std::lock_guard<std::mutex> guard(OutputLock());
    std::fwrite(text.data(), 1, text.size(), stream);
    // A rewritten line has no newline, so without the flush it could sit in the buffer.
    std::fflush(stream);
}
}  // namespace

void Line(const std::string& text) { Write(stdout, text + "\n"); }
void ErrorLine(const std::string& text) { Write(stderr, text + "\n"); }
void Rewrite(const std::string& text) { Write(stdout, "\r" + text); }

#if defined(_WIN32)
bool StdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }
bool StdinIsTerminal() { return _isatty(_fileno(stdin)) != 0; }
void SetUpConsole() { SetConsoleOutputCP(CP_UTF8); }
#else
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }
bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }
void SetUpConsole() {}
#endif

}  // namespace zarncm
