// The read names each field by the captions the installer reads in its
// editor: every caption it uses stands in the editor of the field's table.

#include "support/detection_site.h"
#include "support/gui_test_main.h"

#include "config/detection/form_badge.h"
#include "config/detection/form_belcastrone.h"
#include "config/detection/form_clavier.h"
#include "config/detection/form_code.h"
#include "config/detection/form_entree.h"
#include "config/detection/form_famille.h"
#include "config/detection/form_horloge.h"
#include "config/detection/form_imprime.h"
#include "config/detection/form_lectprox.h"
#include "config/detection/form_mesauto.h"
#include "config/detection/form_parametre.h"
#include "config/detection/form_secteur.h"
#include "config/detection/form_sortie.h"
#include "config/detection/form_video.h"
#include "config/transmission/form_automate.h"
#include "config/transmission/form_reseau.h"
#include "config/transmission/form_sarbonel.h"
#include "config/transmission/form_trans.h"
#include "transfer/send/field_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>

namespace {

// A caption as the installer reads it: without its shortcut mark, its
// blanks and its closing colon.
QString Plain(QString text)
{
    // The doubled ampersand stands for a literal one. It is parked as 0x01 so that removing the
    // shortcut marks spares it, then put back. "Sécurité && Wi-Fi" becomes "Sécurité & Wi-Fi", and
    // "&Nom :" becomes "Nom :".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    // simplified joins a caption spread over several lines into one, with single spaces.
    text = text.simplified();
    if (text.endsWith(u':'))
        text.chop(1);
    // trimmed is needed after the chop because "Nom :" leaves "Nom " once the colon is gone.
    return text.trimmed();
}

// Every caption a window shows: titles, frames, labels, buttons, tabs and
// grid headings.
QSet<QString> CaptionsOf(QWidget &form)
{
    // The window title counts as a caption, so a field can be named by its editor's title.
    QSet<QString> captions{Plain(form.windowTitle())};
    for (const QGroupBox *group : form.findChildren<QGroupBox *>())
        captions << Plain(group->title());
    for (const QLabel *label : form.findChildren<QLabel *>())
        captions << Plain(label->text());
    for (const QAbstractButton *button : form.findChildren<QAbstractButton *>())
        captions << Plain(button->text());
    for (const QTabBar *tabs : form.findChildren<QTabBar *>())
        for (int i = 0; i < tabs->count(); ++i)
            captions << Plain(tabs->tabText(i));
    // Grid headings come from each view's model, one per column. A view without a model adds
    // nothing.
    for (const QAbstractItemView *view : form.findChildren<QAbstractItemView *>())
        if (const QAbstractItemModel *model = view->model())
            for (int c = 0; c < model->columnCount(); ++c)
                captions << Plain(model->headerData(c, Qt::Horizontal).toString());
    return captions;
}

// The form is built without a parent and ShowForm is called before the captions are gathered, so
// the captions read are the ones present after it returns.
template <typename Form>
QSet<QString> EditorCaptions()
{
    Form form(nullptr);
    ShowForm(form);
    return CaptionsOf(form);
}

// The editor of a table's fields; the zones vidéo editor shows ZV.
QSet<QString> CaptionsOfEditor(const QString &file, const QString &column)
{
    // The table is rebuilt on each call. Several tables share one editor: both code tables use
    // TForm_code, four tables use TForm_Trans and three use TForm_reseau.
    const QHash<QString, std::function<QSet<QString>()>> editors{
        {"SECTEUR.DBF", EditorCaptions<TForm_secteur>},    {"ENTREE.DBF", EditorCaptions<TForm_Entree>},
        {"SORTIE.DBF", EditorCaptions<TForm_sortie>},      {"CLAVIER.DBF", EditorCaptions<TForm_clavier>},
        {"PARAMETR.DBF", EditorCaptions<TForm_parametre>}, {"CODE_20.DBF", EditorCaptions<TForm_code>},
        {"CODE_100.DBF", EditorCaptions<TForm_code>},      {"FAMILLE.DBF", EditorCaptions<TForm_famille>},
        {"MESAUTO.DBF", EditorCaptions<TForm_mesauto>},    {"HORLOGE.DBF", EditorCaptions<TForm_horloge>},
        {"BADG_20.DBF", EditorCaptions<TForm_Badge>},      {"BADG_100.DBF", EditorCaptions<TForm_Badge>},
        {"PROX.DBF", EditorCaptions<TForm_LectProx>},      {"IMPRIME.DBF", EditorCaptions<TForm_imprime>},
        {"SARBONEL.DBF", EditorCaptions<TForm_sarbonel>},  {"DEST.DBF", EditorCaptions<TForm_Trans>},
        {"GENER.DBF", EditorCaptions<TForm_Trans>},        {"GENER1.DBF", EditorCaptions<TForm_Trans>},
        {"COD_ENT.DBF", EditorCaptions<TForm_Trans>},      {"BELCRONE.DBF", EditorCaptions<TForm_belcastrone>},
        {"AUTOMATE.DBF", EditorCaptions<TForm_automate>},  {"RESEAU.DBF", EditorCaptions<TForm_reseau>},
        {"DEST_IP.DBF", EditorCaptions<TForm_reseau>},     {"CANAL_IP.DBF", EditorCaptions<TForm_reseau>},
    };
    // The ZV column of ENTREE.DBF is checked before the table lookup, because its captions come
    // from another editor than the rest of ENTREE.DBF.
    if (file == u"ENTREE.DBF" && column == u"ZV")
        return EditorCaptions<TForm_Video>();
    // A table without an editor throws instead of giving an empty set, so it cannot pass as having
    // no captions.
    if (!editors.contains(file))
        throw std::logic_error("no editor for " + file.toStdString());
    return editors.value(file)();
}

} // namespace

