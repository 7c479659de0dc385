/*
 * Builds the connection panel and network button shared by session forms, and runs the steps
 * common to their connect cycle around an owned SessionLink. showEvent runs FormActivate once, and
 * a form's FormActivate calls ActivateSession to attach the serial reader and copy CODE_DIST,
 * MOT_PASSE and VERSION from the site row. A Connexion click goes through AskPassword, then
 * OpenLink, and returns to idle through CloseLink. Link failure and the end of the modem call both
 * reach onLinkLost, and formClose releases the serial reader.
 */
#include "link/forms/session_form.h"

#include "link/forms/form_tcpip.h"
#include "link/forms/password_dlg_distant.h"
#include "link/link_environment.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using ui::Named;

SessionForm::SessionForm(QWidget *owner, LinkEnvironment &environment, const SessionProfile &profile, TSite_Bd &bd)
    : ModalForm(owner)
    , m_environment(environment)
    , m_bd(bd)
    , m_link(std::make_unique<SessionLink>(environment, profile))
{
    // No border icons: the form's own button is the way out, and it may be
    // disabled while a session runs.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    // Both link signals end in onLinkLost. Only the end of the modem call may also hide Connexion,
    // unless the form called keepConnectWhenCallEnds.
    connect(m_link.get(), &SessionLink::linkFailed, this, [this] { onLinkLost(); });
    connect(m_link.get(), &SessionLink::remoteSessionEnded, this, [this] {
        onLinkLost();
        if (m_hideConnectWhenCallEnds)
            Button_connect->hide();
    });
}

SessionForm::~SessionForm() = default;

void SessionForm::BuildConnectionPanel(PanelLook look, QLayout *underConnect)
{
    const bool framed = look == PanelLook::Framed;
    Panel_Connexion = Named(new QWidget(this), QStringLiteral("Panel_Connexion"));
    Radio_connexion =
        Named(new QGroupBox(QStringLiteral(" Connexion "), Panel_Connexion), QStringLiteral("Radio_connexion"));
    Radio_local = Named(new QRadioButton(QStringLiteral(" En local"), Radio_connexion), QStringLiteral("Radio_local"));
    Radio_distance =
        Named(new QRadioButton(QStringLiteral(" A distance"), Radio_connexion), QStringLiteral("Radio_distance"));
    Radio_local->setChecked(true);
    // It only shows the kind of session, which the modem call decides.
    Radio_connexion->setEnabled(false);
    auto *radios = new QVBoxLayout(Radio_connexion);
    radios->addWidget(Radio_local);
    radios->addWidget(Radio_distance);

    // In the framed look the label and gauge live in GroupBox_Progression. In the bare look they
    // sit in a layout added straight to the panel.
    QWidget *progressParent = Panel_Connexion;
    if (framed) {
        GroupBox_Progression = Named(new QGroupBox(QStringLiteral(" Progression de la transmission "), Panel_Connexion),
                                     QStringLiteral("GroupBox_Progression"));
        progressParent = GroupBox_Progression;
    }
    Label_progression =
        Named(new QLabel(framed ? QStringLiteral("Attente de connexion") : WaitingText, progressParent),
              QStringLiteral("Label_progression"));
    Gauge_progression = Named(new QProgressBar(progressParent), QStringLiteral("Gauge_progression"));
    Gauge_progression->setRange(0, 100);
    Gauge_progression->setValue(0);
    auto *progress = framed ? new QVBoxLayout(GroupBox_Progression) : new QVBoxLayout;
    progress->addWidget(Label_progression);
    progress->addWidget(Gauge_progression);

    Button_connect =
        Named(new QPushButton(QStringLiteral("&Connexion"), Panel_Connexion), QStringLiteral("Button_connect"));
    if (framed)
        Button_connect->setToolTip(QStringLiteral("Connexion à la centrale."));
    Button_connect->setDefault(true);

    auto *panel = new QHBoxLayout(Panel_Connexion);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Radio_connexion);
    if (framed)
        panel->addWidget(GroupBox_Progression, 1);
    else
        panel->addLayout(progress, 1);
    // With underConnect, Connexion and that layout are stacked in a column. Otherwise Connexion
    // stands alone, pinned to the bottom in the bare look.
    if (underConnect) {
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(Button_connect);
        buttons->addLayout(underConnect);
        panel->addLayout(buttons);
    } else {
        panel->addWidget(Button_connect, 0, framed ? Qt::Alignment() : Qt::AlignBottom);
    }

    connect(Button_connect, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { Button_connectClick(); }); });
}

