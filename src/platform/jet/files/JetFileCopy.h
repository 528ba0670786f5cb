#pragma once

#include <QString>

namespace jet::detail {

// Writes the bytes of source into the existing file destination, leaving holes where source has holes
// or blocks of zeros (a sparse file's copy takes no more disk than the file).
void copyFileData(const QString& source, const QString& destination);

} // namespace jet::detail
