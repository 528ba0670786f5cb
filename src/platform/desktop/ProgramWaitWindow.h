#pragma once

#include <QDialog>

class ProgramRunner;
class QLabel;
class QPushButton;

// The small window shown while a program is waited for: the wait text and the "Przerwij" button, which
// asks the run's stop question. Its close box asks the same question; Esc does nothing.
class ProgramWaitWindow : public QDialog
{
    Q_OBJECT
public:
    ProgramWaitWindow(const QString& text, ProgramRunner& runner, QWidget* owner);

    QPushButton* cmdPrzerwij() const { return m_przerwij; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    ProgramRunner& m_runner;
    QPushButton* m_przerwij = nullptr;
};
