#pragma once

#include "link/session_link.h"
#include "platform/ui/modal_form.h"
#include "site/site_bd.h"
#include "supervision/keypad_poll.h"

#include <QWidget>

#include <memory>

class LinkEnvironment;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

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
class TForm_Emul_Clavier : public ui::ModalForm {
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
    QGroupBox *Radio_connexion;
    QRadioButton *Radio_local;
    QRadioButton *Radio_distance;
    QLabel *Label_progression;
    QProgressBar *Gauge_progression;
    QPushButton *Button_connect;
    QPushButton *CancelBtn;
    QCheckBox *CheckBox_PC_Beep;
    QGroupBox *GroupBox_Emulation;
    QLabel *Label_Choix_Clavier;
    QComboBox *ComboBox_Choix_Clavier;
    QCheckBox *CheckBox_Aff_Visible;
    QLabel *Label_Pave_Numerique;
    QToolButton *SpeedButton_IP;
    QLabel *Label_IP;

    SessionLink &link() { return *m_link; }
    KeypadPoll &poll() { return *m_poll; }
    KeypadKeyImage *keyImage(char key) const;

    void Button_connectClick();
    void SpeedButton_IPClick();
    // A keypad key pressed or let go, on the picture or on the PC keyboard.
    void KeyPressed(char key);
    void KeyReleased(char key);

protected:
    void showEvent(QShowEvent *event) override;
    void formClose() override;
    // The keyboard reaches the keypad whichever control has the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPicture();
    void FormActivate();
    void onAccessGranted();
    void onFinished(KeypadPoll::Outcome outcome);
    void ShowDisplay();
    void ReturnToIdle();
    void ShowBusy(bool busy);

    LinkEnvironment &m_environment;
    TSite_Bd &m_bd;
    std::unique_ptr<SessionLink> m_link;
    std::unique_ptr<KeypadPoll> m_poll;
    bool m_activated = false;
    bool m_busy = false;

    // Copies of the site row.
    QString m_password;
    QString m_codeDist;
    QString m_version;
};

extern TForm_Emul_Clavier *Form_Emul_Clavier;
