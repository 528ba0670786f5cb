#pragma once

// The engine's error numbers, as the program compares and raises them.
namespace jet {

constexpr long ErrInvalidArgument = 3001;
constexpr long ErrTableExists = 3010;
constexpr long ErrUpdateWithoutEdit = 3020;
constexpr long ErrNoCurrentRecord = 3021;
constexpr long ErrDuplicateKey = 3022;
constexpr long ErrFileNotFound = 3024;
constexpr long ErrDiskFull = 3026;
constexpr long ErrReadOnly = 3027;
constexpr long ErrWrongPassword = 3031;
constexpr long ErrNoTransaction = 3034;
constexpr long ErrResources = 3035;
constexpr long ErrDiskOrNetwork = 3043;
constexpr long ErrInvalidPath = 3044;
constexpr long ErrFileInUse = 3045;
constexpr long ErrCannotOpenDatabase = 3049;
constexpr long ErrFileLocked = 3051;
constexpr long ErrCancelled = 3059;
constexpr long ErrTooFewParameters = 3061;
constexpr long ErrCannotExecuteSelect = 3065;
constexpr long ErrUnknownName = 3070;
constexpr long ErrQuerySyntax = 3075;
constexpr long ErrExpressionSyntax = 3077;
constexpr long ErrTableNotFound = 3078;
constexpr long ErrAmbiguousField = 3079;
constexpr long ErrUndefinedFunction = 3085;
constexpr long ErrNotAggregate = 3122;
constexpr long ErrCharactersAfterEnd = 3142;
constexpr long ErrInvalidBookmark = 3159;
constexpr long ErrFieldTooSmall = 3163;
constexpr long ErrCannotUpdateField = 3164;
constexpr long ErrRecordDeleted = 3167;
constexpr long ErrFieldDefinedTwice = 3191;
constexpr long ErrRelatedRecordRequired = 3201;
constexpr long ErrDatabaseExists = 3204;
constexpr long ErrInvalidOperation = 3219;
constexpr long ErrNotSupported = 3251;
constexpr long ErrRecordLocked = 3260;
constexpr long ErrTableLocked = 3261;
constexpr long ErrItemNotFound = 3265;
constexpr long ErrFieldInIndex = 3280;
constexpr long ErrConstraintSyntax = 3289;
constexpr long ErrCreateTableSyntax = 3290;
constexpr long ErrCreateIndexSyntax = 3291;
constexpr long ErrFieldSyntax = 3292;
constexpr long ErrAlterTableSyntax = 3293;
constexpr long ErrDropSyntax = 3295;
constexpr long ErrRequiredNull = 3314;
constexpr long ErrZeroLength = 3315;
constexpr long ErrTableRule = 3316;
constexpr long ErrFieldRule = 3317;
constexpr long ErrUnrecognizedFormat = 3343;
constexpr long ErrNumericOverflow = 3349;
constexpr long ErrIndexExists = 3375;
constexpr long ErrObjectInvalid = 3420;
constexpr long ErrTypeConversion = 3421;
constexpr long ErrTypeMismatch = 3464;
constexpr long ErrPasswordNeedsExclusive = 3621;
// Not an engine number: the stored password record is not one this layer writes.
constexpr long ErrPasswordRecordDamaged = 3990;
// Not an engine number: a file cannot be made in the folder (no right to write, a read-only disk).
constexpr long ErrFolderNotWritable = 3991;
// Not an engine number: the path names a folder, a FIFO, a device or a socket, not a file.
constexpr long ErrNotARegularFile = 3992;
// Not an engine number: the file belongs to another user, and the operation would replace it with one of
// this user's.
constexpr long ErrNotOwner = 3993;
// Not an engine number: a -wal or -journal beside the file is not its own and cannot be moved aside (the
// folder cannot be written); the file is read only as it stands, without it.
constexpr long ErrForeignLogKept = 3994;
// Not an engine number: the file's own unfinished transaction (a hot journal) cannot be rolled back, for
// the file cannot be written.
constexpr long ErrOwnJournalReadOnly = 3995;
// Not an engine number: the operation would change a file the user may only read.
constexpr long ErrFileReadOnly = 3996;
// Not an engine number: the file or folder lies on a disk mounted read-only; nothing can be written there.
constexpr long ErrDiskReadOnly = 3997;

} // namespace jet