// Each test function has a matching _data function that supplies its rows, following the QtTest
// naming rule. m_captions lives across all rows of the one test object, so each editor is opened
// only once.
class TestFieldNames : public QObject {
    Q_OBJECT
private slots:
    void captionsStandInTheEditor_data();
    void captionsStandInTheEditor();
    void names_data();
    void names();

private:
    // Filled only by captionsStandInTheEditor, the first time a row asks for a key not yet
    // present.
    QHash<QString, QSet<QString>> m_captions; // by table, and " ZV" for the zones vidéo editor
};

void TestFieldNames::captionsStandInTheEditor_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("record");
    // One row per named column. The row's name joins file, column and record with spaces, so each
    // row can be told apart in the output.
    for (const auto &[file, column, record] : NamedColumns())
        QTest::newRow(qPrintable(file + ' ' + column + ' ' + record)) << file << column << record;
}

void TestFieldNames::captionsStandInTheEditor()
{
    QFETCH(QString, file);
    QFETCH(QString, column);
    QFETCH(QString, record);
    // A column without an editor field fails the row here, before any editor is opened.
    const std::optional<EditorField> field = FindEditorField(file, column, record);
    QVERIFY(field);
    // Each editor is opened once, over a 7441, which has every editor
    // (readers and badges included).
    const QString editor = file + (column == u"ZV" ? QStringLiteral(" ZV") : QString());
    if (!m_captions.contains(editor)) {
        // The captions are gathered while this site object exists, and it is destroyed at the end
        // of the block.
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"),
                           {{"LP_ADR00", "O"}, {"CL_ADR00", "O"}, {"ES_ADR01", "O"}});
        m_captions.insert(editor, CaptionsOfEditor(file, column));
    }
    const QSet<QString> &captions = m_captions[editor];
    // A step's number is no caption of its own; a sector's stands beside
    // the caption of its series ("Conditions par Secteur" over "1" .. "8").
    QString caption = QString(field->caption).remove(QRegularExpression(QStringLiteral(" du pas \\d+$")));
    // Only one trailing digit is matched. "Conditions par Secteur 3" splits into "Conditions par
    // Secteur" and "3", and the split is used only when the whole caption is not shown as is.
    const QRegularExpressionMatch numbered = QRegularExpression(QStringLiteral("^(.+) (\\d)$")).match(caption);
    if (numbered.hasMatch() && !captions.contains(caption)) {
        QVERIFY2(captions.contains(numbered.captured(2)), qPrintable(caption));
        caption = numbered.captured(1);
    }
    // An empty page or group means the field has none, so it is skipped. A failure lists every
    // caption of the editor joined by '|'.
    for (const QString &shown : {field->page, field->group, caption})
        QVERIFY2(shown.isEmpty() || captions.contains(shown),
                 qPrintable(QStringLiteral("« %1 » not in %2").arg(shown, QStringList(captions.values()).join('|'))));
}

