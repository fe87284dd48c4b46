/*
 * Keeps the registry as a REGEDIT4 text file of HKEY_LOCAL_MACHINE sections and answers each
 * RegistryStore call by loading the whole file into a Model, a list of keys each with its named
 * values. Reads parse the file without a lock. Every change goes through modify, which takes the
 * folder lock, loads, lets the change edit the Model, and writes the sorted, serialised Model back
 * over the file. A key counts as present when it is stored itself or when some stored key lies
 * below it, and key paths and names compare without regard to case.
 */
#include "platform/registry_store.h"

#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/system_error_text.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

namespace pendra::platform {

namespace {

constexpr auto kRootName = "HKEY_LOCAL_MACHINE";
constexpr auto kHeader = "REGEDIT4";

// One section of the file: its path below the root as separate levels, and its values in the order
// they were read or added.
struct Key {
    QStringList path;
    std::vector<RegNamedValue> values;
};

struct Model {
    std::vector<Key> keys;
};

// Empty levels are dropped, so a leading, trailing or doubled backslash changes nothing, and an
// empty text gives the empty path of the root.
QStringList keyPath(const QString& key) {
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Level by level, without regard to case: [Soft, X] matches [SOFT, x].
bool samePath(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// True only for a strict descendant: [A, B, C] is below [A] and [A, B], but no path is below
// itself.
bool isBelow(const QStringList& path, const QStringList& ancestor) {
    return path.size() > ancestor.size() && samePath(path.mid(0, ancestor.size()), ancestor);
}

// Finds only explicitly stored keys, the first in model order; a key that merely lies above a
// stored one gives null.
Key* findKey(Model& model, const QStringList& path) {
    for (Key& key : model.keys) {
        if (samePath(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

// The empty path is the root and always exists; otherwise a stored key at or below the path makes
// it exist, so a stored [A, B, C] makes [A] and [A, B] exist too.
bool exists(const Model& model, const QStringList& path) {
    return path.isEmpty() || std::any_of(model.keys.begin(), model.keys.end(), [&](const Key& k) {
               return samePath(k.path, path) || isBelow(k.path, path);
           });
}

// Value names compare without case; the empty name is the default value, written as @.
RegNamedValue* findValue(Key& key, const QString& name) {
    for (RegNamedValue& value : key.values) {
        if (value.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &value;
        }
    }
    return nullptr;
}

// ---- reading the file ------------------------------------------------------------------

class Parser {
public:
    // Holds references only, so the file name and contents must outlive the parse call, as they do
    // in load.
    Parser(const QString& file, const QByteArray& contents) : file_(file), contents_(contents) {}

    // Fills a Model or sets *error to Damaged and returns nothing. Empty contents are an empty
    // store. Otherwise the text must end in a line feed; a CR before each feed is dropped, and
    // blank lines and lines starting with ; are skipped. The first remaining line must be the
    // header, and each later one is either a [key] line that opens a new Key or a value line added
    // to the latest key.
    std::optional<Model> parse(RegResult* error) {
        if (contents_.isEmpty()) {
            return Model{};
        }
        if (!contents_.endsWith('\n')) {
            return fail(error, contents_.count('\n') + 1,
                        QStringLiteral("die letzte Zeile ist unvollständig"));
        }
        Model model;
        bool headerSeen = false;
        int number = 0;
        // The split leaves an empty last piece after the final line feed, which the blank-line
        // check skips; number counts raw lines so reports match the file.
        for (QByteArray raw : contents_.split('\n')) {
            ++number;
            if (raw.endsWith('\r')) {
                raw.chop(1);
            }
            const QString line = fromAnsi(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
                continue;
            }
            if (!headerSeen) {
                if (line != QLatin1String(kHeader)) {
                    return fail(error, number, QStringLiteral("die Kennung REGEDIT4 fehlt"));
                }
                headerSeen = true;
            } else if (line.startsWith(QLatin1Char('['))) {
                if (!line.endsWith(QLatin1Char(']'))) {
                    return fail(error, number,
                                QStringLiteral("der Schlüsselname ist unvollständig"));
                }
                QString key;
                // Only section names that splitMachineKey accepts are allowed; the part it gives
                // back becomes the key path.
                if (!splitMachineKey(line.mid(1, line.size() - 2), &key)) {
                    return fail(error, number,
                                QStringLiteral("nur HKEY_LOCAL_MACHINE wird unterstützt"));
                }
                model.keys.push_back({keyPath(key), {}});
            } else {
                if (model.keys.empty()) {
                    return fail(error, number,
                                QStringLiteral("ein Wert steht vor jedem Schlüssel"));
                }
                auto value = parseValue(line);
                if (!value) {
                    return fail(error, number, QStringLiteral("der Wert ist unlesbar"));
                }
                model.keys.back().values.push_back(*value);
            }
        }
        return model;
    }

private:
    // Always returns nullopt, so callers can return its result directly; the message names the
    // file, the line number and the reason.
    std::optional<Model> fail(RegResult* error, qsizetype line, const QString& reason) const {
        *error = {RegStatus::Damaged,
                  QStringLiteral("Die Registrierungsdatei \"%1\" ist beschädigt (Zeile %2: %3).")
                      .arg(file_)
                      .arg(line)
                      .arg(reason)};
        return std::nullopt;
    }

    // A quoted text starting at `pos`; on success `pos` stands behind the closing quote.
    static std::optional<QString> quoted(const QString& line, qsizetype& pos) {
        if (pos >= line.size() || line[pos] != QLatin1Char('"')) {
            return std::nullopt;
        }
        QString text;
        // A backslash makes the following character literal, so a backslash before a quote yields
        // a quote and two backslashes yield one. Text that ends before the closing quote, or on a
        // lone backslash, fails.
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            if (c == QLatin1Char('"')) {
                ++pos;
                return text;
            }
            if (c == QLatin1Char('\\')) {
                if (++pos >= line.size()) {
                    return std::nullopt;
                }
            }
            text.append(line[pos]);
        }
        return std::nullopt;
    }

    // Comma-separated bytes, each exactly two hex digits after trimming: "41, 00" gives the bytes
    // 0x41 0x00. An empty list gives no bytes, while an empty or one-digit item fails.
    static std::optional<QByteArray> hexBytes(const QString& list) {
        QByteArray bytes;
        if (list.isEmpty()) {
            return bytes;
        }
        for (const QString& item : list.split(QLatin1Char(','))) {
            bool ok = false;
            const uint byte = item.trimmed().toUInt(&ok, 16);
            if (!ok || item.trimmed().size() != 2) {
                return std::nullopt;
            }
            bytes.append(static_cast<char>(byte));
        }
        return bytes;
    }

    // A value line is @ or a quoted name, then =, then either a quoted text that must end the line
    // or hex(1): or hex(2): with a byte list. Anything else, such as a dword, fails the whole
    // file.
    static std::optional<RegNamedValue> parseValue(const QString& line) {
        RegNamedValue value;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            const auto name = quoted(line, pos);
            if (!name) {
                return std::nullopt;
            }
            value.name = *name;
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('=')) {
            return std::nullopt;
        }
        const QString data = line.mid(pos + 1);
        if (data.startsWith(QLatin1Char('"'))) {
            qsizetype dataPos = 0;
            const auto text = quoted(data, dataPos);
            if (!text || dataPos != data.size()) {
                return std::nullopt;
            }
            value.value = RegValue::fromText(*text);
            return value;
        }
        for (const auto& [prefix, type] :
             {std::pair{"hex(1):", RegType::String}, std::pair{"hex(2):", RegType::ExpandString}}) {
            if (data.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
                // Both prefixes are seven characters long, so mid(7) leaves just the byte list.
                const auto bytes = hexBytes(data.mid(7));
                if (!bytes) {
                    return std::nullopt;
                }
                value.value = {type, *bytes};
                return value;
            }
        }
        return std::nullopt;
    }

    const QString& file_;
    const QByteArray& contents_;
};

// A file that does not exist is an empty store, so a first write creates it; any other open
// failure is an IoError.
std::optional<Model> load(const QString& file, RegResult* error) {
    QFile in(resolvePath(file));
    // Opened first: QFile::exists() reports a file that a writer is just renaming over as
    // missing (its old inode, no longer linked), which would read as an empty store.
    if (!in.open(QIODevice::ReadOnly)) {
        if (!in.exists()) {
            return Model{};
        }
        *error = {RegStatus::IoError,
                  QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht gelesen werden: %2")
                      .arg(file, germanSystemError(in.errorString()))};
        return std::nullopt;
    }
    const QByteArray contents = in.readAll();
    return Parser(file, contents).parse(error);
}

// ---- writing the file ------------------------------------------------------------------

QByteArray quotedText(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped; in the other order, the backslash added
    // before each quote would be doubled too. For example, a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return "\"" + toAnsi(escaped) + "\"";
}

// Only a String whose data ends in one NUL and holds no other NUL, CR or LF can be written as
// quoted text: ab plus a NUL becomes "ab". Anything else, including every ExpandString, goes out
// as hex, so no byte is lost and no line is split.
bool plainText(const RegValue& value) {
    if (value.type != RegType::String || !value.data.endsWith('\0')) {
        return false;
    }
    const QByteArray body = value.data.chopped(1);
    return std::none_of(body.begin(), body.end(),
                        [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
}

// Sorts its own copy so keys come out level by level without case, with a prefix before its longer
// paths: [A] before [a, B] before [B]. stable_sort keeps keys with equal paths in model order.
QByteArray serialise(Model model) {
    std::stable_sort(model.keys.begin(), model.keys.end(), [](const Key& a, const Key& b) {
        const qsizetype common = std::min(a.path.size(), b.path.size());
        for (qsizetype i = 0; i < common; ++i) {
            const int order = a.path[i].compare(b.path[i], Qt::CaseInsensitive);
            if (order != 0) {
                return order < 0;
            }
        }
        return a.path.size() < b.path.size();
    });
    // Lines end in CRLF; a blank line follows the header and each key's block, and the parser
    // skips these as blank.
    QByteArray out = QByteArray(kHeader) + "\r\n\r\n";
    for (const Key& key : model.keys) {
        // The root name is put back in front of each path, giving a section such as
        // [HKEY_LOCAL_MACHINE\Soft\X].
        out += "[" +
               toAnsi(QLatin1String(kRootName) + QLatin1Char('\\') +
                      key.path.join(QLatin1Char('\\'))) +
               "]\r\n";
        for (const RegNamedValue& v : key.values) {
            out += v.name.isEmpty() ? QByteArray("@") : quotedText(v.name);
            out += "=";
            if (plainText(v.value)) {
                // The trailing NUL is dropped here; the quoted form carries only the text.
                out += quotedText(fromAnsi(v.value.data.chopped(1)));
            } else {
                out += v.value.type == RegType::String ? "hex(1):" : "hex(2):";
                // Bytes go out as lower-case two-digit hex joined by commas, such as hex(2):41,00,
                // which hexBytes reads back.
                out += v.value.data.toHex(',');
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

// Permissions of the rewritten store file: owner read-write, everyone else read-only.
constexpr int kStorePermissions = 0644;

// Loads the store under its lock, applies `change` and writes the result back when the
// change succeeded.
template <typename Change>
RegResult modify(const QString& file, Change change) {
    // An empty name, as system() gives without a system root, is refused before any folder is
    // touched.
    if (file.isEmpty()) {
        return {RegStatus::IoError, QStringLiteral("Kein Systemordner für die Registrierung.")};
    }
    const QString path = resolvePath(file);
    const QString folder = QFileInfo(path).absolutePath();
    // The folder must exist before FolderLock is taken on it.
    QDir().mkpath(folder);
    // Held until modify returns, so the load, the change and the write form one step for other
    // writers that take the same lock.
    const FolderLock lock(folder);
    if (!lock.isLocked()) {
        return {
            RegStatus::IoError,
            QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht gesperrt werden.").arg(file)};
    }
    RegResult result;
    // Loaded under the lock, so no other writer's change is lost between reading and writing back.
    auto model = load(path, &result);
    if (!model) {
        return result;
    }
    // The change edits the model in place; a refused change returns its result and leaves the file
    // unwritten.
    result = change(*model);
    if (!result.ok()) {
        return result;
    }
    // Replaced from its open folder: a link planted in its place is replaced, not followed.
    const SafeFolder opened = SafeFolder::open(folder, true);
    // Both replaceFile and opened.error() give an errno-style code, 0 on success, which strerror
    // turns into the message.
    const int error = opened.isOpen() ? opened.replaceFile(QFileInfo(path).fileName(),
                                                           serialise(*model), kStorePermissions)
                                      : opened.error();
    if (error != 0) {
        return {RegStatus::IoError,
                QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht geschrieben werden: %2")
                    .arg(file, germanSystemError(QString::fromLocal8Bit(std::strerror(error))))};
    }
    return {};
}

RegResult missingKey(const QString& key) {
    return {RegStatus::NotFound,
            QStringLiteral("Der Schlüssel \"%1\" ist nicht vorhanden.").arg(key)};
}

// A line break in a key or value name would split its line of the file and damage the store.
std::optional<RegResult> unwritableName(const QString& name) {
    if (!name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'))) {
        return std::nullopt;
    }
    return RegResult{RegStatus::InvalidName,
                     QStringLiteral("Der Name \"%1\" enthält einen Zeilenumbruch; die "
                                    "Registrierungsdatei kann ihn nicht aufnehmen.")
                         .arg(name)};
}

RegResult missingValue(const QString& name) {
    return {RegStatus::NotFound, QStringLiteral("Der Wert \"%1\" ist nicht vorhanden.").arg(name)};
}

}  // namespace

// Stores the registry as registry.reg in the system root; without a system root the store gets an
// empty file name, which every write refuses.
RegistryStore RegistryStore::system() {
    const QString root = systemRoot();
    return RegistryStore(root.isEmpty() ? QString()
                                        : joinPath(root, QStringLiteral("registry.reg")));
}

// Reads take no lock; a key exists when it is stored or implied, and the root always exists.
RegResult RegistryStore::keyExists(const QString& key) const {
    RegResult result;
    const auto model = load(file_, &result);
    if (!model) {
        return result;
    }
    return exists(*model, keyPath(key)) ? RegResult{} : missingKey(key);
}

// Built on values, so a missing key is reported before a missing value; the first case-insensitive
// match wins.
RegResult RegistryStore::queryValue(const QString& key, const QString& name,
                                    RegValue* value) const {
    std::vector<RegNamedValue> all;
    RegResult result = values(key, &all);
    if (!result.ok()) {
        return result;
    }
    for (const RegNamedValue& v : all) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            *value = v.value;
            return {};
        }
    }
    return missingValue(name);
}

RegResult RegistryStore::values(const QString& key, std::vector<RegNamedValue>* values) const {
    RegResult result;
    auto model = load(file_, &result);
    if (!model) {
        return result;
    }
    const QStringList path = keyPath(key);
    if (!exists(*model, path)) {
        return missingKey(key);
    }
    // An implied key, which exists only because something lies below it, has no values and gives
    // an empty list.
    const Key* found = findKey(*model, path);
    *values = found != nullptr ? found->values : std::vector<RegNamedValue>{};
    return {};
}

// Lists the distinct first levels below the key, taken from every stored descendant in model
// order. A name keeps the spelling seen first, so stored [A, B, C] and [A, b] give just B under A.
RegResult RegistryStore::subkeys(const QString& key, QStringList* names) const {
    RegResult result;
    const auto model = load(file_, &result);
    if (!model) {
        return result;
    }
    const QStringList path = keyPath(key);
    if (!exists(*model, path)) {
        return missingKey(key);
    }
    // Cleared only after the load and the existence check succeed, so a failed call leaves *names
    // unchanged.
    names->clear();
    for (const Key& k : model->keys) {
        if (isBelow(k.path, path)) {
            const QString child = k.path[path.size()];
            const bool known = std::any_of(names->begin(), names->end(), [&](const QString& n) {
                return n.compare(child, Qt::CaseInsensitive) == 0;
            });
            if (!known) {
                names->append(child);
            }
        }
    }
    return {};
}

// Each missing level is stored explicitly, so creating [A, B, C] in an empty store adds [A], [A,
// B] and [A, B, C]; existing levels keep their values. An empty key adds nothing but still
// rewrites the file.
RegResult RegistryStore::createKey(const QString& key) {
    return modify(file_, [&](Model& model) {
        if (const auto refused = unwritableName(key)) {
            return *refused;
        }
        const QStringList path = keyPath(key);
        for (qsizetype depth = 1; depth <= path.size(); ++depth) {
            const QStringList ancestor = path.mid(0, depth);
            if (findKey(model, ancestor) == nullptr) {
                model.keys.push_back({ancestor, {}});
            }
        }
        return RegResult{};
    });
}

// The key must already exist, stored or implied; an implied key is stored now so it can hold the
// value. An existing value of the same name in any case keeps its spelling and gets the new data.
RegResult RegistryStore::setValue(const QString& key, const QString& name, const RegValue& value) {
    return modify(file_, [&](Model& model) {
        if (const auto refused = unwritableName(name)) {
            return *refused;
        }
        const QStringList path = keyPath(key);
        if (!exists(model, path)) {
            return missingKey(key);
        }
        Key* found = findKey(model, path);
        if (found == nullptr) {
            model.keys.push_back({path, {}});
            found = &model.keys.back();
        }
        if (RegNamedValue* existing = findValue(*found, name)) {
            existing->value = value;
        } else {
            found->values.push_back({name, value});
        }
        return RegResult{};
    });
}

// Only a stored key can hold values: for an implied key the value is reported missing, for an
// absent one the key. Every value matching the name without case is removed; removing none is
// NotFound and leaves the file unwritten.
RegResult RegistryStore::deleteValue(const QString& key, const QString& name) {
    return modify(file_, [&](Model& model) {
        Key* found = findKey(model, keyPath(key));
        if (found == nullptr) {
            return exists(model, keyPath(key)) ? missingValue(name) : missingKey(key);
        }
        const auto before = found->values.size();
        std::erase_if(found->values, [&](const RegNamedValue& v) {
            return v.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        return found->values.size() == before ? missingValue(name) : RegResult{};
    });
}

// The root, given by an empty path, cannot be deleted and is reported missing. With
// Subkeys::Refuse, a key with any stored key below it is refused as HasSubkeys; otherwise the key
// and every stored key below it are removed.
RegResult RegistryStore::deleteKey(const QString& key, Subkeys subkeys) {
    return modify(file_, [&](Model& model) {
        const QStringList path = keyPath(key);
        if (path.isEmpty() || !exists(model, path)) {
            return missingKey(key);
        }
        const bool hasSubkeys = std::any_of(model.keys.begin(), model.keys.end(),
                                            [&](const Key& k) { return isBelow(k.path, path); });
        if (hasSubkeys && subkeys == Subkeys::Refuse) {
            return RegResult{RegStatus::HasSubkeys,
                             QStringLiteral("Der Schlüssel \"%1\" hat Unterschlüssel.").arg(key)};
        }
        std::erase_if(model.keys, [&](const Key& k) {
            return samePath(k.path, path) || isBelow(k.path, path);
        });
        // The parent stays even when it was only implied by the deleted key.
        const QStringList parent = path.mid(0, path.size() - 1);
        // Without this, deleting [A, B] when [A] was only implied would make [A] vanish too; a
        // top-level key has no parent to keep.
        if (!parent.isEmpty() && findKey(model, parent) == nullptr) {
            model.keys.push_back({parent, {}});
        }
        return RegResult{};
    });
}

}  // namespace pendra::platform
