#pragma once

#include "IReportServices.h"

#include <QList>
#include <QVariantList>

// The report services for tests: records every ReportPrint.
class FakeReportServices : public IReportServices
{
public:
    struct PrintCall
    {
        QWidget* owner = nullptr;
        QString MasSzabDok;
        QString MasSzabRap;
        QString caption;
        QVariantList ParRap;
        bool flag = false;
    };

    FakeReportServices() { ReportServicesSet(this); }
    ~FakeReportServices() override { ReportServicesSet(nullptr); }
    // Copies are barred because a copy's destructor would clear the installed services while the
    // original still lives.
    FakeReportServices(const FakeReportServices&) = delete;
    FakeReportServices& operator=(const FakeReportServices&) = delete;

    QList<PrintCall> prints;

    void ReportPrint(QWidget* owner, const QString& MasSzabDok, const QString& MasSzabRap,
                     const QString& caption, const QVariantList& ParRap, bool flag) override
    {
        prints.append({owner, MasSzabDok, MasSzabRap, caption, ParRap, flag});
    }
};
