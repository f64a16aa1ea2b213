// What each command does, one defined in each command's own file; the
// command table in commands.cpp names them.  Each throws a Failure when the
// command cannot go on.
#pragma once

#include "commands.h"

namespace zarncm {

void RunInfo(Context& context);        // info.cpp
void RunDevices(Context& context);     // devices.cpp
void RunScan(Context& context);        // scan.cpp
void RunConnect(Context& context);     // connection.cpp
void RunDisconnect(Context& context);  // connection.cpp
void RunStatus(Context& context);      // status.cpp
void RunDownload(Context& context);    // download.cpp
void RunEvents(Context& context);      // events.cpp
void RunSession(Context& context);     // session.cpp
void RunShell(Context& context);       // shell.cpp
void RunMonitor(Context& context);     // monitor.cpp

}  // namespace zarncm
