/*
 * Implements the test main window: status panel text, enabled flags and write counts live in
 * arrays indexed 1 to 7, with index 0 unused. Calls outside that range are ignored, or read back
 * as empty, false or zero. The constructor installs the window as the main window and loads it
 * into the window registry, and the destructor undoes both. Added forms go into the window area,
 * and the active form falls back to the topmost sub-window.
 */
#include "FakeMainWindow.h"

#include "WindowRegistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>

FakeMainWindow::FakeMainWindow() : m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("mdiMenu"));
    setCentralWidget(m_area);
    // Every panel starts enabled, while the text and write arrays start empty and zero.
    for (bool& e : m_enabled)
        e = true;
    MainWindowSet(this);
    WindowRegistry::Load(this);
}

FakeMainWindow::~FakeMainWindow()
{
    // The main window is cleared only if it still points here, so a window installed later is left
    // in place.
    if (MainWindow() == this)
        MainWindowSet(nullptr);
    WindowRegistry::Forget(this);
}

void FakeMainWindow::StatusPanelSetText(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 7) {
        m_text[panel] = text;
        ++m_writes[panel];
    }
}

QString FakeMainWindow::StatusPanelText(int panel) const
{
    return panel >= 1 && panel <= 7 ? m_text[panel] : QString();
}

void FakeMainWindow::StatusPanelSetEnabled(int panel, bool on)
{
    if (panel >= 1 && panel <= 7)
        m_enabled[panel] = on;
}

bool FakeMainWindow::StatusPanelEnabled(int panel) const
{
    return panel >= 1 && panel <= 7 && m_enabled[panel];
}

int FakeMainWindow::statusWrites(int panel) const
{
    return panel >= 1 && panel <= 7 ? m_writes[panel] : 0;
}

void FakeMainWindow::ProgressSetRange(int minimum, int maximum)
{
    m_progressMin = minimum;
    m_progressMax = maximum;
}

void FakeMainWindow::ProgressSetValue(int value)
{
    // A value outside the current range is dropped: with the default 0 to 100,
    // ProgressSetValue(150) keeps the old value.
    if (value >= m_progressMin && value <= m_progressMax)
        m_progress = value;
}

QMdiSubWindow* FakeMainWindow::MdiAdd(QWidget* form)
{
    return m_area->addSubWindow(form);
}

QWidget* FakeMainWindow::MdiActiveForm() const
{
    QMdiSubWindow* sub = m_area->activeSubWindow();
    if (!sub) {
        // With no active sub-window, the last entry in stacking order is the topmost one.
        const auto list = m_area->subWindowList(QMdiArea::StackingOrder);
        sub = list.isEmpty() ? nullptr : list.last();
    }
    return sub ? sub->widget() : nullptr;
}

void FakeMainWindow::SumujButtonSet(bool enabled, bool pressed)
{
    m_sumujButtonEnabled = enabled;
    m_sumujButtonPressed = pressed;
}
