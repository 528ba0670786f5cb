/*
 * Builds the application-modal wait window for a running program: a wrapped text and one button
 * that passes the stop question to the ProgramRunner it refers to. The window's close request is
 * turned into the same question and never closes the window itself.
 */
#include "ProgramWaitWindow.h"

#include "AppInfo.h"
#include "DialogLook.h"
#include "ProgramRunner.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ProgramWaitWindow::ProgramWaitWindow(const QString& text, ProgramRunner& runner, QWidget* owner)
    : QDialog(owner),
      m_runner(runner)
{
    setObjectName(QStringLiteral("ProgramWaitWindow"));
    setWindowTitle(AppTitle());
    setWindowModality(Qt::ApplicationModal);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    m_przerwij = new QPushButton(QStringLiteral("&Przerwij"), this);
    m_przerwij->setObjectName(QStringLiteral("cmdPrzerwij"));
    // Not auto-default, so Enter does not press the stop button.
    m_przerwij->setAutoDefault(false);
    connect(m_przerwij, &QPushButton::clicked, this, [this] { m_runner.AskStop(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_przerwij);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(buttons);
    DialogLookSet(this);
}

void ProgramWaitWindow::closeEvent(QCloseEvent* event)
{
    // The close is always refused; while the program runs, it becomes the stop question instead.
    event->ignore();
    if (m_runner.IsRunning())
        m_runner.AskStop();
}

void ProgramWaitWindow::reject()
{
    // Esc leaves the program running.
}
