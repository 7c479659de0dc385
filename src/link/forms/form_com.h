#pragma once

#include "link/com_rs232.h"
#include "platform/ui/modal_form.h"

#include <QStringList>

#include <functional>

class LinkEnvironment;
class LinkTest;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

// "Choix d'un port de communication.": how the PC reaches a central for
// local sessions, one of this machine's serial ports that can be opened now
// or TCP/IP, stored in INI.DBF `COM` (the device's name, or "LAN"); the
// stored port is offered too, as stored, when it cannot be opened now; with
// a test of the chosen link.
class TForm_com : public ui::ModalForm {
    Q_OBJECT
public:
    // The serial devices worth offering; each is offered when it opens.
    using PortLister = std::function<QStringList()>;

    TForm_com(QWidget *owner, LinkEnvironment &environment, LinkTest *test = nullptr,
              PortLister ports = SystemSerialPorts);
    ~TForm_com() override;

    // The stored value of each offered choice, "LAN" first.
    QStringList offeredChoices() const;
    // The choice the record now holds.
    QString choice() const { return m_choice; }
    void choose(const QString &value);

    QPushButton *Button_Test_Dialogue = nullptr;
    QToolButton *SpeedButton_IP = nullptr;
    QPushButton *OKBtn = nullptr;

protected:
    void formClose() override;

private:
    void FormActivate(const PortLister &ports);
    void Button_Test_DialogueClick();
    void addChoice(const QString &caption, const QString &value);
    void endTest();

    LinkEnvironment &m_environment;
    LinkTest *m_test;
    QGroupBox *DBRadioGroup_Com = nullptr;
    QButtonGroup *m_choices = nullptr;
    QStringList m_values;
    QString m_choice;
    bool m_waitCursor = false;
};

extern TForm_com *Form_com;
