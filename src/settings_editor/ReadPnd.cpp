#include "settings_editor/ReadPnd.h"

#include "common/Registry.h"
#include "common/failure.h"
#include "platform/paths.h"
#include "settings_editor/profiles.h"

#include <array>
#include <utility>

namespace pendra::settings_editor::ReadPnd {

namespace {

using profiles::ReadProfileValue;
using settings_editor::Context;

const QString kWordAppPath =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe");

struct Spelling {
    const char* section;
    const char* key;
};

// A component switch, or the component whose switch decides whether the form loads a key.
enum class Component { None, Datev, Online };

// What InitSettings puts into a key and its field.
enum class Default {
    Keep,      // nothing: the key and the field stay as they are
    Folder,    // the working folder
    Below,     // a folder below it, named by `text`
    Fixed,     // `text` into the field (none for a switch), `fileText` into the file
    WordPath,  // the word processor's folder as the registry names it
};

// One key of Pendra.ini and the field that shows it (none: a component switch). The three
// operations spell some sections and keys differently, and users' files hold each spelling,
// so each is kept letter for letter.
struct Setting {
    QString PendraIniFields::*field;
    Spelling read;
    Spelling init;    // InitSettings' spelling where it differs from `read`
    Spelling accept;  // acceptSettings' spelling where it differs from `read`
    Default initial;
    const char* text = nullptr;
    const char* fileText = nullptr;
    Component component = Component::None;
};

using F = PendraIniFields;
using D = Default;
using C = Component;

// In the order ReadSettings reads and InitSettings writes them, a switch before its fields.
constexpr std::array<Setting, 16> kSettings = {{
    {&F::Label, {"LABEL", "Firma"}, {}, {}, D::Keep},
    {&F::AnwPfad, {"Pendra_Path", "Pendra"}, {}, {}, D::Folder},
    // The field and the file differ on purpose until the user accepts the form.
    {&F::AnwName, {"Pendra_Path", "Anwendung"}, {}, {}, D::Fixed, "Pendra_mde", "Pendra_mdb"},
    {&F::dbPath, {"Pendra_Path", "db"}, {}, {"Pendra_Path", "Db"}, D::Below, "Tabellen"},
    {&F::DbName, {"Pendra_Path", "DbName"}, {}, {}, D::Fixed, "Pendra_db", "Pendra_db"},
    {nullptr, {"Datev", "Datev"}, {}, {"Datev", "datev"}, D::Fixed, nullptr, "Nein", C::Datev},
    {&F::DatevPath, {"Datev", "datev_Path"}, {}, {}, D::Below, "Datev", nullptr, C::Datev},
    // The currency field stays empty while the file holds "0".
    {&F::WKen, {"Datev", "Wken"}, {}, {}, D::Fixed, "", "0", C::Datev},
    {nullptr, {"Online", "Online"}, {}, {"online", "online"}, D::Fixed, nullptr, "Nein", C::Online},
    {&F::HomePrg, {"Online", "Prog"}, {}, {}, D::Fixed, "", "", C::Online},
    {&F::TmpPath, {"tmp_Path", "tmp"}, {}, {}, D::Below, "tmp"},
    {&F::OfficePath, {"office", "word"}, {"Office", "word"}, {}, D::WordPath},
    {&F::Vorlagen, {"Vorlagen", "Path"}, {}, {}, D::Below, "Vorlagen"},
    {&F::FaxPath, {"Vorlagen", "fax"}, {}, {}, D::Below, "Vorlagen"},
    {&F::BriefPath, {"Vorlagen", "brief"}, {}, {}, D::Below, "Vorlagen"},
    {&F::EDIPath, {"EDI", "RePath"}, {}, {}, D::Below, "EDI"},
}};

// acceptSettings writes in an order of its own, which files it created hold: the DATEV switch
// after the DATEV folder, the online-banking keys after the templates.
constexpr std::array<int, 16> kAcceptOrder = {0, 1, 2, 3, 4, 6, 5, 7, 10, 11, 12, 13, 14, 9, 8, 15};

// The edit flow takes a component switch as on only when it reads exactly so.
bool switchedOn(const QString& value) {
    return value == QLatin1String("Ja") || value == QLatin1String("ja");
}

// The spelling of an operation: its own where it has one, else the one ReadSettings reads.
Spelling spelling(Spelling own, Spelling read) {
    return own.section != nullptr ? own : read;
}

void put(const QString& file, Spelling where, const QString& value) {
    profiles::writeProfileValueOrThrow(file, QString::fromLatin1(where.section),
                                       QString::fromLatin1(where.key), value);
}

// The default of a setting for its field and for the file.
std::pair<QString, QString> initialValues(const Setting& setting, const QString& folder) {
    switch (setting.initial) {
        case Default::Folder:
            return {folder, folder};
        case Default::Below: {
            const QString path = platform::joinPath(folder, QString::fromLatin1(setting.text));
            return {path, path};
        }
        case Default::WordPath: {
            const QString path =
                common::Registry::ReadRegValue(kWordAppPath, QStringLiteral("Path"));
            return {path, path};
        }
        case Default::Fixed:
        case Default::Keep:
            break;
    }
    return {QString::fromLatin1(setting.text), QString::fromLatin1(setting.fileText)};
}

}  // namespace

void InitSettings(const Context& context, PendraIniFields& fields) {
    const QString folder = context.workingFolder();
    if (folder.isEmpty()) {
        context.messages.show(QStringLiteral("Fehler beim Ermitteln des des Current-Direktorries"));
        return;
    }
    const QString file = settings_editor::settingsFile(folder);
    try {
        for (const Setting& setting : kSettings) {
            if (setting.initial == Default::Keep) {
                continue;
            }
            const auto [fieldValue, fileValue] = initialValues(setting, folder);
            if (setting.field != nullptr) {
                fields.*setting.field = fieldValue;
            }
            put(file, spelling(setting.init, setting.read), fileValue);
        }
    } catch (const Failure& failure) {
        context.messages.show(failure.message());
    }
}

void ReadSettings(const Context& context, PendraIniFields& fields) {
    const QString folder = context.workingFolder();
    if (folder.isEmpty()) {
        context.messages.show(QStringLiteral("Fehler beim Ermitteln des win-Direktories"));
        return;
    }
    const QString file = settings_editor::settingsFile(folder);
    std::array<bool, 3> loaded = {true, false, false};  // by Component
    for (const Setting& setting : kSettings) {
        const auto component = static_cast<std::size_t>(setting.component);
        if (setting.field != nullptr && !loaded[component]) {
            continue;
        }
        const QString value =
            ReadProfileValue(context.messages, file, QString::fromLatin1(setting.read.section),
                             QString::fromLatin1(setting.read.key));
        if (setting.field == nullptr) {
            loaded[component] = switchedOn(value);
        } else {
            fields.*setting.field = value;
        }
    }
}

bool acceptSettings(const Context& context, const PendraIniFields& fields) {
    const QString folder = context.workingFolder();
    if (folder.isEmpty()) {
        context.messages.show(QStringLiteral("Fehler beim Ermitteln des Current-Directories"));
        return true;
    }
    const QString file = settings_editor::settingsFile(folder);
    const QString on = QStringLiteral("Ja");
    try {
        for (const int index : kAcceptOrder) {
            const Setting& setting = kSettings[static_cast<std::size_t>(index)];
            put(file, spelling(setting.accept, setting.read),
                setting.field != nullptr ? fields.*setting.field : on);
        }
    } catch (const Failure& failure) {
        context.messages.show(failure.message());
        return false;
    }
    context.messages.show(QStringLiteral("Daten wurden in die Datei Pendra.ini übernommen"));
    return true;
}

}  // namespace pendra::settings_editor::ReadPnd
