#include "platform/ui/messages.h"

#include "platform/dbase/user_error.h"
#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {
namespace {

// A message box whose text may be taller than the screen (the list of a
// long read): measured as the box lays it out, at the width it wraps it
// to, it is shown in a part that scrolls when the box, the window manager's
// frame included, would pass the available area's height, so that the box
// and its buttons stand inside the area at any length. The frame is known
// only once a window manager has framed the box, after it is shown: until
// then the owner's frame stands in for it, and the box fits again when its
// own comes or changes. A manager may change the frame later (its title bar
// added) without a word the program hears of, so the box looks again while
// it is shown.
// How often a shown box looks at its frame.
constexpr int FrameWatchMs = 200;

class FittedMessageBox final : public QMessageBox {
public:
    explicit FittedMessageBox(QWidget *owner)
        : QMessageBox(owner)
    {
        m_frameWatch.setInterval(FrameWatchMs);
        connect(&m_frameWatch, &QTimer::timeout, this, [this] {
            if (frameMargins() != m_fittedMargins)
                fit();
            layOutAtSize();
        });
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // the box takes the size its text asks
        if (QWindow *window = windowHandle(); window && !m_followed) {
            window->installEventFilter(this);
            m_followed = true;
        }
        fit();
        m_frameWatch.start();
    }

    void hideEvent(QHideEvent *event) override
    {
        m_frameWatch.stop();
        QMessageBox::hideEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Over its owner, whose answer it waits for, even where the window
        // manager has heard of no click of the installer's yet and maps it
        // lower.
        if (watched == windowHandle() && type == QEvent::Expose && !m_raised && windowHandle()->isExposed()) {
            m_raised = true;
            QTimer::singleShot(0, this, [this] { raise(); });
        }
        if (watched == windowHandle() && (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize))
            // Once the window system has told the rest of the program.
            QTimer::singleShot(0, this, [this] {
                if (frameMargins() != m_fittedMargins)
                    fit();
                layOutAtSize();
            });
        return QMessageBox::eventFilter(watched, event);
    }

private:
    // The box's frame; before it has one, that of its owner or of another
    // window of the program, which the same manager frames.
    QMargins frameMargins() const
    {
        if (const QMargins own = FrameMargins(this); !own.isNull())
            return own;
        QWidgetList others = QApplication::topLevelWidgets();
        if (parentWidget())
            others.prepend(parentWidget()->window());
        for (const QWidget *other : std::as_const(others))
            if (other != this && other->isVisible() && !FrameMargins(other).isNull())
                return FrameMargins(other);
        return {};
    }

    void fit()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!label || !shownOn || !isVisible())
            return;
        m_fittedMargins = frameMargins();
        const int room =
            shownOn->availableGeometry().height() - m_fittedMargins.top() - m_fittedMargins.bottom();
        // A few rounds: the box lays itself out anew after each change.
        for (int round = 0; round < 4; ++round) {
            const int excess = height() - room;
            if (!m_scroll) {
                if (excess <= 0)
                    return;
                scrollText(*label);
                continue;
            }
            const int whole = m_shown->heightForWidth(m_scroll->viewport()->width());
            const int fewest = 3 * m_shown->fontMetrics().lineSpacing();
            const int height = std::max(fewest, std::min(whole, m_scroll->height() - excess));
            if (height == m_scroll->height())
                return;
            m_scroll->setFixedHeight(height);
            relayOut();
        }
    }

    // The text moves into a part that scrolls, at the width the box wraps
    // it to; the box's own label stays, hidden, with the same text.
    void scrollText(QLabel &label)
    {
        auto *grid = qobject_cast<QGridLayout *>(layout());
        if (!grid)
            return;
        relayOut();
        const int width = label.width();
        m_shown = new QLabel(label.text());
        m_shown->setObjectName(QStringLiteral("Label_texte"));
        m_shown->setTextFormat(Qt::PlainText);
        m_shown->setTextInteractionFlags(label.textInteractionFlags());
        m_shown->setWordWrap(true);
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("ScrollBox_texte"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scroll->setWidget(m_shown);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFixedSize(width + m_scroll->verticalScrollBar()->sizeHint().width(), label.height());
        int row = 0;
        int column = 0;
        int rows = 0;
        int columns = 0;
        grid->getItemPosition(grid->indexOf(&label), &row, &column, &rows, &columns);
        label.hide();
        grid->addWidget(m_scroll, row, column, rows, columns);
        m_scroll->show(); // a child added to a shown box shows only later
        relayOut();
    }

    // The box sizes itself to its layout when asked, here at once.
    void relayOut()
    {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }

    // The window system confirms a size late, and may confirm one the box
    // has already: the buttons are laid out for the size the box has now,
    // never for one it had on the way.
    void layOutAtSize()
    {
        if (layout() && layout()->geometry() != contentsRect())
            layout()->setGeometry(contentsRect());
    }

    QLabel *m_shown = nullptr;
    QScrollArea *m_scroll = nullptr;
    QMargins m_fittedMargins;
    QTimer m_frameWatch;
    bool m_followed = false;
    bool m_raised = false;
};

