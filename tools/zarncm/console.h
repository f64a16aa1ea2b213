// zarncm's output: whole lines, one writer at a time, so that events and
// log lines arriving on other threads never cut into a line.
#pragma once

#include <string>

namespace zarncm {

void Line(const std::string& text);       // stdout
void ErrorLine(const std::string& text);  // stderr
// Rewrites the current stdout line (a progress bar on a terminal).
void Rewrite(const std::string& text);
bool StdoutIsTerminal();
bool StdinIsTerminal();
// Prepares the console: UTF-8 output on Windows.
void SetUpConsole();

}  // namespace zarncm