// Each expected name joins its parts with ", ": the page as "page X" where the editor has pages,
// then groups, then the caption. Most rows end with the record in parentheses, but not the
// GENER.DBF rows nor the empty records.
void TestFieldNames::names_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("name");
    QTest::newRow("sector condition") << "SECTEUR.DBF"
                                      << "C4"
                                      << "SECTEUR 2"
                                      << "Condition par Secteur, C4 (SECTEUR 2)";
    QTest::newRow("family right") << "FAMILLE.DBF"
                                  << "DROIT"
                                  << "Famille 1"
                                  << "Droits (Famille 1)";
    QTest::newRow("input function") << "ENTREE.DBF"
                                    << "FONCTION"
                                    << "013"
                                    << "Fonctions (013)";
    QTest::newRow("acknowledgement, on its page") << "GENER.DBF"
                                                  << "ACQUIT"
                                                  << "Paramètres généraux"
                                                  << "page Généraux, Mode Acquit";
    QTest::newRow("destination protocol") << "DEST.DBF"
                                          << "PROTOCOLE"
                                          << "Destination 2"
                                          << "page Destinataires, Protocole (Destination 2)";
    QTest::newRow("schedule day") << "HORLOGE.DBF"
                                  << "J12"
                                  << "Horloge 1"
                                  << "Cycles horaires, Jours. du pas 12 (Horloge 1)";
    QTest::newRow("one-row table") << "PARAMETR.DBF"
                                   << "BANNIERE"
                                   << ""
                                   << "Libellé bannière";
    // The cyclic test's days, in each table that holds them.
    QTest::newRow("transmitter cyclic test days") << "GENER.DBF"
                                                  << "TC_DUR_J"
                                                  << "Paramètres généraux"
                                                  << "page Généraux, Test cyclique RTC, Durée";
    QTest::newRow("GSM cyclic test days") << "SARBONEL.DBF"
                                          << "TC_DUR_J"
                                          << ""
                                          << "Test cyclique GSM, Durée";
    // The network's fields by their page, its IP destinations by the tab or
    // group that shows each row.
    QTest::newRow("APN") << "RESEAU.DBF"
                         << "APN_GPRS"
                         << "Enregistrement 18"
                         << "page Réseaux, Connexion paramétrage GPRS, Point d'accès APN";
    QTest::newRow("DDNS host") << "RESEAU.DBF"
                               << "NOM_DDNS"
                               << "Enregistrement 3"
                               << "page Portail quilor, Service adresses IP dynamiques, Nom d'hôte ou de site";
    QTest::newRow("IP destination 2's address") << "DEST_IP.DBF"
                                                << "ADR_IP_TLS"
                                                << "Destination IP 2"
                                                << "page Destinataires, Destinataire 2, Adresse IP ou nom de domaine";
    QTest::newRow("GPRS link test's commands") << "DEST_IP.DBF"
                                               << "CMDE_T_TLS"
                                               << "Destination IP 2"
                                               << "page Test liaison, Réseau GPRS, Autoriser les commandes du PC de sécurité";
    QTest::newRow("monitoring address") << "DEST_IP.DBF"
                                        << "MONITORING"
                                        << "Destination IP 1"
                                        << "page Monitoring, Réseau LAN/WAN, Adresse IP";
    QTest::newRow("message channel") << "CANAL_IP.DBF"
                                     << "DEST_2"
                                     << "05"
                                     << "page Emails / SMS, Identifiant, Evénements, Dest. 2 (05)";
    // The fields once named by their columns.
    QTest::newRow("answer condition of sector 3") << "GENER.DBF"
                                                  << "REP_ASS3"
                                                  << "Paramètres généraux"
                                                  << "page Généraux, Réponse transmetteur, Conditions par Secteur 3";
    QTest::newRow("event condition of sector 8") << "GENER.DBF"
                                                 << "EV_ASS8"
                                                 << ""
                                                 << "page Généraux, Transmission Evénements, Conditions par Secteur 8";
    QTest::newRow("arming condition of sector 1") << "GENER.DBF"
                                                  << "MA_ASS1"
                                                  << ""
                                                  << "page Généraux, Transmission M/A, Conditions par Secteur 1";
    QTest::newRow("code under duress") << "CODE_20.DBF"
                                       << "CONT"
                                       << "004"
                                       << "Contrainte (004)";
    QTest::newRow("code's right") << "CODE_100.DBF"
                                  << "DROIT"
                                  << "012"
                                  << "Droits modifications (012)";
    QTest::newRow("code's family") << "CODE_100.DBF"
                                   << "FAMILLE"
                                   << "012"
                                   << "Famille (012)";
    QTest::newRow("badge's family") << "BADG_20.DBF"
                                    << "FAMILLE"
                                    << "007"
                                    << "Famille (007)";
    QTest::newRow("automaton delay") << "AUTOMATE.DBF"
                                     << "TEMPO"
                                     << "PAS 05"
                                     << "MODE, Temporisation 000..240s (PAS 05)";
    QTest::newRow("family's step validation") << "FAMILLE.DBF"
                                              << "E4"
                                              << "Famille 2"
                                              << "Restrictions horaires, Validation. du pas 4 (Famille 2)";
    QTest::newRow("family's step time") << "FAMILLE.DBF"
                                        << "H20"
                                        << "Famille 2"
                                        << "Restrictions horaires, Heure. du pas 20 (Famille 2)";
    QTest::newRow("automatic arming's step action") << "MESAUTO.DBF"
                                                    << "E1"
                                                    << "Secteur 1"
                                                    << "Cycles horaires, Actions. du pas 1 (Secteur 1)";
    QTest::newRow("clock's step time") << "HORLOGE.DBF"
                                       << "H7"
                                       << "Horloge 2"
                                       << "Cycles horaires, Heure. du pas 7 (Horloge 2)";
    QTest::newRow("clock's step action") << "HORLOGE.DBF"
                                         << "E7"
                                         << "Horloge 2"
                                         << "Cycles horaires, Actions. du pas 7 (Horloge 2)";
    QTest::newRow("transmitter's input") << "COD_ENT.DBF"
                                         << "ENT"
                                         << "013"
                                         << "page Destinataires, Codes centrale et points détection, Ent (013)";
    // The network's accounts that no editor shows keep their columns.
    QTest::newRow("a column no editor shows") << "RESEAU.DBF"
                                              << "CENTRE_SMS"
                                              << ""
                                              << "CENTRE_SMS";
}

// The name must match exactly, punctuation and non-ASCII letters included.
void TestFieldNames::names()
{
    QFETCH(QString, file);
    QFETCH(QString, column);
    QFETCH(QString, record);
    QFETCH(QString, name);
    QCOMPARE(EditorFieldName(file, column, record), name);
}

VARNELIS_UI_TEST_MAIN(TestFieldNames)
#include "test_field_names.moc"
