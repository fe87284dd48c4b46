/*
 * Builds one interface line per record by walking the columns in order. Each cell follows the rule
 * its column's role selects, and the roles are fixed once in the constructor from the column
 * names. A correction key is held in key_ across cells and across records until the account column
 * takes it, so the order of the columns matters. Every value is freed of separators as it is
 * appended to line_, and the finished line is freed of line breaks.
 */
#include "transfer/InterfaceLineFormat.h"

#include "common/failure.h"
#include "transfer/KontoKorrect.h"
#include "transfer/value_text.h"

#include <algorithm>
#include <utility>

namespace pendra::transfer {

namespace {

// The contra account's column in the booking views: the one a correction key goes in front of.
constexpr std::size_t kAccountColumn = 2;

// A line break inside a value would split the record over two lines of the interface file:
// each one (CR LF, CR or LF) becomes a single blank.
void flattenLineBreaks(std::string& line) {
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    if (std::none_of(line.begin(), line.end(), isBreak)) {
        return;
    }
    std::string flat;
    flat.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A CR LF pair yields one blank: the CR is dropped and its LF replaced. "a\r\nb" gives "a
        // b", while "a\n\rb" gives "a  b".
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
            continue;
        }
        flat += c == '\r' || c == '\n' ? ' ' : c;
    }
    line = std::move(flat);
}

}  // namespace

InterfaceLineFormat::InterfaceLineFormat(QString view, std::vector<Column> columns,
                                         std::string separator, std::string currency)
    : view_(std::move(view)),
      columns_(std::move(columns)),
      separator_(std::move(separator)),
      currency_(std::move(currency)) {
    roles_.reserve(columns_.size());
    for (const Column& column : columns_) {
        // Roles follow the column positions, so roles_[i] belongs to columns_[i].
        roles_.push_back(roleOf(column.name));
    }
}

InterfaceLineFormat::Role InterfaceLineFormat::roleOf(const QByteArray& name) {
    if (name == "KorrKz" || name == "Korrkz") {
        return Role::CorrectionKey;
    }
    if (name == "Skbetr" || name == "Wert") {
        return Role::Amount;
    }
    return name == "Ausdr9" ? Role::Currency : Role::Plain;
}

const std::string& InterfaceLineFormat::format(const std::vector<Cell>& record) {
    line_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // An empty or Null cell adds nothing, not even a separator.
        if (record[i].actualSize() > 0) {
            appendCell(i, record[i]);
        }
    }
    flattenLineBreaks(line_);
    return line_;
}

void InterfaceLineFormat::appendCell(std::size_t column, const Cell& cell) {
    // A single blank stands for an empty field. Only the separator is written, whatever the
    // column's role, and a pending key keeps waiting.
    if (cell.bytes == " ") {
        line_ += separator_;
    } else if (roles_[column] == Role::CorrectionKey) {
        takeKey(column, cell);
    } else if (!key_.empty() && column == kAccountColumn) {
        appendCorrectedAccount(column, cell);
    } else {
        appendValue(column, cell);
    }
}

void InterfaceLineFormat::appendValue(std::size_t column, const Cell& cell) {
    if (roles_[column] == Role::Amount) {
        appendAmount(column, cell);
    } else if (roles_[column] == Role::Currency) {
        // The cell's own content is not used; the currency given to the constructor is written in
        // its place.
        const std::size_t start = line_.size();
        line_ += currency_;
        replaceSeparators(start);
        line_ += separator_;
    } else {
        appendPlain(column, cell);
    }
}

void InterfaceLineFormat::takeKey(std::size_t column, const Cell& cell) {
    // A number is 0 or 1 by its value; a text only when it reads exactly "0" or "1": " 1",
    // "01" or "1,0" are keys of their own.
    const ValueKind kind = columns_[column].kind;
    const bool numeric = kind == ValueKind::Integer || kind == ValueKind::Decimal;
    const bool noKey =
        numeric ? value_text::isZeroOrOne(cell.bytes) : cell.bytes == "0" || cell.bytes == "1";
    // A 0 or 1 also clears a key still waiting from an earlier cell.
    key_ = noKey ? std::string() : textOf(column, cell);
}

void InterfaceLineFormat::appendCorrectedAccount(std::size_t column, const Cell& cell) {
    const std::size_t start = line_.size();
    line_ += KontoKorrect::KorrKonto(QString::fromStdString(textOf(column, cell)),
                                     QString::fromStdString(key_))
                 .toStdString();
    replaceSeparators(start);
    line_ += separator_;
    // A key is used once: the next account goes uncorrected unless a new key comes before it.
    key_.clear();
}

void InterfaceLineFormat::appendAmount(std::size_t column, const Cell& cell) {
    const auto amount = value_text::hundredths(cell.bytes);
    if (!amount) {
        throw Failure(
            QStringLiteral("Der Betrag \"%1\" in Spalte %2 der Sicht \"%3\" ist keine Zahl.")
                .arg(QString::fromStdString(cell.bytes), QString::fromUtf8(columns_[column].name),
                     view_));
    }
    // An amount gets no separator check and is always followed by the separator, even in the last
    // column.
    line_ += *amount;
    line_ += separator_;
}

void InterfaceLineFormat::appendPlain(std::size_t column, const Cell& cell) {
    const ValueKind kind = columns_[column].kind;
    // DATEV reads DD.MM.YYYY only; a date the file cannot hold is named, not written raw.
    if ((kind == ValueKind::Date || kind == ValueKind::Timestamp) &&
        !value_text::isDate(cell.bytes)) {
        throw Failure(
            QStringLiteral("Das Datum \"%1\" in Spalte %2 der Sicht \"%3\" ist kein gültiges "
                           "Datum (erwartet wird Jahr-Monat-Tag, Jahre 0000 bis 9999).")
                .arg(QString::fromStdString(cell.bytes), QString::fromUtf8(columns_[column].name),
                     view_));
    }
    const std::size_t start = line_.size();
    value_text::append(kind, cell.bytes, line_);
    replaceSeparators(start);
    // Only a plain value in the last column goes without a separator.
    if (column + 1 != columns_.size()) {
        line_ += separator_;
    }
}

void InterfaceLineFormat::replaceSeparators(std::size_t from) {
    if (separator_.empty()) {
        return;
    }
    // With separator ";" the value "a;b" becomes "a,b"; with "," it becomes "a b". Each occurrence
    // is replaced by a single character, so a longer separator also shortens the value.
    const char replacement = separator_ == "," ? ' ' : ',';
    for (std::size_t at = line_.find(separator_, from); at != std::string::npos;
         at = line_.find(separator_, at + 1)) {
        line_.replace(at, separator_.size(), 1, replacement);
    }
}

std::string InterfaceLineFormat::textOf(std::size_t column, const Cell& cell) const {
    std::string text;
    value_text::append(columns_[column].kind, cell.bytes, text);
    return text;
}

}  // namespace pendra::transfer
