/*
 * Builds the column headings of the three DATEV-Format categories and the empty partner and
 * account-label records that a record check starts from. Long heading lists are assembled from
 * fixed runs of names and from generators for numbered names and bank-connection blocks. Each
 * public accessor builds its list once in a function-local static and returns a reference to it.
 * partnerEmptyRecord reads partnerColumns, so the quoting of each empty field follows the heading
 * at the same position.
 */
#include "tools/damo32/datev_columns.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pendra::tools::damo {

using namespace Qt::StringLiterals;

namespace {

// Pairs of numbered fields such as "Beleginfo - Art 1", "Beleginfo - Inhalt 1", ...
QStringList numberedPairs(const QString& first, const QString& second, int count) {
    // Interleaves the two names per number: with count 8 the booking list gets 16 headings, Art 1,
    // Inhalt 1, Art 2 and so on; both templates need a %1 placeholder.
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names << first.arg(i) << second.arg(i);
    }
    return names;
}

// Both bounds are inclusive, so numbered(..., 1, 15) yields 15 names; a from greater than to
// yields none.
QStringList numbered(const QString& name, int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i) {
        names << name.arg(i);
    }
    return names;
}

// Each bank number adds eleven headings in a fixed order, the sixth an unnumbered "Leerfeld".
// bankConnections(1, 5) thus gives 55 headings, "Bankleitzahl 1" first and "Bankverb 5 Gültig bis"
// last.
QStringList bankConnections(int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i) {
        // The number is rendered once per bank and appended to each heading; the two validity
        // headings put it in the middle, as in "Bankverb 6 Gültig von".
        const QString n = QString::number(i);
        names << u"Bankleitzahl "_s + n << u"Bankbezeichnung "_s + n << u"Bank-Kontonummer "_s + n
              << u"Länderkennzeichen "_s + n << u"IBAN-Nr. "_s + n << QStringLiteral("Leerfeld")
              << u"SWIFT-Code "_s + n << u"Abw. Kontoinhaber "_s + n
              << u"Kennz. Hauptbankverb. "_s + n << u"Bankverb "_s + n + u" Gültig von"_s
              << u"Bankverb "_s + n + u" Gültig bis"_s;
    }
    return names;
}