class MessageBoxSink final : public MessageSink {
public:
    void beep() override { QApplication::beep(); }

    Answer show(const Message &message) override
    {
        FittedMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(message.title.isEmpty() ? MessageTitle(message.kind) : message.title);
        // Messages carry stored values and what the central or a service sent.
        box.setTextFormat(Qt::PlainText);
        box.setText(message.text);
        box.setIcon(icon(message.kind));
        QPushButton *yes = box.addButton(
            message.buttons == Buttons::Ok ? QStringLiteral("OK") : ButtonCaption(Answer::Yes), QMessageBox::YesRole);
        QPushButton *last = yes;
        Answer lastAnswer = Answer::Yes;
        if (message.buttons == Buttons::YesNo) {
            last = box.addButton(ButtonCaption(Answer::No), QMessageBox::NoRole);
            lastAnswer = Answer::No;
        } else if (message.buttons == Buttons::YesAbort) {
            last = box.addButton(ButtonCaption(Answer::Abort), QMessageBox::RejectRole);
            lastAnswer = Answer::Abort;
        }
        box.setDefaultButton(message.defaultAnswer == Answer::Yes ? yes : last);
        box.setEscapeButton(last);
        box.exec();
        return box.clickedButton() == yes ? Answer::Yes : lastAnswer;
    }

private:
    static QMessageBox::Icon icon(MessageKind kind)
    {
        switch (kind) {
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
        }
        return QMessageBox::NoIcon;
    }
};

MessageBoxSink messageBoxes;
MessageSink *currentSink = &messageBoxes;

} // namespace

MessageSink *SetMessageSink(MessageSink *sink)
{
    MessageSink *previous = currentSink;
    currentSink = sink ? sink : &messageBoxes;
    return previous;
}

QString MessageTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Avertissement");
    case MessageKind::Error:
        return QStringLiteral("Erreur");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirmation");
    }
    return {};
}

QString ButtonCaption(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QStringLiteral("&Oui");
    case Answer::No:
        return QStringLiteral("&Non");
    case Answer::Abort:
        return QStringLiteral("&Abandonner");
    }
    return {};
}

void Beep()
{
    currentSink->beep();
}

Answer ShowMessage(MessageKind kind, const QString &text, Buttons buttons)
{
    return currentSink->show({kind, text, buttons});
}

Answer ShowMessage(const Message &message)
{
    return currentSink->show(message);
}

void ErrorBox(const QString &text, QWidget *field)
{
    Beep();
    ShowMessage(MessageKind::Error, text);
    if (field)
        field->setFocus();
}

void NoticeBox(MessageKind kind, const QString &title, const QString &text)
{
    currentSink->show({kind, text, Buttons::Ok, title});
}

bool ConfirmBox(const QString &text)
{
    Beep();
    return ShowMessage(MessageKind::Confirmation, text, Buttons::YesNo) == Answer::Yes;
}

bool QuestionBox(const QString &title, const QString &text)
{
    return currentSink->show({MessageKind::Confirmation, text, Buttons::YesNo, title}) == Answer::Yes;
}

QString UnexpectedFailureText()
{
    return QStringLiteral("Erreur inattendue : l'opération est interrompue.");
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const UserError &error) {
        return error.message();
    } catch (...) {
        return UnexpectedFailureText();
    }
}

void ReportCurrentException()
{
    ErrorBox(CurrentExceptionText());
}

void RunCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (...) {
        ReportCurrentException();
    }
}

} // namespace ui
