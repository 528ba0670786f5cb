/*
 * Keeps one printer object, created at first call and shared afterwards.
 */
#include "ReportPrinter.h"

#include <QPrinter>

QPrinter& ReportPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}
