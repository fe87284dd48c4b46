#include "tools/damo32/booking_record.h"

#include "tools/damo32/datev_columns.h"

#include <QRegularExpression>

#include <optional>

namespace pendra::tools::damo {

namespace {

// DATEV-Format field numbers of a booking.
enum BookingField {
    kAmount = 1,
    kDebitCredit = 2,
    kCurrency = 3,
    kRate = 4,
    kAccount = 7,
    kContraAccount = 8,
    kKey = 9,
    kVoucherDate = 10,
    kVoucher1 = 11,
    kVoucher2 = 12,
    kDiscount = 13,
    kText = 14,
    kCostCentre1 = 37,
    kCostCentre2 = 38,
};

// The booking line's values as the transfer program writes them: amount, contra account (with
// a correction key in front), debit/credit, vouchers 1 and 2, date, account, cost centres 1
// and 2, discount, text, rate, currency. An empty discount or text leaves no field at all.
struct InterfaceBooking {
    QString amount, contra, debitCredit, voucher1, voucher2, date, account, cost1, cost2;
    QString discount, text, rate, currency;
};

const QString kFieldCount = QStringLiteral("Feldanzahl passt nicht");

bool isWholeNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
    return number.match(text).hasMatch();
}

// Width of the contra account behind a correction key: six digits, or the length of personal
// accounts when that is longer.
qsizetype contraWidth(int accountLength) {
    return qMax(qsizetype{6}, qsizetype{accountLength} + 1);
}

// The contra account without the correction key in front and without leading zeros.
QString contraWithoutKey(const QString& contra, int accountLength) {
    QString account = contra.right(contraWidth(accountLength));
    while (account.size() > 1 && account.startsWith(u'0')) {
        account.remove(0, 1);
    }
    return account;
}

// The currency column always ends with the separator, so the line's last piece is empty. 13
// values when all are there. The booking views give a missing text as a blank, which keeps its
// field, so with 12 values it is the discount that is missing, whatever the text holds (a text
// of digits alone is still a text); with 11 both are.
std::optional<InterfaceBooking> splitBooking(const QString& line) {
    QStringList v = line.split(u';');
    if (v.size() < 12 || v.size() > 14 || !v.last().isEmpty()) {
        return std::nullopt;
    }
    v.removeLast();
    if (v.size() == 12) {
        v.insert(9, QString());
    } else if (v.size() == 11) {
        v.insert(9, QString());
        v.insert(9, QString());
    }
    return InterfaceBooking{v[0], v[1], v[2], v[3],  v[4],  v[5], v[6],
                            v[7], v[8], v[9], v[10], v[11], v[12]};
}

// Hundredths back to the format's decimal comma: 145000 -> 1450,00.
QString decimalComma(qint64 hundredths) {
    return QStringLiteral("%1,%2")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// The amount is always positive; a negative one turns debit into credit and back.
void setAmount(RecordCheck& record, const InterfaceBooking& booking) {
    bool isNumber = false;
    const qint64 hundredths = booking.amount.toLongLong(&isNumber);
    const bool debit = booking.debitCredit == u'S';
    if (!isNumber || qAbs(hundredths) >= 1000000000000) {
        record.refuse(kAmount, booking.amount,
                      QStringLiteral("kein Betrag mit höchstens 10 Stellen"));
    } else if (!debit && booking.debitCredit != u'H') {
        record.refuse(kDebitCredit, booking.debitCredit, QStringLiteral("weder S noch H"));
    } else {
        record.setNumber(kAmount, decimalComma(qAbs(hundredths)));
        record.setText(kDebitCredit,
                       (debit == (hundredths >= 0)) ? QStringLiteral("S") : QStringLiteral("H"), 1);
    }
}

// The correction key stands in front of the contra account widened to its width.
void setContraAccount(RecordCheck& record, const QString& contra, int accountLength) {
    const int personal = accountLength + 1;
    const qsizetype width = contraWidth(accountLength);
    if (contra.size() <= width) {
        record.setAccount(kContraAccount, contra, personal);
        return;
    }
    const QString key = contra.left(contra.size() - width);
    const QString account = contraWithoutKey(contra, accountLength);
    static const QRegularExpression keyDigits(QStringLiteral("^\\d{1,4}$"));
    if (!keyDigits.match(key).hasMatch()) {
        record.refuse(kKey, key, QStringLiteral("kein BU-Schlüssel aus 1 bis 4 Ziffern"));
    }
    record.setText(kKey, key, 4);
    record.setAccount(kContraAccount, account, personal);
}

void setVoucherDate(RecordCheck& record, const QString& text, const RunSettings& settings) {
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid()) {
        record.refuse(kVoucherDate, text, QStringLiteral("kein Datum"));
    } else if (date < settings.periodFrom || date > settings.periodTo) {
        record.refuse(kVoucherDate, text,
                      QStringLiteral("außerhalb des Zeitraums %1 bis %2")
                          .arg(settings.periodFrom.toString(u"dd.MM.yyyy"),
                               settings.periodTo.toString(u"dd.MM.yyyy")));
    } else {
        record.setNumber(kVoucherDate, date.toString(u"ddMM"));
    }
}

void setDiscount(RecordCheck& record, const QString& text) {
    bool isNumber = false;
    const qint64 hundredths = text.toLongLong(&isNumber);
    if (text.isEmpty() || (isNumber && hundredths == 0)) {
        return;  // DATEV takes no discount of 0
    }
    if (!isNumber || hundredths < 0 || hundredths >= 10000000000) {
        record.refuse(kDiscount, text, QStringLiteral("kein Skonto mit höchstens 8 Stellen"));
        return;
    }
    record.setNumber(kDiscount, decimalComma(hundredths));
}

// DATEV takes letters A to Z, digits and "$ & % * + - /" in "Belegfeld 1", nothing else: no
// blank, no umlaut.
void setVoucher1(RecordCheck& record, const QString& voucher) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9$&%*+\\-/]*$"));
    if (!allowed.match(voucher).hasMatch()) {
        record.refuse(kVoucher1, voucher,
                      QStringLiteral("Zeichen außer A–Z, a–z, 0–9 und $ & % * + - /"));
        return;
    }
    record.setText(kVoucher1, voucher, 36);
}

