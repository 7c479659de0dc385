/*
 * Builds the read-out form that serves both the history log and the recorder log. Two static
 * ReadoutFormKind tables hold the texts and flags that differ between them, and TForm_releve sets
 * up menus, icon buttons, a read-only text view and the connection panel around one Readout.
 * "&Connexion" asks for the password and opens the link. Once access is granted, the form writes a
 * dated heading and starts the Readout, whose lineReceived, progressed and finished signals append
 * lines, move the gauge and end the session. The view's content decides which commands are
 * enabled, and its modified flag decides whether closing asks to save.
 */
#include "transfer/read/form_historique.h"

#include "platform/ui/find_dialog.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/program_locale.h"
#include "site/site_state.h"
#include "transfer/read/readout_file.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using ui::Named;

// Both start null; nothing in this file assigns them.
TForm_historique *Form_historique = nullptr;
TForm_cei *Form_cei = nullptr;

namespace {

// The gauge counts valid replies; it uses 500 unless ReadoutGaugeMaximum picks the smaller end.
constexpr int GaugeMaximum = 500;
constexpr int SmallGaugeMaximum = 100;

} // namespace

const ReadoutFormKind &HistoryReadout()
{
    // Built once, on the first call, as a function-local static, so the reference that
    // TForm_releve keeps in m_kind stays valid for the form's whole life. The last two fields are
    // hidesConnectWhenCallEnds and smallGaugeForOldModel4, both set for the history log.
    static const ReadoutFormKind kind{
        QStringLiteral("Form_historique"),
        QStringLiteral("Relevé Historique"),
        ReadoutLog::History,
        QStringLiteral("Relevé historique du "),
        QStringLiteral("Fin de Réception Historique"),
        QStringLiteral("Erreur Réception Historique"),
        QStringLiteral("Enregistrer Historique ?"),
        QStringLiteral("HISTO.TXT"),
        QStringLiteral("Impression relevé historique."),
        true,
        true,
    };
    return kind;
}

const ReadoutFormKind &RecorderReadout()
{
    // The recorder clears both flags: its "&Connexion" stays enabled when the modem call ends, and
    // its gauge always counts to 500.
    static const ReadoutFormKind kind{
        QStringLiteral("Form_cei"),
        QStringLiteral("Relevé contrôleur enregistreur"),
        ReadoutLog::Recorder,
        QStringLiteral("Relevé contrôleur du "),
        QStringLiteral("Fin de Réception contrôleur"),
        QStringLiteral("Erreur Réception contrôleur"),
        QStringLiteral("Enregistrer contrôleur enregistreur ?"),
        QStringLiteral("CEI.TXT"),
        QStringLiteral("Impression relevé contrôleur."),
        false,
        false,
    };
    return kind;
}

// The small end applies only when all three tests hold. For example, a history read-out with
// modelCode 4 and any version other than exactly "307/xxx" counts to 100. With that exact version,
// or with any other model, or for the recorder kind, it counts to 500.
int ReadoutGaugeMaximum(const ReadoutFormKind &kind, const QString &version, int modelCode)
{
    if (kind.smallGaugeForOldModel4 && modelCode == 4 && version != QLatin1String("307/xxx"))
        return SmallGaugeMaximum;
    return GaugeMaximum;
}

