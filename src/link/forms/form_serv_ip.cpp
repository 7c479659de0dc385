/*
 * Collects a service name, user, password and site, sends them as one DynamicAddressClient request
 * and shows the message that comes back. Edit_ServiceChange decides whether the connect button is
 * enabled: all four entries must be filled and no request may be running. It runs on every edit,
 * on show, after each request and on close. A click sets the hourglass, clears the last message
 * and answer, and starts the client; requestFinished keeps the body, shows the message and ends
 * the wait.
 */
#include "link/forms/form_serv_ip.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The entries keep what their columns of ADR_IP.DBF can store.
constexpr int ServiceLength = 32;
constexpr int UserLength = 32;
constexpr int PasswordLength = 16;
constexpr int SiteLength = 32;

// Each entry gets its object name and its length cap in one step.
QLineEdit *Entry(QWidget *parent, const QString &name, int length)
{
    auto *edit = ui::Named(new QLineEdit(parent), name);
    edit->setMaxLength(length);
    return edit;
}

} // namespace

TForm_Serv_IP::TForm_Serv_IP(QWidget *owner)
    : ui::ModalForm(owner)
    , Edit_Service(Entry(this, QStringLiteral("Edit_Service"), ServiceLength))
    , Edit_Utilisateur(Entry(this, QStringLiteral("Edit_Utilisateur"), UserLength))
    , Edit_Passe(Entry(this, QStringLiteral("Edit_Passe"), PasswordLength))
    , Edit_Site(Entry(this, QStringLiteral("Edit_Site"), SiteLength))
    , CheckBox_Profil(ui::Named(new QCheckBox(QStringLiteral("Mémoriser le profil utilisateur"), this),
                                QStringLiteral("CheckBox_Profil")))
    , Label_Message(ui::Named(ui::OutsideText({}, this), QStringLiteral("Label_Message")))
    , BitBtn_Connexion(
          ui::Named(new QPushButton(QStringLiteral("&Connexion au service"), this), QStringLiteral("BitBtn_Connexion")))
    , m_client(this)
{
    setWindowTitle(QStringLiteral("Service dynamique"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    Edit_Passe->setEchoMode(QLineEdit::Password);
    Label_Message->setAlignment(Qt::AlignCenter);
    Label_Message->setStyleSheet(QStringLiteral("color: red; font-size: 13px;"));
    // Stays disabled until showEvent or an edit finds all four entries filled.
    BitBtn_Connexion->setEnabled(false);
    auto *close = ui::Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("BitBtn_Abn"));

    for (QLineEdit *edit : {Edit_Service, Edit_Utilisateur, Edit_Passe, Edit_Site})
        connect(edit, &QLineEdit::textChanged, this, &TForm_Serv_IP::Edit_ServiceChange);
    connect(BitBtn_Connexion, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { BitBtn_ConnexionClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_client, &DynamicAddressClient::finished, this, &TForm_Serv_IP::requestFinished);

    auto *entries = new QFormLayout;
    entries->addRow(QStringLiteral("Nom du service"), Edit_Service);
    entries->addRow(QStringLiteral("Utilisateur"), Edit_Utilisateur);
    entries->addRow(QStringLiteral("Mot de passe"), Edit_Passe);
    entries->addRow(QStringLiteral("Nom du site"), Edit_Site);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entries);
    layout->addWidget(CheckBox_Profil);
    layout->addWidget(Label_Message);
    layout->addLayout(ui::ButtonRow({BitBtn_Connexion, close}));
}

TForm_Serv_IP::~TForm_Serv_IP()
{
    endWait();
}

void TForm_Serv_IP::showEvent(QShowEvent *event)
{
    ui::ModalForm::showEvent(event);
    // The rule is checked again each time the form is shown.
    Edit_ServiceChange();
}

void TForm_Serv_IP::formClose()
{
    // The request is stopped first, so the button state is worked out after the abort.
    m_client.abort();
    endWait();
    Edit_ServiceChange();
}

void TForm_Serv_IP::Edit_ServiceChange()
{
    const bool filled = !Edit_Service->text().isEmpty() && !Edit_Utilisateur->text().isEmpty() &&
                        !Edit_Passe->text().isEmpty() && !Edit_Site->text().isEmpty();
    BitBtn_Connexion->setEnabled(filled && !m_client.isRunning());
}

void TForm_Serv_IP::BitBtn_ConnexionClick()
{
    // Qt stacks override cursors, so the flag keeps repeated clicks from stacking more than one.
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    BitBtn_Connexion->setEnabled(false);
    Label_Message->clear();
    // Cleared so that no answer from an earlier request remains while this one runs.
    m_serviceAnswer.clear();
    m_client.start({Edit_Service->text(), Edit_Utilisateur->text(), Edit_Passe->text(), Edit_Site->text()});
}

void TForm_Serv_IP::requestFinished(const QString &message, const QByteArray &body)
{
    // The raw body is kept, and the message alone is shown.
    m_serviceAnswer = body;
    Label_Message->setText(message);
    endWait();
    Edit_ServiceChange();
}

void TForm_Serv_IP::endWait()
{
    // Guarded by the flag, so the destructor, formClose and requestFinished can all call it
    // without restoring the cursor twice.
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}
