#pragma once

// "Relevé Historique" and "Relevé contrôleur enregistreur": the read-outs of
// a central's event history and of its recorder. One form serves both; the
// table ReadoutFormKind holds what differs. The form reads the log line by
// line into its view (Readout does the exchange), and keeps, saves in the
// site folder, reloads, prints, copies and searches the lines.

#include "link/forms/session_form.h"
#include "transfer/read/readout.h"

#include <QFont>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QToolButton;

namespace ui {
class FindDialog;
}

// What the history and the recorder forms do differently.
struct ReadoutFormKind {
    QString objectName;     // "Form_historique"
    QString caption;        // the window's title
    ReadoutLog log;         // the requests' command byte
    QString headerPrefix;   // the log's heading, before the date
    QString endMessage;     // the whole log has come
    QString failureMessage; // three requests without a reply
    QString saveQuestion;   // closing with unsaved lines
    QString fileName;       // the log file in the site folder
    QString printTitle;     // the print job's name
    // Hides "&Connexion" when the modem call it ran over ends; otherwise the
    // button is enabled again.
    bool hidesConnectWhenCallEnds = true;
    // The gauge counts to 100 for a 7411/7412 before the 307 firmware.
    bool smallGaugeForOldModel4 = false;
};

const ReadoutFormKind &HistoryReadout();
const ReadoutFormKind &RecorderReadout();

// The gauge's end for a read-out of that kind on the open site's central.
int ReadoutGaugeMaximum(const ReadoutFormKind &kind, const QString &version, int modelCode);

// Prints the log; the program hands the report engine's printing to the form.
using LogPrinter =
    std::function<void(QWidget *owner, const QString &title, const QStringList &lines, const QFont &font)>;

class TForm_releve : public SessionForm {
    Q_OBJECT
public:
    TForm_releve(QWidget *owner, const ReadoutFormKind &kind, SessionProfile profile, LinkEnvironment &environment,
                 LogPrinter printer, TSite_Bd &bd);
    ~TForm_releve() override;

    const ReadoutFormKind &kind() const { return m_kind; }
    Readout &readout() { return *m_readout; }

    // The view's lines, as saved and printed.
    QStringList lines() const;

    QMenuBar *MainMenu;
    QMenu *Menu_Fichier;
    QMenu *Menu_Edition;
    QMenu *Menu_Reseaux;
    QAction *Ouvrir;
    QAction *Enregistrer;
    QAction *Imprimer;
    QAction *Quitter;
    QAction *Effacer;
    QAction *Copier;
    QAction *Rechercher;
    QAction *Taillecaractres1;
    QAction *ProprietesTCPIP;

    QToolButton *ExitBtn;
    QToolButton *SpeedButton_ouvrir;
    QToolButton *SpeedButton_enregistre;
    QToolButton *SpeedButton_imprime;
    QToolButton *SpeedButton_Efface;
    QToolButton *SpeedButton_Police;
    QToolButton *SpeedButton_recherche;

    QPlainTextEdit *RichEdit;
    ui::FindDialog *FindDialog;

    void Button_connectClick() override;
    void ExitBtnClick();
    void OuvrirClick();
    void EnregistrerClick();
    void ImprimerClick();
    void EffacerClick();
    void CopierClick();
    void RechercherClick();
    void Taillecaractres1Click();

    // Escape leaves as the exit button does.
    void reject() override;

protected:
    void formClose() override;
    void FormActivate() override;
    void onLinkLost() override;

private:
    // Enables the commands that the view's content allows.
    void UpdateCommands();
    void ReturnToIdle();
    void onAccessGranted();
    void onLineReceived(const QString &line);
    void onProgressed(int lineCount);
    void onFinished(Readout::Outcome outcome);
    void setLines(const QStringList &lines);
    QString filePath() const;

    const ReadoutFormKind &m_kind;
    LogPrinter m_printer;
    std::unique_ptr<Readout> m_readout;
};

class TForm_historique final : public TForm_releve {
    Q_OBJECT
public:
    // The session's timings; tests shorten them.
    static inline SessionProfile Profile = SessionProfiles::History();

    TForm_historique(QWidget *owner, LinkEnvironment &environment, LogPrinter printer, TSite_Bd &bd = *Site_Bd);
};

class TForm_cei final : public TForm_releve {
    Q_OBJECT
public:
    static inline SessionProfile Profile = SessionProfiles::Recorder();

    TForm_cei(QWidget *owner, LinkEnvironment &environment, LogPrinter printer, TSite_Bd &bd = *Site_Bd);
};

extern TForm_historique *Form_historique;
extern TForm_cei *Form_cei;
