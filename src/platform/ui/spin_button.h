#pragma once

#include <QWidget>

class QToolButton;

namespace ui {

// A pair of arrow buttons, up over down, beside a number edit. It never takes
// the keyboard focus: the field it serves decides where the focus goes.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget *parent = nullptr);

    // Names the arrows after the field they step, for a reader of the
    // screen: "Augmenter <caption>" and "Diminuer <caption>".
    void setFieldCaption(const QString &caption);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void upClicked();
    void downClicked();

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace ui
