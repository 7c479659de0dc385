#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace dbase {
class Dataset;
}

namespace ui {

// The four record buttons First, Prior, Next and Last over a dataset, enabled
// by the position of its current row. Before every move it asks the form
// whether the record may be left (the field checks), and moving posts the
// changes of the record left. The buttons never take the focus.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };

    DbNavigator(dbase::Dataset *dataset, QWidget *parent = nullptr);

    QToolButton *button(Button which) const { return m_buttons[which]; }
    // Names the buttons (SpeedButton_First...) after a prefix.
    void setButtonNames(const QString &prefix);
    void setMayLeave(std::function<bool()> mayLeave) { m_mayLeave = std::move(mayLeave); }

signals:
    // After a move, with the new record number.
    void moved(int recNo);

private:
    void move(Button which);
    void updateButtons();

    dbase::Dataset *m_dataset;
    QToolButton *m_buttons[4];
    std::function<bool()> m_mayLeave;
};

} // namespace ui