// The Readout gets the larger of the serial and socket reply timeouts, so one value covers either
// kind of link; for example, 3000 and 5000 give 5000.
TForm_releve::TForm_releve(QWidget *owner, const ReadoutFormKind &kind, SessionProfile profile,
                           LinkEnvironment &environment, LogPrinter printer, TSite_Bd &bd)
    : SessionForm(owner, environment, profile, bd)
    , m_kind(kind)
    , m_printer(std::move(printer))
    , m_readout(std::make_unique<Readout>(link(), kind.log,
                                          std::max(profile.serialReplyTimeoutMs, profile.socketReplyTimeoutMs)))
{
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);
    // The exit button and "&Quitter" are the ways out.
    resize(640, 480);

    MainMenu = Named(new QMenuBar(this), QStringLiteral("MainMenu"));
    Menu_Fichier = Named(MainMenu->addMenu(QStringLiteral("&Fichier")), QStringLiteral("Menu_Fichier"));
    Ouvrir = Named(Menu_Fichier->addAction(QStringLiteral("&Ouvrir")), QStringLiteral("Ouvrir"));
    Enregistrer = Named(Menu_Fichier->addAction(QStringLiteral("&Enregistrer")), QStringLiteral("Enregistrer"));
    Imprimer = Named(Menu_Fichier->addAction(QStringLiteral("&Imprimer")), QStringLiteral("Imprimer"));
    Menu_Fichier->addSeparator();
    Quitter = Named(Menu_Fichier->addAction(QStringLiteral("&Quitter")), QStringLiteral("Quitter"));
    Quitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    Menu_Edition = Named(MainMenu->addMenu(QStringLiteral("&Edition")), QStringLiteral("Menu_Edition"));
    Effacer = Named(Menu_Edition->addAction(QStringLiteral("&Effacer")), QStringLiteral("Effacer"));
    Copier = Named(Menu_Edition->addAction(QStringLiteral("&Copier")), QStringLiteral("Copier"));
    Rechercher = Named(Menu_Edition->addAction(QStringLiteral("&Rechercher")), QStringLiteral("Rechercher"));
    Taillecaractres1 =
        Named(Menu_Edition->addAction(QStringLiteral("&Taille caractéres")), QStringLiteral("Taillecaractres1"));
    Menu_Reseaux = Named(MainMenu->addMenu(QStringLiteral("&Réseaux")), QStringLiteral("Menu_Reseaux"));
    ProprietesTCPIP =
        Named(Menu_Reseaux->addAction(QStringLiteral("&Propriétés TCP/IP")), QStringLiteral("ProprietesTCPIP"));
    // Stays disabled until FormActivate enables it on a TCP/IP link.
    Menu_Reseaux->menuAction()->setEnabled(false);

    // Icon buttons: each is named for a reader of the screen as the same
    // button with a text is on the monitoring form, or as its menu item.
    auto speedButton = [this](const QString &name, QStyle::StandardPixmap icon, const QString &spoken,
                              const QString &hint) {
        auto *button = Named(new QToolButton(this), name);
        button->setIcon(style()->standardIcon(icon));
        button->setAccessibleName(spoken);
        button->setToolTip(hint);
        button->setAutoRaise(true);
        return button;
    };
    ExitBtn = speedButton(QStringLiteral("ExitBtn"), QStyle::SP_DialogCloseButton, QStringLiteral("Quitter"),
                          QStringLiteral("Abandon relevé"));
    SpeedButton_ouvrir = speedButton(QStringLiteral("SpeedButton_ouvrir"), QStyle::SP_DialogOpenButton,
                                     QStringLiteral("Ouvrir"), QStringLiteral("Ouvrir un relevé"));
    SpeedButton_enregistre = speedButton(QStringLiteral("SpeedButton_enregistre"), QStyle::SP_DialogSaveButton,
                                         QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer le relevé"));
    SpeedButton_imprime = speedButton(QStringLiteral("SpeedButton_imprime"), QStyle::SP_FileDialogDetailedView,
                                      QStringLiteral("Imprimer"), QStringLiteral("Imprimer le relevé"));
    SpeedButton_Efface = speedButton(QStringLiteral("SpeedButton_Efface"), QStyle::SP_TrashIcon,
                                     QStringLiteral("Effacer"), QStringLiteral("Effacer le relevé"));
    SpeedButton_Police = speedButton(QStringLiteral("SpeedButton_Police"), QStyle::SP_FileDialogListView,
                                     QStringLiteral("Police"), QStringLiteral("Changer la taille des caractéres"));
    SpeedButton_recherche = speedButton(QStringLiteral("SpeedButton_recherche"), QStyle::SP_FileDialogContentsView,
                                        QStringLiteral("Chercher"), QStringLiteral("Rechercher un mot"));
    SpeedButton_IP = speedButton(QStringLiteral("SpeedButton_IP"), QStyle::SP_DriveNetIcon, QStringLiteral("TCP/IP"),
                                 QStringLiteral("Propriétés TCP/IP"));
    SpeedButton_IP->setEnabled(false);

    RichEdit = Named(new QPlainTextEdit(this), QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    // Named as what it holds: it has no caption.
    RichEdit->setAccessibleName(QStringLiteral("Relevé"));
    RichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Searches only RichEdit; formClose closes it with the form.
    FindDialog = new ui::FindDialog(*RichEdit, this);

    // Creates Panel_Connexion and Gauge_progression, so it must run before the gauge's range is
    // set and the panel is added to the layout below.
    BuildConnectionPanel(PanelLook::Framed);
    Gauge_progression->setRange(0, GaugeMaximum);
    // Only the recorder kind keeps the button available after the call ends.
    if (!kind.hidesConnectWhenCallEnds)
        keepConnectWhenCallEnds();

    auto *tools = new QHBoxLayout;
    for (QToolButton *button : {ExitBtn, SpeedButton_ouvrir, SpeedButton_enregistre, SpeedButton_imprime,
                                SpeedButton_Efface, SpeedButton_Police, SpeedButton_recherche, SpeedButton_IP})
        tools->addWidget(button);
    tools->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu);
    layout->addLayout(tools);
    layout->addWidget(RichEdit, 1);
    layout->addWidget(Panel_Connexion);

    // Each speed button runs its menu item's command.
    auto command = [this](QAction *action, QToolButton *button, void (TForm_releve::*handler)()) {
        // A menu item and its button share one wrapped call, so both behave alike. A null action
        // or button just skips that connection, which is why Copier gets no button.
        const auto run = [this, handler] { ui::RunCommand([this, handler] { (this->*handler)(); }); };
        if (action)
            connect(action, &QAction::triggered, this, run);
        if (button)
            connect(button, &QToolButton::clicked, this, run);
    };
    command(Quitter, ExitBtn, &TForm_releve::ExitBtnClick);
    command(Ouvrir, SpeedButton_ouvrir, &TForm_releve::OuvrirClick);
    command(Enregistrer, SpeedButton_enregistre, &TForm_releve::EnregistrerClick);
    command(Imprimer, SpeedButton_imprime, &TForm_releve::ImprimerClick);
    command(Effacer, SpeedButton_Efface, &TForm_releve::EffacerClick);
    command(Copier, nullptr, &TForm_releve::CopierClick);
    command(Rechercher, SpeedButton_recherche, &TForm_releve::RechercherClick);
    command(Taillecaractres1, SpeedButton_Police, &TForm_releve::Taillecaractres1Click);
    command(ProprietesTCPIP, SpeedButton_IP, &TForm_releve::SpeedButton_IPClick);

    // Both signals are needed: setModified changes the flag without touching the text, and an edit
    // changes the text before the flag.
    connect(RichEdit, &QPlainTextEdit::textChanged, this, &TForm_releve::UpdateCommands);
    connect(RichEdit, &QPlainTextEdit::modificationChanged, this, &TForm_releve::UpdateCommands);

    connect(&link(), &SessionLink::accessGranted, this, &TForm_releve::onAccessGranted);
    connect(&link(), &SessionLink::accessRefused, this, &TForm_releve::ReturnToIdle);
    connect(m_readout.get(), &Readout::lineReceived, this, &TForm_releve::onLineReceived);
    connect(m_readout.get(), &Readout::progressed, this, &TForm_releve::onProgressed);
    connect(m_readout.get(), &Readout::finished, this, &TForm_releve::onFinished);

    // Sets the commands for the empty view before the first activation.
    UpdateCommands();
}

