/*
 * Polls every 10 ms for the active modal window and records each newly met one in seen. When the
 * front expected step accepts the window, that step is taken off and run through a queued call.
 * Otherwise a fallback runs the same way: it offers the window to `other`, and failing that
 * records it in unexpected and dismisses it.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>

ModalDriver::ModalDriver()
{
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    // A modal window runs a nested event loop, and that loop still fires this timer, so polling
    // reaches windows that block the caller.
    m_timer.start(10);
}

void ModalDriver::expect(const QString& name, Step step)
{
    add([name](QWidget* w) { return w->objectName() == name; }, std::move(step));
}

void ModalDriver::add(std::function<bool(QWidget*)> matches, Step step)
{
    m_steps.push_back({std::move(matches), std::move(step)});
}

void ModalDriver::poll()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window || window == m_last)
        return;
    m_last = window;
    const QString name = window->objectName().isEmpty()
                             ? QString::fromLatin1(window->metaObject()->className())
                             : window->objectName();
    seen << name;
    // Only the front step is tried, so steps match in the order they were added; a window the
    // front step refuses goes to the fallback and leaves that step waiting.
    if (!m_steps.empty() && m_steps.front().matches(window)) {
        Step step = std::move(m_steps.front().step);
        m_steps.pop_front();
        later(window, std::move(step));
        return;
    }
    later(window, [this, name](QWidget* w) {
        if (other && other(w))
            return;
        unexpected << name;
        dismiss(w);
    });
}

// Runs a step from the event loop, after the poll; a window still up afterwards counts as met anew.
void ModalDriver::later(QPointer<QWidget> window, Step step)
{
    QMetaObject::invokeMethod(
        this,
        [this, window, step] {
            if (window)
                step(window);
            // Clearing m_last after the step lets the next poll treat any modal window then up as
            // new, even the same one.
            m_last = nullptr;
        },
        Qt::QueuedConnection);
}

void ModalDriver::dismiss(QWidget* window)
{
    // A dialog is rejected so that its exec() returns; other widgets are closed, or hidden if they
    // refuse to close.
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
        return;
    }
    if (!window->close())
        window->hide();
}
