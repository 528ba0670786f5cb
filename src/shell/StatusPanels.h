#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

// The main window's status bar: a row of sunken panels, numbered from 1, each with a text, an enabled
// state (a disabled panel shows its text greyed) and a width in twips. The panels are painted here, so
// that a wide panel never forces a minimum width on the window. In a bar narrower than the panels' widths
// the yielding panel is shown narrower first, so that the others stay whole; whatever still does not fit
// is cut at the bar's right edge. A text wider than its panel is shown elided.
class StatusPanels : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusPanels(QWidget* parent = nullptr);

    // Appends a panel; width in twips.
    void addPanel(const QString& text, int widthTwips, bool enabled = true);

    int count() const { return static_cast<int>(m_panels.size()); }

    QString text(int panel) const;
    void setText(int panel, const QString& text);
    // The text as the panel shows it: elided where the panel is too narrow for it.
    QString shownText(int panel) const;

    bool isPanelEnabled(int panel) const;
    void setPanelEnabled(int panel, bool enabled);

    // The width the panel is given, in twips; it may be shown narrower (panelRect).
    int panelWidth(int panel) const;
    void setPanelWidth(int panel, int twips);

    // The panel that gives way first in a narrow bar; 0 for none.
    void setYieldingPanel(int panel);

    // Gives the panel the width of its text (with the panel's margins).
    void autoSizePanel(int panel);
    // Widens the panel when its text would not fit; never narrows it.
    void widenToText(int panel);

    // Place of a panel as shown, in the bar's coordinates, within the bar; empty for an unknown panel and
    // for one that is not shown.
    QRect panelRect(int panel) const;
    // The panel under a point of the bar; 0 when none.
    int panelAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void panelDoubleClicked(int panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Panel
    {
        QString text;
        int widthTwips = 0;
        bool enabled = true;
    };
    bool valid(int panel) const { return panel >= 1 && panel <= count(); }
    // The panels' places as shown.
    std::vector<QRect> layoutPanels() const;
    QString elided(int panel, const QRect& rect) const;

    std::vector<Panel> m_panels;
    int m_yielding = 0;
};
