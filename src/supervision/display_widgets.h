#pragma once

// Building blocks of the supervision forms: the round state dot with its
// hint, the cream module panel with its title, and the report of the
// commands that never reached the central.

#include <QColor>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

// A 9 x 9 round dot; white until coloured.
class StateDot : public QWidget {
    Q_OBJECT
public:
    explicit StateDot(QWidget *parent = nullptr);
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_colour = Qt::white;
};

// A rounded cream panel with its title at the top.
class ModulePanel : public QFrame {
    Q_OBJECT
public:
    ModulePanel(const QString &name, const QString &title, QWidget *parent);
};

// A hint that shows the central's text as it is, never as markup.
void SetPlainHint(QWidget *widget, const QString &text);

// Text from the central on a label, as it is, never as markup.
QLabel *PlainLabel(const QString &name, QWidget *parent);

// The height a display of `natural` pixels, of which the last `bottomMargin`
// are an empty margin, takes on its screen: the margin given up, down to a
// few pixels, where the work area cannot hold the window with its window
// manager's frame.
int HeightOnScreen(const QWidget *form, int natural, int bottomMargin);

// The confirmed commands that never reached the central, one a line, and why.
void ReportCommandsNotSent(const QStringList &commands, const QString &why);
