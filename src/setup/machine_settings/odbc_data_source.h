#pragma once

#include "ui/message_sink.h"

#include <QByteArray>
#include <QString>

namespace pendra::setup {

// The attribute list of the data source "Pendra_DB" for the database below the installation
// directory: "DSN=", "Description=", "UID=" and "DBQ=" entries, each ended by a NUL, and a
// second NUL behind the last. The database lies below the directory, one separator between.
QByteArray dataSourceAttributes(const QString& installDir);

// Whether a system data source "Pendra_DB" is registered.
bool dataSourceRegistered(const char* installerLibrary = nullptr);

// Whether the driver manager knows the driver that the installation brings along; false where
// the system's packages bring the driver.
bool ownDriverRegistered(const char* installerLibrary = nullptr);

// Registers the system data source "Pendra_DB" of the accounting database below the
// installation directory, after the driver the installation brought along; a driver the driver
// manager does not know is named. When the installer library cannot be loaded or lacks the
// function, the user is told and no data source is created.
// `installerLibrary` names another installer library than the system's.
void createDataSource(const QString& installDir, ui::MessageSink& messages,
                      const char* installerLibrary = nullptr);

}  // namespace pendra::setup
