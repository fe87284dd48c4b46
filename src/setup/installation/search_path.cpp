/*
 * Reads the system Path value, applies an edit and writes the result back as PATH with the type
 * read, only when the edit changed it. An unreadable value is left untouched and gives false.
 */
#include "setup/installation/search_path.h"

#include "setup/machine_settings/RegistryKey.h"

#include <functional>

namespace pendra::setup {

namespace {

bool rewriteSearchPath(const std::function<QString(const QString&)>& edit) {
    RegistryKey key;
    key.SetKey(RegistryKey::Root::LocalMachine,
               QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment"));
    platform::RegType type = platform::RegType::String;
    // ReadString fills in the value's type, so an expandable string is written back as one.
    const QString current = key.ReadString(QString(), QStringLiteral("Path"), &type);
    if (key.TakeError()) {
        return false;
    }
    const QString changed = edit(current);
    if (changed != current) {
        // The write's outcome is not checked: true only means the value could be read.
        key.WriteString(QString(), QStringLiteral("PATH"), changed, type);
    }
    return true;
}

}  // namespace

bool appendToSearchPath(const QString& dir) {
    return rewriteSearchPath([&](const QString& current) {
        QString path = current;
        while (path.endsWith(QLatin1Char(';'))) {
            path.chop(1);
        }
        return path + QLatin1Char(';') + dir + QLatin1Char(';');
    });
}

bool removeFromSearchPath(const QString& dir) {
    return rewriteSearchPath([&](const QString& current) {
        qsizetype at = 0;
        for (const QString& entry : current.split(QLatin1Char(';'))) {
            // Example: in "A;B;C" with dir "B", at is 2 when B is reached, and remove(2, 2) leaves
            // "A;C". Since at is 0 for the first entry, a match there is never removed.
            if (at > 0 && !dir.isEmpty() && entry == dir) {
                return QString(current).remove(at, dir.size() + 1);
            }
            at += entry.size() + 1;
        }
        return current;
    });
}

}  // namespace pendra::setup