TForm_releve::~TForm_releve() = default;

void TForm_releve::FormActivate()
{
    // A freshly activated view starts out as saved.
    RichEdit->document()->setModified(false);
    ActivateSession();
    // The gauge's end is worked out again on each activation from the open site's version and
    // ModelCode.
    Gauge_progression->setRange(0, ReadoutGaugeMaximum(m_kind, siteVersion(), ModelCode));
    Menu_Reseaux->menuAction()->setEnabled(LanLink());
}

void TForm_releve::Button_connectClick()
{
    // While a session is open the button acts as Stop. It stops a running read-out, or, before the
    // read-out has started (for example while waiting for access), closes the link at once.
    if (link().state() != SessionLink::State::Idle) {
        if (m_readout->running())
            m_readout->stop();
        else
            ReturnToIdle();
        return;
    }
    // If the password is refused, the form stays idle. The site version goes to OpenLink as
    // Latin-1 bytes.
    if (AskPassword())
        OpenLink(siteVersion().toLatin1());
}

void TForm_releve::onAccessGranted()
{
    Label_progression->setText(QStringLiteral("Connexion établie, transfert en cours"));
    // Enabled again so that the same button can stop the transfer through the non-idle branch of
    // Button_connectClick.
    Button_connect->setEnabled(true);
    // The date uses the program's locale, in short format.
    const QString today = ui::ProgramLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Replaces whatever the view held: an empty line, the heading with the date, then another
    // empty line, and the received lines follow.
    setLines({QString(), m_kind.headerPrefix + today, QString()});
    // The heading alone is a new log, to be saved as well.
    RichEdit->document()->setModified(true);
    m_readout->start();
}

