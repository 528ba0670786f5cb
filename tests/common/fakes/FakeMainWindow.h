#pragma once

#include "IMainWindow.h"

#include <QMainWindow>
#include <QTimer>

class QMdiArea;

// A main window for tests: a window area for list windows, seven status panels, a progress bar and the
// sums command kept as plain values. It is loaded as "mdiMenu" and installed as the main window while it
// lives.
class FakeMainWindow : public QMainWindow, public IMainWindow
{
    Q_OBJECT
public:
    FakeMainWindow();
    ~FakeMainWindow() override;

    QWidget* MainForm() override { return this; }
    void StatusPanelSetText(int panel, const QString& text) override;
    QString StatusPanelText(int panel) const override;
    void StatusPanelSetEnabled(int panel, bool on) override;
    bool StatusPanelEnabled(int panel) const override;
    void ProgressSetRange(int minimum, int maximum) override;
    void ProgressSetValue(int value) override;
    int ProgressValue() const override { return m_progress; }
    int ProgressMinimum() const override { return m_progressMin; }
    int ProgressMaximum() const override { return m_progressMax; }
    QMdiSubWindow* MdiAdd(QWidget* form) override;
    QWidget* MdiActiveForm() const override;
    QTimer* mdiTimer() override { return &m_timer; }
    void SumujMenuSetChecked(bool checked) override { m_sumujChecked = checked; }
    bool SumujMenuChecked() const override { return m_sumujChecked; }
    void SumujButtonSet(bool enabled, bool pressed) override;

    QMdiArea* mdiArea() const { return m_area; }
    bool sumujButtonEnabled() const { return m_sumujButtonEnabled; }
    bool sumujButtonPressed() const { return m_sumujButtonPressed; }
    // How often each panel's text was written.
    int statusWrites(int panel) const;

private:
    QMdiArea* m_area;
    QString m_text[8];
    bool m_enabled[8];
    int m_writes[8] = {};
    int m_progress = 0;
    int m_progressMin = 0;
    int m_progressMax = 100;
    QTimer m_timer;
    bool m_sumujChecked = false;
    bool m_sumujButtonEnabled = true;
    bool m_sumujButtonPressed = false;
};
