#pragma once

#include "transfer/CommandRun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pendra::transfer::CreateQuery {

// What an export shows when the temporary folder or the application path is missing from the
// Windows folder's Pendra.ini; the wording differs from export to export.
struct MissingSettingTexts {
    QStringList temporaryFolder;
    QStringList application;
};

// The usual wording of the missing temporary folder.
QStringList missingTemporaryFolder();

// What every export does before it writes: checks the DATEV folder, asks for a diskette when
// the output goes to drive A:, checks the temporary folder and the application path, then
// hands over the files whose names begin with `leftoverPrefix` and that an earlier run marked
// but did not hand over. Returns the temporary folder, or nothing when the export has to stop.
std::optional<QString> startExport(CommandRun& run, const MissingSettingTexts& texts,
                                   const QString& leftoverPrefix);

}  // namespace pendra::transfer::CreateQuery
