#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The temporaries of the engine's file steps: a new file is written beside its target under such a name,
// synced and then moved in (installNew).
namespace jet::detail {

// The mark in the names of tempFileBeside's files, that the sweep of leftovers looks for.
extern const QString kTempMark;

// A new empty file in the target's folder, named ".<target>.~dz~XXXXXX.<kind>" (the names the sweep of
// leftovers knows), private to this user while it is written (installNew gives it its permissions).
QString tempFileBeside(const QString& target, const char* kind = "tmp");

// Gives a file of this login's the owner, group and permissions of from when that exists (its owner and
// group where this process may give them: shareOwnership), else the usual permissions for a new file.
void giveRights(const QString& file, const QString& from);

// Gives a file this login made (open on fd, else named by file) the owner and group of database, where this
// process may: the owner only where it may give files to others (an administrator's power over owners,
// as SQLite gives its logs made by root), the group where he is a member of it (or may give files away).
// In a folder without the setgid bit a new file takes his own group, and the next login of the register's
// group could not write it. Where neither can be given the file stays his, in his group.
void shareOwnership(const QByteArray& database, const QByteArray& file, int fd = -1);

// This login may give a file the group: his own, or one he is a member of.
bool memberOf(gid_t group);

} // namespace jet::detail
