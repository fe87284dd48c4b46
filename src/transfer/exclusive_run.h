#pragma once

#include "transfer/CommandRun.h"

namespace pendra::transfer {

// Runs the command while this process holds the run lock of the temporary folder that
// Pendra.ini names and the lock of the database (transfer/database_lock.h), with one database
// connection that all its database functions share (transfer/shared_connection.h). When another
// transfer program runs a command on that folder or that database, throws Failure before
// anything is written or marked: two runs would put the same bookings into their files and
// mark them twice.
void runExclusively(CommandRun& run, void (*command)(CommandRun&));

// The command as the window and the command line run it, under the run lock.
template <void (*command)(CommandRun&)>
void exclusively(CommandRun& run) {
    runExclusively(run, command);
}

}  // namespace pendra::transfer
