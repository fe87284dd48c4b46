#pragma once

#include "transfer/CommandRun.h"

#include <QString>

// The exports, each in a file of its own: bookings_export.cpp, master_data_export.cpp,
// account_labels_export.cpp. What they share is in InterfaceFileExport.h (writing, marking and
// handing over one interface file) and export_start.h (the checks and the leftovers of an
// earlier run first). Each export hands its files to DATEV once it has written them.
namespace pendra::transfer::CreateQuery {

// Writes the export period into DATEV's header section of Damo32.ini and runs the booking
// export.
void RunBookingExport(CommandRun& run, const QString& businessYear, const QString& shortYear,
                      const QString& startDate, const QString& endDate);

// Exports the bookings not yet transferred: per bank account and month the four bank
// categories into one file per account, then cash, purchase invoices, sales invoices and
// credit notes into one file each. Marks what was written, hands each file to DATEV and
// returns the number of records written (0 when the run ended early).
int ExportBookings(CommandRun& run, const QString& businessYear, const QString& shortYear);

// Exports new and changed business partners into "OPOS-ST-OBE.txt" and hands it to DATEV.
int ExportMasterData(CommandRun& run);

// Exports new and corrected account labels into "FIBU-ST-OBE.txt" and hands it to DATEV.
int ExportAccountLabels(CommandRun& run);

}  // namespace pendra::transfer::CreateQuery
