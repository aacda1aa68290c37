#pragma once

#include "Command.h"

#include <QString>

namespace Quellon {

// The files the documents menu opens, kept in "Files" beside the program.
namespace DocumentFiles {

inline const QString Folder = QStringLiteral("Files");

// The file of an entry, relative to the program's folder; empty for a
// command that opens none.
QString relativePath(Command command);
// The same under programFolder.
QString path(const QString &programFolder, Command command);

} // namespace DocumentFiles
} // namespace Quellon