void setPattern(RecordCheck& record, int position, const QString& value, const QString& pattern,
                const QString& reason) {
    if (value.isEmpty()) {
        return;
    }
    if (!QRegularExpression(pattern).match(value).hasMatch()) {
        record.refuse(position, value, reason);
    } else if (position == kCurrency) {
        record.setText(position, value, 3);
    } else {
        record.setNumber(position, value);
    }
}

void setBooking(RecordCheck& record, const InterfaceBooking& b, const RunSettings& settings) {
    setAmount(record, b);
    setPattern(record, kCurrency, b.currency, QStringLiteral("^[A-Z]{3}$"),
               QStringLiteral("kein ISO-Währungskennzeichen"));
    setPattern(record, kRate, b.rate, QStringLiteral("^[1-9]\\d{0,3},\\d{2,6}$"),
               QStringLiteral("kein Kurs wie 1234,123456"));
    record.setAccount(kAccount, b.account, settings.accountLength + 1);
    setContraAccount(record, b.contra, settings.accountLength);
    setVoucherDate(record, b.date, settings);
    setVoucher1(record, b.voucher1);
    record.setText(kVoucher2, b.voucher2, 12);
    setDiscount(record, b.discount);
    record.setText(kText, b.text, 60);
    record.setText(kCostCentre1, b.cost1, 36);
    record.setText(kCostCentre2, b.cost2, 36);
}

}  // namespace

RecordCheck bookingRecord(const QString& line, int lineNumber, const RunSettings& settings) {
    RecordCheck record(lineNumber, bookingColumns(), QStringList(bookingColumns().size()));
    const QStringList values = line.split(u';');
    if (values.size() < 4 || !isWholeNumber(values[0])) {
        record.setUnreadable();  // no booking line at all
        return record;
    }
    const std::optional<InterfaceBooking> booking = splitBooking(line);
    if (!booking) {
        record.refuse(QStringLiteral("Satz"), line, kFieldCount);
    } else {
        setBooking(record, *booking, settings);
    }
    return record;
}

}  // namespace pendra::tools::damo
