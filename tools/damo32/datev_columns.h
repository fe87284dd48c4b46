#pragma once

#include <QStringList>

namespace pendra::tools::damo {

// Column headings of the DATEV-Format categories, in field order (docs/decisions.md names the
// format versions they follow).
const QStringList& bookingColumns();       // "Buchungsstapel", 125 fields
const QStringList& partnerColumns();       // "Debitoren/Kreditoren", 254 fields
const QStringList& accountLabelColumns();  // "Kontenbeschriftungen", 4 fields

// A record before any value is set, quoted as DATEV's example files quote it: an empty text
// field is two quotes, an empty number or date field stays bare.
const QStringList& partnerEmptyRecord();
const QStringList& accountLabelEmptyRecord();

}  // namespace pendra::tools::damo
