#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `action` once on the next modal widget that shows (a form opened by
// RunModalForm, a dialog, a message box), from inside its modal loop. Call
// it just before the code that opens the modal widget. When a check inside
// the action fails, the widget is closed so that the test ends instead of
// waiting on it.
inline void WhenModalShown(std::function<void(QWidget *)> action)
{
    QWidget *const before = QApplication::activeModalWidget();
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, action = std::move(action)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        const QPointer<QWidget> shown = modal;
        action(modal);
        if (QTest::currentTestFailed() && shown && shown->isVisible())
            shown->close();
    });
    timer->start();
}