// Adds up to 125 headings: 20 fixed, 16 Beleginfo, 11 fixed, 40 Zusatzinformation and 38 fixed.
// The order is the field order of each booking line, so inserting or dropping a name shifts every
// later field.
QStringList makeBookingColumns() {
    return QStringList{u"Umsatz (ohne Soll/Haben-Kz)"_s,
                       u"Soll/Haben-Kennzeichen"_s,
                       u"WKZ Umsatz"_s,
                       u"Kurs"_s,
                       u"Basis-Umsatz"_s,
                       u"WKZ Basis-Umsatz"_s,
                       u"Konto"_s,
                       u"Gegenkonto (ohne BU-Schlüssel)"_s,
                       u"BU-Schlüssel"_s,
                       u"Belegdatum"_s,
                       u"Belegfeld 1"_s,
                       u"Belegfeld 2"_s,
                       u"Skonto"_s,
                       u"Buchungstext"_s,
                       u"Postensperre"_s,
                       u"Diverse Adressnummer"_s,
                       u"Geschäftspartnerbank"_s,
                       u"Sachverhalt"_s,
                       u"Zinssperre"_s,
                       u"Beleglink"_s} +
           numberedPairs(QStringLiteral("Beleginfo - Art %1"),
                         QStringLiteral("Beleginfo - Inhalt %1"), 8) +
           QStringList{u"KOST1 - Kostenstelle"_s,
                       u"KOST2 - Kostenstelle"_s,
                       u"Kost-Menge"_s,
                       u"EU-Land u. UStID (Bestimmung)"_s,
                       u"EU-Steuersatz (Bestimmung)"_s,
                       u"Abw. Versteuerungsart"_s,
                       u"Sachverhalt L+L"_s,
                       u"Funktionsergänzung L+L"_s,
                       u"BU 49 Hauptfunktionstyp"_s,
                       u"BU 49 Hauptfunktionsnummer"_s,
                       u"BU 49 Funktionsergänzung"_s} +
           numberedPairs(QStringLiteral("Zusatzinformation - Art %1"),
                         QStringLiteral("Zusatzinformation- Inhalt %1"), 20) +
           QStringList{u"Stück"_s,
                       u"Gewicht"_s,
                       u"Zahlweise"_s,
                       u"Forderungsart"_s,
                       u"Veranlagungsjahr"_s,
                       u"Zugeordnete Fälligkeit"_s,
                       u"Skontotyp"_s,
                       u"Auftragsnummer"_s,
                       u"Buchungstyp"_s,
                       u"USt-Schlüssel (Anzahlungen)"_s,
                       u"EU-Land (Anzahlungen)"_s,
                       u"Sachverhalt L+L (Anzahlungen)"_s,
                       u"EU-Steuersatz (Anzahlungen)"_s,
                       u"Erlöskonto (Anzahlungen)"_s,
                       u"Herkunft-Kz"_s,
                       u"Buchungs GUID"_s,
                       u"KOST-Datum"_s,
                       u"SEPA-Mandatsreferenz"_s,
                       u"Skontosperre"_s,
                       u"Gesellschaftername"_s,
                       u"Beteiligtennummer"_s,
                       u"Identifikationsnummer"_s,
                       u"Zeichnernummer"_s,
                       u"Postensperre bis"_s,
                       u"Bezeichnung SoBil-Sachverhalt"_s,
                       u"Kennzeichen SoBil-Buchung"_s,
                       u"Festschreibung"_s,
                       u"Leistungsdatum"_s,
                       u"Datum Zuord. Steuerperiode"_s,
                       u"Fälligkeit"_s,
                       u"Generalumkehr (GU)"_s,
                       u"Steuersatz"_s,
                       u"Land"_s,
                       u"Abrechnungsreferenz"_s,
                       u"BVV-Position"_s,
                       u"EU-Land u. UStID (Ursprung)"_s,
                       u"EU-Steuersatz (Ursprung)"_s,
                       u"Abw. Skontokonto"_s};
}

// Positions 1 to 40 of the partner record; the field numbers used by master_data_records, such as
// 16 for Straße and 29 for Telefon, point into this block.
QStringList partnerAddressColumns() {
    return {u"Konto"_s,
            u"Name (Adressattyp Unternehmen)"_s,
            u"Unternehmensgegenstand"_s,
            u"Name (Adressattyp natürl. Person)"_s,
            u"Vorname (Adressattyp natürl. Person)"_s,
            u"Name (Adressattyp keine Angabe)"_s,
            u"Adressattyp"_s,
            u"Kurzbezeichnung"_s,
            u"EU-Land"_s,
            u"EU-UStID"_s,
            u"Anrede"_s,
            u"Titel/Akad. Grad"_s,
            u"Adelstitel"_s,
            u"Namensvorsatz"_s,
            u"Adressart"_s,
            u"Straße"_s,
            u"Postfach"_s,
            u"Postleitzahl"_s,
            u"Ort"_s,
            u"Land"_s,
            u"Versandzusatz"_s,
            u"Adresszusatz"_s,
            u"Abweichende Anrede"_s,
            u"Abw. Zustellbezeichnung 1"_s,
            u"Abw. Zustellbezeichnung 2"_s,
            u"Kennz. Korrespondenzadresse"_s,
            u"Adresse Gültig von"_s,
            u"Adresse Gültig bis"_s,
            u"Telefon"_s,
            u"Bemerkung (Telefon)"_s,
            u"Telefon GL"_s,
            u"Bemerkung (Telefon GL)"_s,
            u"E-Mail"_s,
            u"Bemerkung (E-Mail)"_s,
            u"Internet"_s,
            u"Bemerkung (Internet)"_s,
            u"Fax"_s,
            u"Bemerkung (Fax)"_s,
            u"Sonstige"_s,
            u"Bemerkung (Sonstige)"_s};
}

