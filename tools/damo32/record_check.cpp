/*
 * Carries out RecordCheck's per-field checks. Each setter either writes the value into its 1-based
 * slot of fields_ or records a Problem with the record's line and the column name from columns_. A
 * refused slot keeps its default from the empty record. A record counts as accepted only when no
 * setter refused, so all fields should be set before line() is read.
 */
#include "tools/damo32/record_check.h"

#include "platform/codepage.h"

#include <algorithm>
#include <utility>

namespace pendra::tools::damo {

namespace {

// DATEV allows no control characters inside a text field, and a character outside Windows-1252
// would arrive as "?".
bool carriable(const QString& value) {
    // Every code below 0x20 counts, tab, CR and LF included.
    const bool control =
        std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x20; });
    // A nonzero count of characters the ANSI encoding had to replace refuses the value.
    return !control && platform::encodeAnsi(value).replaced == 0;
}

// An empty string is not all digits, so an empty account is refused.
bool allDigits(const QString& value) {
    return !value.isEmpty() && std::all_of(value.cbegin(), value.cend(),
                                           [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool isPersonalAccount(const QString& account, int accountLength) {
    // With accountLength 4, "12345" is personal; "1234" and "1234A" are not.
    return account.size() == accountLength + 1 && allDigits(account);
}

RecordCheck::RecordCheck(int line, const QStringList& columns, QStringList emptyRecord)
    : line_(line), columns_(columns), fields_(std::move(emptyRecord)) {}

// Length is checked before the character set, so a value reports at most one problem. An empty
// value passes both and leaves the slot as emptyRecord had it.
void RecordCheck::setText(int position, const QString& value, int maxLength) {
    if (value.size() > maxLength) {
        refuse(position, value, QStringLiteral("länger als %1 Zeichen").arg(maxLength));
    } else if (!carriable(value)) {
        refuse(position, value, QStringLiteral("Zeichen außerhalb des DATEV-Zeichensatzes"));
    } else if (!value.isEmpty()) {
        QString quoted = value;
        // Position is 1-based. Example: ab"c is written as "ab""c".
        fields_[position - 1] = u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
}

void RecordCheck::setNumber(int position, const QString& value) {
    fields_[position - 1] = value;
}

void RecordCheck::setAccount(int position, const QString& value, int maxDigits) {
    // The digit check comes first, so "12A" is refused as non-digit, not for its length.
    if (!allDigits(value)) {
        refuse(position, value, QStringLiteral("Konto nicht nur aus Ziffern"));
    } else if (value.size() > maxDigits) {
        refuse(position, value, QStringLiteral("Konto länger als %1 Stellen").arg(maxDigits));
    } else {
        setNumber(position, value);
    }
}

void RecordCheck::refuse(const QString& field, const QString& value, const QString& reason) {
    problems_.append({line_, field, value, reason});
}

void RecordCheck::refuse(int position, const QString& value, const QString& reason) {
    // Maps the 1-based position to its column name; QStringList::value gives an empty name past
    // the list's end.
    refuse(columns_.value(position - 1), value, reason);
}

}  // namespace pendra::tools::damo