QLayout *SessionForm::BuildNetworkButton(QWidget *parent)
{
    SpeedButton_IP = Named(new QToolButton(parent), QStringLiteral("SpeedButton_IP"));
    SpeedButton_IP->setText(QStringLiteral("TCP/IP"));
    SpeedButton_IP->setEnabled(false);
    Label_IP = Named(new QLabel(QStringLiteral("Propriétés réseaux"), parent), QStringLiteral("Label_IP"));
    auto *row = new QHBoxLayout;
    row->addWidget(SpeedButton_IP);
    row->addWidget(Label_IP);
    row->addStretch();
    connect(SpeedButton_IP, &QToolButton::clicked, this, [this] { SpeedButton_IPClick(); });
    return row;
}

void SessionForm::showEvent(QShowEvent *event)
{
    ModalForm::showEvent(event);
    // The flag limits FormActivate to the first show; later shows only reach the base class.
    if (!m_activated) {
        m_activated = true;
        ui::RunCommand([this] { FormActivate(); });
    }
}

void SessionForm::ActivateSession(const std::function<void(const SiteRowReader &)> &readMore)
{
    m_link->AttachSerialReader();
    // Only the modem frame address switches the display to " A distance". Otherwise " En local"
    // stays checked from BuildConnectionPanel.
    if (m_link->FrameAddress() == ModemFrameAddress)
        Radio_distance->setChecked(true);

    dbase::Query &site = m_bd.Query_site;
    {
        // The guard closes the site query when the block ends, even if OpenSiteRow or readMore
        // throws. readMore must therefore take what it needs during the call.
        const auto closeSite = qScopeGuard([&site] { site.close(); });
        OpenSiteRow(site);
        const SiteRowReader row = RowReader(site);
        m_codeDist = row(QStringLiteral("CODE_DIST"));
        m_password = row(QStringLiteral("MOT_PASSE"));
        m_version = row(QStringLiteral("VERSION"));
        if (readMore)
            readMore(row);
    }
    SpeedButton_IP->setEnabled(LanLink());
}

bool SessionForm::LanLink() const
{
    // Surrounding spaces are ignored but letter case is not: " LAN " counts, and "lan" does not.
    return m_environment.comPort().trimmed() == QLatin1String("LAN");
}

void SessionForm::SpeedButton_IPClick()
{
    // Any exception from the settings dialog is swallowed with a beep, so the session form stays
    // usable.
    try {
        RunTcpIpSettings(m_bd);
    } catch (...) {
        ui::Beep();
    }
}

bool SessionForm::AskPassword() const
{
    return AskSitePassword(m_password, m_link->FrameAddress());
}

bool SessionForm::OpenLink(const QByteArray &version)
{
    // The access request carries the form's version, ModelCode and the site's CODE_DIST as Latin-1
    // bytes. On failure the panel is left as it was.
    if (!m_link->Connect({version, ModelCode, m_codeDist.toLatin1()}))
        return false;
    Label_progression->setText(QStringLiteral("Vérification code accès distant."));
    Button_connect->setText(QStringLiteral("&Stop"));
    Button_connect->setEnabled(false);
    return true;
}

void SessionForm::CloseLink(const QString &text)
{
    m_link->Disconnect();
    Label_progression->setText(text);
    Gauge_progression->setValue(0);
    // Resets the panel to the state BuildConnectionPanel left, except for the label text.
    Button_connect->setText(QStringLiteral("&Connexion"));
}

void SessionForm::formClose()
{
    m_link->ReleaseSerialReader();
}