// Positions 96 to 136, after the first five bank connections; its two "Leerfeld" entries sit at 96
// and 134.
QStringList partnerTermsColumns() {
    return {u"Leerfeld"_s,
            u"Briefanrede"_s,
            u"Grußformel"_s,
            u"Kunden-/Lief.-Nr."_s,
            u"Steuernummer"_s,
            u"Sprache"_s,
            u"Ansprechpartner"_s,
            u"Vertreter"_s,
            u"Sachbearbeiter"_s,
            u"Diverse-Konto"_s,
            u"Ausgabeziel"_s,
            u"Währungssteuerung"_s,
            u"Kreditlimit (Debitor)"_s,
            u"Zahlungsbedingung"_s,
            u"Fälligkeit in Tagen (Debitor)"_s,
            u"Skonto in Prozent (Debitor)"_s,
            u"Kreditoren-Ziel 1 Tg."_s,
            u"Kreditoren-Skonto 1 %"_s,
            u"Kreditoren-Ziel 2 Tg."_s,
            u"Kreditoren-Skonto 2 %"_s,
            u"Kreditoren-Ziel 3 Brutto Tg."_s,
            u"Kreditoren-Ziel 4 Tg."_s,
            u"Kreditoren-Skonto 4 %"_s,
            u"Kreditoren-Ziel 5 Tg."_s,
            u"Kreditoren-Skonto 5 %"_s,
            u"Mahnung"_s,
            u"Kontoauszug"_s,
            u"Mahntext 1"_s,
            u"Mahntext 2"_s,
            u"Mahntext 3"_s,
            u"Kontoauszugstext"_s,
            u"Mahnlimit Betrag"_s,
            u"Mahnlimit %"_s,
            u"Zinsberechnung"_s,
            u"Mahnzinssatz 1"_s,
            u"Mahnzinssatz 2"_s,
            u"Mahnzinssatz 3"_s,
            u"Lastschrift"_s,
            u"Leerfeld"_s,
            u"Mandantenbank"_s,
            u"Zahlungsträger"_s};
}

// Positions 152 to 164, after the 15 individual fields.
QStringList partnerInvoiceAddressColumns() {
    return {u"Abweichende Anrede (Rechnungsadresse)"_s,
            u"Adressart (Rechnungsadresse)"_s,
            u"Straße (Rechnungsadresse)"_s,
            u"Postfach (Rechnungsadresse)"_s,
            u"Postleitzahl (Rechnungsadresse)"_s,
            u"Ort (Rechnungsadresse)"_s,
            u"Land (Rechnungsadresse)"_s,
            u"Versandzusatz (Rechnungsadresse)"_s,
            u"Adresszusatz (Rechnungsadresse)"_s,
            u"Abw. Zustellbezeichnung 1 (Rechnungsadresse)"_s,
            u"Abw. Zustellbezeichnung 2 (Rechnungsadresse)"_s,
            u"Adresse Gültig von (Rechnungsadresse)"_s,
            u"Adresse Gültig bis (Rechnungsadresse)"_s};
}

// Positions 232 to 254, the end of the partner record.
QStringList partnerReminderColumns() {
    return {u"Verknüpftes OPOS-Konto"_s,
            u"Mahnsperre bis"_s,
            u"Lastschriftsperre bis"_s,
            u"Zahlungssperre bis"_s,
            u"Gebührenberechnung"_s,
            u"Mahngebühr 1"_s,
            u"Mahngebühr 2"_s,
            u"Mahngebühr 3"_s,
            u"Pauschalenberechnung"_s,
            u"Verzugspauschale 1"_s,
            u"Verzugspauschale 2"_s,
            u"Verzugspauschale 3"_s,
            u"Alternativer Suchname"_s,
            u"Status"_s,
            u"Anschrift manuell geändert (Korrespondenzadresse)"_s,
            u"Anschrift individuell (Korrespondenzadresse)"_s,
            u"Anschrift manuell geändert (Rechnungsadresse)"_s,
            u"Anschrift individuell (Rechnungsadresse)"_s,
            u"Fristberechnung bei Debitor"_s,
            u"Mahnfrist 1"_s,
            u"Mahnfrist 2"_s,
            u"Mahnfrist 3"_s,
            u"Letzte Frist"_s};
}

