#pragma once

namespace jet {

// An option of Database::OpenRecordset beside RecordsetOptionEnum: a snapshot for a view that reads rows
// only as it shows them. A write on the connection stops its reading where it stands instead of reading
// every row first; asked for more, it runs again past the rows it read, which then come from the file as
// it is at that time.
constexpr int dbPauseOnWrite = 0x10000;

} // namespace jet
