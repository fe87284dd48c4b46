/*
 * Counts the lines of an account-label interface file that belong to customer or supplier
 * accounts, and builds the export's closing message from that count. The account length comes from
 * Damo32.ini through the profile reader. A line counts when its text before the first semicolon is
 * all digits and one character longer than that length.
 */
#include "transfer/personal_accounts.h"

#include "platform/profile.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace pendra::transfer {

namespace {

constexpr int kDefaultLedgerLength = 4;

// A missing key, an empty value or one that is not a number makes toInt report failure, giving the
// default of 4. Any number, zero included, is taken as it stands.
int generalLedgerLength(const QString& damoIni) {
    bool isNumber = false;
    const int length = platform::getPrivateProfileString(QStringLiteral("Einstellungen"),
                                                         QStringLiteral("Sachkontenlaenge"),
                                                         QString(), 255, damoIni)
                           .toInt(&isNumber);
    return isNumber ? length : kDefaultLedgerLength;
}

// With a ledger length of 4, "12345" counts, while "1234", "123456" and "1234A" do not. A line
// without a semicolon has indexOf -1, and left(-1) returns the whole line, so the whole line is
// checked.
bool isPersonal(const QByteArray& account, int ledgerLength) {
    return account.size() == ledgerLength + 1 &&
           std::all_of(account.cbegin(), account.cend(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int personalAccountLines(const QString& interfaceFile, const QString& damoIni) {
    QFile file(interfaceFile);
    // A missing or unreadable file counts as no personal lines.
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const int ledgerLength = generalLedgerLength(damoIni);
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        count += isPersonal(line.left(line.indexOf(';')), ledgerLength) ? 1 : 0;
    }
    return count;
}

QString accountLabelsMessage(int written, int personal) {
    QString message =
        QStringLiteral("Es wurden %1 Kontenbeschriftungen ausgespielt").arg(written - personal);
    if (personal > 0) {
        message += QStringLiteral(
                       "; %1 Beschriftungen von Kunden- und Lieferantenkonten gehen "
                       "nicht als Kontenbeschriftung, sondern mit den Stammdaten an "
                       "DATEV")
                       .arg(personal);
    }
    return message;
}

}  // namespace pendra::transfer
