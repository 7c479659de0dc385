#pragma once

#include <QFrame>

// The main window's client area while no form is open: a drawing of an
// alarm central, centred and scaled to the room it has. Drawn rather than
// lettered, so that the window's opening loads no font beyond the menus'.
class WelcomePicture : public QFrame {
public:
    explicit WelcomePicture(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
