#pragma once

#include "JetContentDigest.h"

#include <optional>

#include <sys/stat.h>

// The digests of registers' content this login learned or left, each with the witness that the content is
// still the one digested: the file's device, inode, size, modification and status change time as they were
// after the program's last write or read of it (no tool of a user sets the status change time back). A small
// store of this login's on this machine (a file per register in his cache folder, by device and inode): a
// shortcut, never a proof that travels (a copy has another inode and times, and learns its digest again).
namespace jet::detail {

// The digest kept for the file as st gives it, where every part of the witness holds.
std::optional<ContentDigest> storedDigest(const struct stat& st);
// Keeps digest as the content of the file as st gives it (st taken after the file's last change).
void storeDigest(const struct stat& st, const ContentDigest& digest);

} // namespace jet::detail