// Order fixes each position: 40 address headings, 55 for banks 1 to 5, 41 terms, 15 individual
// fields, 13 invoice-address headings, 55 for banks 6 to 10, 2 single headings at 220 and 221, 10
// mandate references and 23 reminder headings, 254 in all.
QStringList makePartnerColumns() {
    return partnerAddressColumns() + bankConnections(1, 5) + partnerTermsColumns() +
           numbered(QStringLiteral("Indiv. Feld %1"), 1, 15) + partnerInvoiceAddressColumns() +
           bankConnections(6, 10) + QStringList{u"Nummer Fremdsystem"_s, u"Insolvent"_s} +
           numbered(QStringLiteral("SEPA-Mandatsreferenz %1"), 1, 10) + partnerReminderColumns();
}

// The fields DATEV's example file writes without quotes: the account, flags, numbers and every
// "Gültig von/bis" date. Every other field is text, quoted also when empty.
bool isPartnerNumberField(int position, const QString& heading) {
    // The ranges are inclusive positions counted from 1 and follow the block layout of
    // makePartnerColumns. 26 to 28 are the correspondence flag and address validity, 105 and 106
    // are Diverse-Konto and Ausgabeziel, and 108 to 132 run from Kreditlimit through Mahnzinssatz
    // 3. 135 is Mandantenbank, 221 is Insolvent, and 232 onward is the reminder block. Changing
    // the column lists without moving these ranges changes which empty fields are quoted.
    static constexpr std::array<std::pair<int, int>, 10> kNumberRanges = {{{1, 1},
                                                                           {26, 28},
                                                                           {105, 106},
                                                                           {108, 132},
                                                                           {135, 135},
                                                                           {221, 221},
                                                                           {232, 243},
                                                                           {245, 246},
                                                                           {248, 248},
                                                                           {250, 254}}};
    // The heading test catches every bank-connection and invoice-address validity date outside the
    // ranges, such as "Bankverb 3 Gültig von". Position 2, "Name (Adressattyp Unternehmen)",
    // matches neither test and is quoted.
    return heading.contains(u"Gültig") ||
           std::any_of(kNumberRanges.begin(), kNumberRanges.end(), [position](const auto& range) {
               return position >= range.first && position <= range.second;
           });
}

QStringList makePartnerEmptyRecord() {
    // Calling partnerColumns here builds that list first if needed, so the headings are always
    // ready before the empty record is made.
    const QStringList& columns = partnerColumns();
    QStringList fields;
    // Positions start at 1 to match kNumberRanges while the list index starts at 0, hence position
    // - 1.
    for (int position = 1; position <= columns.size(); ++position) {
        fields << (isPartnerNumberField(position, columns[position - 1]) ? QString()
                                                                         : QStringLiteral("\"\""));
    }
    return fields;
}

}  // namespace

// Built once on the first call; the returned reference stays valid until exit, which
// Category::columns relies on, since it keeps only a reference.
const QStringList& bookingColumns() {
    static const QStringList columns = makeBookingColumns();
    return columns;
}

const QStringList& partnerColumns() {
    static const QStringList columns = makePartnerColumns();
    return columns;
}

// Four headings; accountLabelRecord sets fields 1 to 3 and leaves the long label at its empty
// default.
const QStringList& accountLabelColumns() {
    static const QStringList columns{u"Konto"_s, u"Kontobeschriftung"_s, u"SprachId"_s,
                                     u"Kontenbeschriftung lang"_s};
    return columns;
}

// Same length as partnerColumns, 254 fields, since it is made with one entry per heading.
const QStringList& partnerEmptyRecord() {
    static const QStringList fields = makePartnerEmptyRecord();
    return fields;
}

const QStringList& accountLabelEmptyRecord() {
    // Only the account, field 1, stays bare; the three text fields start as two quotes, matching
    // the four headings of accountLabelColumns.
    static const QStringList fields{QString(), u"\"\""_s, u"\"\""_s, u"\"\""_s};
    return fields;
}

}  // namespace pendra::tools::damo
