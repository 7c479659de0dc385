#pragma once

#include <QApplication>

namespace ui {

// The program's application object. An exception thrown by an event
// handler is shown in the standard exception report and goes no further:
// the form that raised it stays open and usable.
class Application : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