void TForm_releve::onLineReceived(const QString &line)
{
    // Each reply becomes its own paragraph, so lines() gives back one entry for each reply.
    RichEdit->appendPlainText(line);
}

// The count of valid replies, the final empty one included; a log longer
// than the gauge leaves it full.
void TForm_releve::onProgressed(int lineCount)
{
    // For example, with the maximum at 100 and 150 lines received, the gauge shows 100.
    Gauge_progression->setValue(std::min(lineCount, Gauge_progression->maximum()));
}

void TForm_releve::onFinished(Readout::Outcome outcome)
{
    // The link is closed before any message box opens, so the connection does not stay open while
    // the user reads it.
    ReturnToIdle();
    switch (outcome) {
    case Readout::Outcome::Completed:
        ui::ShowMessage(ui::MessageKind::Information, m_kind.endMessage);
        break;
    case Readout::Outcome::Failed:
        ui::ShowMessage(ui::MessageKind::Error, m_kind.failureMessage);
        break;
    case Readout::Outcome::Stopped:
    case Readout::Outcome::LinkLost: // the link has shown why
        break;
    }
}

// The socket failed, or the modem call has gone under the form.
void TForm_releve::onLinkLost()
{
    // The read-out is told first, so it finishes before the link under it is closed.
    m_readout->linkLost();
    ReturnToIdle();
}

// Back to idle, the TCP/IP connection closed: at the end of the log, after
// a failure, a refused access, a Stop or a lost link.
void TForm_releve::ReturnToIdle()
{
    CloseLink();
    Button_connect->setEnabled(true);
}

void TForm_releve::ExitBtnClick()
{
    // This calls the base reject directly, because this form's reject() calls back into
    // ExitBtnClick.
    ModalForm::reject();
}

void TForm_releve::reject()
{
    ui::RunCommand([this] { ExitBtnClick(); });
}

