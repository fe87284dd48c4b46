#pragma once

#include <QString>
#include <QStringList>

namespace pendra::platform {

// The file of the program this process runs.
QString runningProgramPath();

// The libraries that lie beside the running program and that it and the other programs of
// its build load from beside themselves: on Windows the DLLs in its folder, by file name.
// Elsewhere the system holds them, and there are none.
QStringList runtimeLibraries();

// The program a name stands for. A name with a folder is resolved as it is; a bare name is
// looked for, letter case aside, in the folder of the running program, the working folder,
// the Windows folder of the system root and then the folders of PATH. Empty when no
// executable file of that name is found.
QString findProgram(const QString& name);

// Whether a program may be started by an administrator: it belongs to root (on Windows the
// system, the administrators or the installer service) or to the user running this program,
// and nobody else may change it.
bool isTrustedProgram(const QString& path);

// Starts the program with its arguments as they are (no shell splits them) and does not wait
// for it; it works in its own folder and its output goes nowhere. On success `processId`,
// when given, receives its id.
bool startDetached(const QString& program, const QStringList& arguments,
                   qint64* processId = nullptr);

enum class TrustedStart { Started, Untrusted, Failed };

// Starts the program like startDetached(), but only when an administrator may start it
// (isTrustedProgram(), and as administrator no folder on its way that others may change).
// Where the platform can, the file is opened once without following a link, judged on the open
// file and started from that same file, so that nothing swapped in after the check runs.
TrustedStart startTrustedDetached(const QString& program, const QStringList& arguments,
                                  qint64* processId);

// Keeps every file and connection this process has open now from the programs it starts
// later: a started program that outlived this one would otherwise keep them open.
void keepOpenFilesFromChildren();

}  // namespace pendra::platform
