#include "platform/odbc_installer.h"

#include <QFile>

#include <dlfcn.h>
#include <link.h>

namespace pendra::platform {

namespace {

constexpr const char* kSystemInstaller = "libodbcinst.so.2";

// The library keeps the configuration it parsed for the life of the process; it stays loaded
// with it, so that memory stays the library's and is not left to an unloaded one.
std::shared_ptr<void> load(const char* name) {
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return library == nullptr ? nullptr : std::shared_ptr<void>(library, ::dlclose);
}

}  // namespace

OdbcInstaller::OdbcInstaller(const char* library)
    : name_(library != nullptr ? library : kSystemInstaller), library_(load(name_.constData())) {}

QString OdbcInstaller::path() const {
    link_map* map = nullptr;
    if (library_ && ::dlinfo(library_.get(), RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
        map->l_name != nullptr && *map->l_name != '\0') {
        return QFile::decodeName(map->l_name);
    }
    return QFile::decodeName(name_);
}

void* OdbcInstaller::function(const char* name) const {
    return library_ ? ::dlsym(library_.get(), name) : nullptr;
}

QStringList systemConfigurationFiles() {
    const QString folder = qEnvironmentVariableIsEmpty("ODBCSYSINI")
                               ? QStringLiteral("/etc")
                               : qEnvironmentVariable("ODBCSYSINI");
    const QString drivers = qEnvironmentVariableIsEmpty("ODBCINSTINI")
                                ? QStringLiteral("odbcinst.ini")
                                : qEnvironmentVariable("ODBCINSTINI");
    QStringList files = {
        folder + QStringLiteral("/odbc.ini"),
        drivers.startsWith(QLatin1Char('/')) ? drivers : folder + QLatin1Char('/') + drivers};
    // The data sources of the user the environment came from.
    if (!qEnvironmentVariableIsEmpty("ODBCINI")) {
        files.append(qEnvironmentVariable("ODBCINI"));
    }
    return files;
}

const char* sqliteDriverName() {
    return "SQLite3";  // as Debian's package of the driver registers it
}

const char* sqliteDriverLibrary() {
    return nullptr;
}

}  // namespace pendra::platform
