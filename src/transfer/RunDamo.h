#pragma once

#include "transfer/CommandRun.h"

#include <QString>

#include <functional>

namespace pendra::transfer::RunDamo {

// Hears the process id of a converter as soon as it runs, before the wait for it.
using ConverterStarted = std::function<void(qint64 processId)>;

// Starts DATEV's put_self32.exe on an interface file of the temporary folder and returns at
// once. When the DATEV folder is not set, the user is told and the run is marked stopped.
void RunPutSelf(CommandRun& run, const QString& fileName, const QString& typeWord);

// Writes the run's keys into Damo32.ini, starts DATEV's converter damo32.exe and returns when
// it has ended; meanwhile the program's events keep running. When the DATEV folder is not set,
// the user is told and the run is marked stopped. A program that cannot be started throws
// Failure. A converter that ends with another exit code than 0 refused records: the run keeps
// them for reportRefused.
void RunConverter(CommandRun& run, const QString& inputFile, const QString& formatName,
                  const ConverterStarted& started = {});

// Shows one message naming every interface file of the command whose records the converter
// refused, how many, and the converter's protocol; nothing when it refused none.
void reportRefused(CommandRun& run);

}  // namespace pendra::transfer::RunDamo
