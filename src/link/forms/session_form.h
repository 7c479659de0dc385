#pragma once

// The base of the forms that hold a framed session with the open site's
// central: sending, reading back, the read-outs and the keypad emulation.

#include "link/session_link.h"
#include "platform/ui/modal_form.h"
#include "site/selection_lists.h"
#include "site/site_bd.h"

#include <functional>
#include <memory>

class LinkEnvironment;
class QGroupBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

// A session form owns its session link and the connection panel that shows
// it: the kind of session (" En local" or " A distance"), the state text and
// gauge, and "&Connexion" / "&Stop". When first shown it attaches the serial
// reader, copies from the site row what the access request needs and offers
// the network settings on a LAN link; Connexion asks the site password and
// opens the link. What runs over an accepted link (the form's sequencer),
// and what the form enables around it, stays in the form.
class SessionForm : public ui::ModalForm {
    Q_OBJECT
public:
    ~SessionForm() override;

    SessionLink &link() { return *m_link; }

    // The connection panel, made by BuildConnectionPanel.
    QWidget *Panel_Connexion = nullptr;
    QGroupBox *Radio_connexion = nullptr;
    QRadioButton *Radio_local = nullptr;
    QRadioButton *Radio_distance = nullptr;
    QGroupBox *GroupBox_Progression = nullptr; // none in the bare look
    QLabel *Label_progression = nullptr;
    QProgressBar *Gauge_progression = nullptr;
    QPushButton *Button_connect = nullptr;
    // The network settings button, which every session form has somewhere
    // (BuildNetworkButton, or a tool button of the form's own), enabled on a
    // LAN link; Label_IP goes beside the one BuildNetworkButton makes.
    QToolButton *SpeedButton_IP = nullptr;
    QLabel *Label_IP = nullptr;

    // "&Connexion" / "&Stop".
    virtual void Button_connectClick() = 0;
    // Opens the PC-side TCP/IP settings; a failure only beeps.
    virtual void SpeedButton_IPClick();

protected:
    // The state text of an idle form once a session has been tried.
    static inline const QString WaitingText = QStringLiteral("Attente de connexion.");

    // The transfer and read-out forms frame the state text and the gauge in
    // " Progression de la transmission ", start with "Attente de connexion"
    // and give "&Connexion" its hint; the keypad emulation shows them bare,
    // with the idle text from the start and "&Connexion" at the bottom.
    enum class PanelLook { Framed, Bare };

    SessionForm(QWidget *owner, LinkEnvironment &environment, const SessionProfile &profile, TSite_Bd &bd);

    // Makes Panel_Connexion and its controls; `underConnect`, when given,
    // is laid out under "&Connexion". The form places the panel.
    void BuildConnectionPanel(PanelLook look, QLayout *underConnect = nullptr);
    // Makes SpeedButton_IP ("TCP/IP", disabled) with Label_IP beside it, as
    // a row for the form to place.
    QLayout *BuildNetworkButton(QWidget *parent);

    void showEvent(QShowEvent *event) override;
    // Releases the serial reader; a form stops its sequencer first.
    void formClose() override;

    // The form's set-up, run once when it is first shown (not again when it
    // becomes active after one of its dialogs), through ui::RunCommand.
    virtual void FormActivate() = 0;
    // The set-up every session form begins with: the serial reader attached,
    // " A distance" shown over the modem call, the site row's CODE_DIST,
    // MOT_PASSE and VERSION copied, and SpeedButton_IP enabled on a LAN link.
    // `readMore` takes what else the form needs from the site row while it
    // is open.
    void ActivateSession(const std::function<void(const SiteRowReader &)> &readMore = {});

    // Connexion, first step: the site password, not asked again over the
    // modem call. False ends the click.
    bool AskPassword() const;
    // Connexion, once the password is accepted: opens the link with the
    // access request for `version` and shows the access check ("&Stop",
    // disabled until the reply). False when the link could not open; the
    // link has shown why.
    bool OpenLink(const QByteArray &version);
    // Back to idle: the link closed, `text` shown, the gauge at 0, the
    // button "&Connexion" again. The form enables what it disabled.
    void CloseLink(const QString &text = WaitingText);

    // The link failed, or the modem call under it ended.
    virtual void onLinkLost() = 0;
    // By default "&Connexion" goes when the modem call the session ran over
    // ends, as nothing can be reached any more; a form may keep it.
    void keepConnectWhenCallEnds() { m_hideConnectWhenCallEnds = false; }

    // INI.DBF COM is "LAN": the session runs over TCP/IP.
    bool LanLink() const;
    // The site row's VERSION, as copied at set-up.
    const QString &siteVersion() const { return m_version; }

    LinkEnvironment &m_environment;
    TSite_Bd &m_bd;

private:
    std::unique_ptr<SessionLink> m_link;
    bool m_activated = false;
    bool m_hideConnectWhenCallEnds = true;

    // Copies of the site row.
    QString m_password;
    QString m_codeDist;
    QString m_version;
};
