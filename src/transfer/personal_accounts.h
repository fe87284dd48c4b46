#pragma once

#include <QString>

namespace pendra::transfer {

// The lines of an account-label interface file whose account is a customer's or a supplier's:
// digits only and one longer than the general-ledger accounts ("Sachkontenlaenge" in
// Damo32.ini, 4 when unset), as DATEV's converter tells them apart. Their names reach DATEV
// with the master data, not as account labels.
[[nodiscard]] int personalAccountLines(const QString& interfaceFile, const QString& damoIni);

// The account-label export's closing message: the labels that reach DATEV as such and, when
// there are any, the customers' and suppliers' that go with the master data instead.
[[nodiscard]] QString accountLabelsMessage(int written, int personal);

}  // namespace pendra::transfer
