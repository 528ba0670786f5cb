#pragma once

class QPrinter;

// The program's printer: the one printer object that the printer set-up and every print use. It starts on
// the system's default printer.
QPrinter& ReportPrinter();
