#pragma once

// The entry points of libest03.so, with C linkage, as the host calls them.
//   DBSync(ignored, handle, kind): adopt the host's connection and session. kind tells what
//     handle is: NULL (what every host passed before there was a server) for a SQLite
//     connection (sqlite3 *); a pointer to the text "PostgreSQL" for a libpq connection
//     (PGconn *). Any other kind is refused.
//   Ex_F_REstoqueGeral(ignored, bool modal): open the EST03 window, modally or not.
//   Ex_R_REstoqueGeral(argc, argv): the headless report, the window filled from the
//     command-line options and written to a PDF file; returns the exit status.
//   LibExit(): free the library's global objects before the host unloads it.
// Errors leave the entry points as C++ exceptions derived from std::exception.

#define EST03_EXPORT extern "C" __attribute__((visibility("default")))

using DBSyncFunction = void (*)(void *, void *, void *);
using ExFREstoqueGeralFunction = void (*)(void *, bool);
using LibExitFunction = void (*)();
using ExREstoqueGeralFunction = int (*)(int, char **);
