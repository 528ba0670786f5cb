#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace report {

// Runs write with a temporary path in path's folder and renames that file over path when write returns;
// when write throws, the temporary file is removed and the error passes on. Throws DzError
// (ErrExportFile) when the temporary file cannot be made or renamed.
void ExportAtomically(const QString& path, const std::function<void(const QString& temporaryPath)>& write);

// Writes bytes to path the same way.
void ExportBytes(const QString& path, const QByteArray& bytes);

} // namespace report