void TForm_releve::formClose()
{
    // The question is asked only for a modified, non-empty view, since UpdateCommands clears the
    // flag when the view is empty. Answering No drops the lines. The read-out is stopped whatever
    // the answer.
    if (RichEdit->document()->isModified() &&
        ui::ShowMessage(ui::MessageKind::Confirmation, m_kind.saveQuestion, ui::Buttons::YesNo) == ui::Answer::Yes)
        EnregistrerClick();
    FindDialog->close();
    m_readout->stop();
    SessionForm::formClose();
}

QString TForm_releve::filePath() const
{
    // The file is the kind's name (HISTO.TXT or CEI.TXT) in the site folder.
    return ReadoutFilePath(SiteDir, m_kind.fileName);
}

QStringList TForm_releve::lines() const
{
    // An empty document gives an empty list, not the single empty string that splitting "" would
    // give.
    if (RichEdit->document()->isEmpty())
        return {};
    return RichEdit->toPlainText().split(QLatin1Char('\n'));
}

void TForm_releve::setLines(const QStringList &lines)
{
    // Joins with the same separator that lines() splits on, so saving and reloading gives back the
    // same lines.
    RichEdit->setPlainText(lines.join(QLatin1Char('\n')));
}

// The view is changed only once the whole file has been read.
void TForm_releve::OuvrirClick()
{
    setLines(LoadReadoutLog(filePath()));
    // A log just loaded from its file counts as saved.
    RichEdit->document()->setModified(false);
}

void TForm_releve::EnregistrerClick()
{
    SaveReadoutLog(filePath(), lines());
    RichEdit->document()->setModified(false);
}

void TForm_releve::ImprimerClick()
{
    if (m_printer)
        m_printer(this, m_kind.printTitle, lines(), RichEdit->font());
}

void TForm_releve::EffacerClick()
{
    RichEdit->clear();
    // A cleared view has nothing left to save.
    RichEdit->document()->setModified(false);
}

// The whole log, however long.
void TForm_releve::CopierClick()
{
    // The whole text is selected so the user can see what was copied. The clipboard gets all of
    // toPlainText whatever the selection was.
    RichEdit->selectAll();
    QApplication::clipboard()->setText(RichEdit->toPlainText());
}

void TForm_releve::RechercherClick()
{
    FindDialog->popUp();
}

void TForm_releve::Taillecaractres1Click()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, RichEdit->font(), this);
    // Cancelling the dialog leaves the font as it was.
    if (chosen)
        RichEdit->setFont(font);
}

void TForm_releve::UpdateCommands()
{
    const bool hasLines = !RichEdit->document()->isEmpty();
    Menu_Edition->menuAction()->setEnabled(hasLines);
    for (QAction *action : {Imprimer, Effacer, Rechercher})
        action->setEnabled(hasLines);
    for (QToolButton *button : {SpeedButton_imprime, SpeedButton_Efface, SpeedButton_recherche})
        button->setEnabled(hasLines);
    // Opening is offered only on an empty view, so loading a file never overwrites received lines.
    Ouvrir->setEnabled(!hasLines);
    SpeedButton_ouvrir->setEnabled(!hasLines);
    // An emptied view has nothing to save.
    const bool unsaved = RichEdit->document()->isModified() && hasLines;
    Enregistrer->setEnabled(unsaved);
    SpeedButton_enregistre->setEnabled(unsaved);
    // Only a modified but empty view gets here. Calling setModified emits modificationChanged,
    // which runs this method once more and then finds the state consistent; the guard stops any
    // further loop.
    if (RichEdit->document()->isModified() != unsaved)
        RichEdit->document()->setModified(unsaved);
}

TForm_historique::TForm_historique(QWidget *owner, LinkEnvironment &environment, LogPrinter printer, TSite_Bd &bd)
    : TForm_releve(owner, HistoryReadout(), Profile, environment, std::move(printer), bd)
{
}

TForm_cei::TForm_cei(QWidget *owner, LinkEnvironment &environment, LogPrinter printer, TSite_Bd &bd)
    : TForm_releve(owner, RecorderReadout(), Profile, environment, std::move(printer), bd)
{
}
