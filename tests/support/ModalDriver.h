#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Answers the modal windows that a call under test opens, so that no test blocks on one. Each expected
// step names a window (its object name, or its class through expect<W>) and runs, from the event loop, on
// that window once it is the active modal window; the step closes the window or leaves it for the next
// step. A modal window that no step expects, and that `other` does not take, is recorded in unexpected and
// closed (rejected, closed or hidden, whichever makes it go).
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget*)>;

    ModalDriver();

    // The next modal window must bear this object name.
    void expect(const QString& name, Step step);

    // The next modal window must be of class W.
    template <class W, class F> void expect(F step)
    {
        add([](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
            [step](QWidget* w) { step(qobject_cast<W*>(w)); });
    }

    // Every expected step has run.
    bool done() const { return m_steps.empty(); }

    // Takes a modal window that no step expects; returns false to leave it unexpected.
    std::function<bool(QWidget*)> other;

    QStringList seen;       // every modal window met, by object name (class name when it has none)
    QStringList unexpected; // the ones no step expected

private:
    struct Expected
    {
        std::function<bool(QWidget*)> matches;
        Step step;
    };

    void add(std::function<bool(QWidget*)> matches, Step step);
    void poll();
    void later(QPointer<QWidget> window, Step step);
    static void dismiss(QWidget* window);

    QTimer m_timer;
    QPointer<QWidget> m_last;
    std::deque<Expected> m_steps;
};
