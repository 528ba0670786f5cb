#pragma once

#include <QString>
#include <functional>

// The running copy of the program for this user: a lock file and a local socket named after it in the
// user's runtime folder (DesktopSystem's single-instance services).

// Takes the lock and listens on the socket; true when this process holds the lock (now or before).
bool InstanceLockTake(const QString& name, const std::function<void()>& raiseRequested);

// Connects to the running copy's socket; with raise, asks it to come to the front. False when it does
// not answer.
bool InstanceContact(const QString& name, bool raise);
