#pragma once

// The locale of the process, set right after its application object is made (which takes the system's):
// the C library formats and reads numbers with a point whatever the system locale is (printf, strtod and
// the libraries that use them, such as the workbook writer), so no file the program writes depends on it;
// its other categories keep following the system. Qt's default locale is Polish: numbers, dates and
// standard texts the user sees.
void DzLocaleSet();
