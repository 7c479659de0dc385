#pragma once

#include "link/forms/session_form.h"
#include "supervision/keypad_poll.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// One key of the keypad picture: a key cap with its legend, drawn sunk in
// while it is held down.
class KeypadKeyImage : public QWidget {
    Q_OBJECT
public:
    KeypadKeyImage(char key, QWidget *parent);

    char key() const { return m_key; }
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed);

    QSize sizeHint() const override;

signals:
    void pressed(char key);
    void released(char key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    char m_key;
    bool m_pressed = false;
};

// The keypad's body, on which its display and keys sit.
class KeypadBodyImage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Emulation clavier centrale": works one of the central's keypads from the
// PC. The user picks a keypad of the site, "&Connexion" checks the site
// password and has the central check the remote-access code; the poll loop
// then carries the keys clicked on the picture or typed on the PC keyboard
// and shows what the central writes on the keypad's display. "&Stop" hands
// the keypad back.
class TForm_Emul_Clavier : public SessionForm {
    Q_OBJECT
public:
    // The session's timings; tests shorten them.
    static inline SessionProfile Profile = SessionProfiles::KeypadEmulation();

    TForm_Emul_Clavier(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd = *Site_Bd);
    ~TForm_Emul_Clavier() override;

    void reject() override;

    KeypadBodyImage *Image_Clavier;
    QFrame *Panel_Afficheur;
    QLabel *Label_Aff_Ligne1;
    QLabel *Label_Aff_Ligne2;
    QList<KeypadKeyImage *> keyImages; // Image_Touche0 to 9, Image_ToucheEtoile, Image_ToucheDiese
    QPushButton *CancelBtn;
    QCheckBox *CheckBox_PC_Beep;
    QGroupBox *GroupBox_Emulation;
    QLabel *Label_Choix_Clavier;
    QComboBox *ComboBox_Choix_Clavier;
    QCheckBox *CheckBox_Aff_Visible;
    QLabel *Label_Pave_Numerique;

    KeypadPoll &poll() { return *m_poll; }
    KeypadKeyImage *keyImage(char key) const;

    void Button_connectClick() override;
    // A keypad key pressed or let go, on the picture or on the PC keyboard.
    void KeyPressed(char key);
    void KeyReleased(char key);

protected:
    void formClose() override;
    void FormActivate() override;
    void onLinkLost() override;
    // The keyboard reaches the keypad whichever control has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPicture();
    void onAccessGranted();
    void onFinished(KeypadPoll::Outcome outcome);
    void ShowDisplay();
    void ReturnToIdle();
    void ShowBusy(bool busy);

    std::unique_ptr<KeypadPoll> m_poll;
    bool m_busy = false;
};

extern TForm_Emul_Clavier *Form_Emul_Clavier;
