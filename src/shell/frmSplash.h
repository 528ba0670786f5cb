#pragma once

#include <QWidget>

class QLabel;

// The splash window shown while the program starts: the maker's, the suite's and the product's pictures,
// a short legal notice and the version. A click anywhere closes it; keys do nothing. It steps aside
// (hides) as soon as any other window of the program shows, so that it never covers a message or a login.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* lblWersja() const { return m_lblWersja; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();

    QLabel* m_lblWersja = nullptr;
    bool m_loaded = false;
};
