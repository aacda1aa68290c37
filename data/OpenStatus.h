#pragma once

#include <QString>

namespace Quellon {

// Why a database could not be opened. ReadOnly covers the file, its folder
// and the engine's work files beside it; a file in a place the program may
// not write is never taken for a damaged one.
enum class OpenResult {
    Ok,
    Missing,
    NotADatabase,
    NotOurs,
    TooNew,
    ReadOnly,
    CannotCreate,
    Failed,
    FolderMissing,
    InUseElsewhere, // a file in a network folder that another computer has open
    // A database server:
    HostUnreachable,  // no server answers at the address
    PasswordRequired, // the server wants a password and none was given or remembered
    WrongPassword,    // the user or password was refused
    Empty,            // the database exists and holds no tables yet
};

struct OpenStatus
{
    OpenResult result = OpenResult::Failed;
    // Chinese, for the user, naming the file or folder; empty on success.
    // The engine's own words go to the log.
    QString message;
    bool ok() const { return result == OpenResult::Ok; }

    static OpenStatus refused(OpenResult result, const QString &message) { return {result, message}; }
    static OpenStatus success() { return {OpenResult::Ok, {}}; }
};

} // namespace Quellon
