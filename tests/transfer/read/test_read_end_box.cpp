// The box that ends a read, as the installer sees it on the smallest screen
// the program is made for (1024 x 768): every value a send would refuse
// named by its editor's caption, at most eight under a heading, the box whole
// inside the screen and its button within reach. A text taller than the
// screen scrolls in its box.

#include "read_form_bench.h"

#include "support/offscreen_screen.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>

namespace {

// Answers the question of the read (replace the parameters) and shows the
// other boxes as the program does, looking at each while it is up.
class ShownBoxes final : public ui::MessageSink {
public:
    ShownBoxes()
        : m_previous(ui::SetMessageSink(this))
    {
    }
    ~ShownBoxes() override { ui::SetMessageSink(m_previous); }
    ShownBoxes(const ShownBoxes &) = delete;
    ShownBoxes &operator=(const ShownBoxes &) = delete;

    void beep() override {}
    ui::Answer show(const ui::Message &message) override
    {
        if (message.buttons == ui::Buttons::YesNo)
            return ui::Answer::Yes;
        ui::MessageSink *self = ui::SetMessageSink(nullptr);
        const ui::Answer answer = ui::ShowMessage(message);
        ui::SetMessageSink(self);
        return answer;
    }

private:
    ui::MessageSink *m_previous;
};

// What the installer sees of the box shown: its text, and what stands
// outside the screen's available area or out of reach.
struct SeenBox {
    QString text;
    bool scrolls = false;
    QStringList faults;
};

void LookAt(QMessageBox *box, SeenBox &seen)
{
    QVERIFY(QTest::qWaitForWindowExposed(box));
    const QRect area = box->screen()->availableGeometry();
    const QRect frame = box->frameGeometry();
    if (!area.contains(frame))
        seen.faults << QStringLiteral("box %1,%2 %3x%4 outside the screen")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height());
    auto *shown = box->findChild<QLabel *>(QStringLiteral("Label_texte"));
    seen.text = shown ? shown->text() : box->text();
    seen.scrolls = box->findChild<QScrollArea *>() != nullptr;
    QAbstractButton *button = box->buttons().value(0);
    QVERIFY(button);
    const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (!button->isVisible() || !area.contains(place))
        seen.faults << QStringLiteral("button %1 out of reach").arg(button->text());
}

// Looks at the next message box that shows, then closes it with its button,
// clicked where it stands.
void LookAtNextBox(SeenBox &seen)
{
    QTimer::singleShot(20, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            LookAtNextBox(seen);
            return;
        }
        LookAt(box, seen);
        if (QAbstractButton *button = box->buttons().value(0))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->reject();
    });
}

} // namespace

class TestReadEndBox : public QObject {
    Q_OBJECT
private slots:
    void valuesRefusedForSend();
    void valueRefusedForSendNamedOnce_data();
    void valueRefusedForSendNamedOnce();
    void oneRowTableValueRefusedForSendNamedOnce();
    void textTallerThanTheScreen();
};

// Twelve names a send refuses (each holds a control character): eight are
// named, by their editor's caption, and the others counted.
void TestReadEndBox::valuesRefusedForSend()
{
    FormBench bench("7440", "307/xxx", 2);
    const QStringList blocks{"Secteurs", "Codes"};
    bench.holdSite(blocks);
    QList<QByteArray> names;
    for (int n = 0; n < 6; ++n) {
        names << QByteArray("\n\x16") + char(0x10 + n) + "dAB\x05" + char('1' + n);
        names << QByteArray("\n\x13") + char(0x10 + n) + "dCode\x05" + char('1' + n);
    }
    bench.central.holdConfiguration(names);
    bench.choose(blocks);
    ShownBoxes boxes;
    SeenBox seen;
    LookAtNextBox(seen);
    QVERIFY(bench.connectAndWait());
    QCOMPARE(seen.text, QStringLiteral("Fin de transmission\n\n"
                                       "Valeurs refusées à l'envoi vers la centrale :\n"
                                       "Secteurs, Nom (SECTEUR 1) : «\u00A0AB<0x05>1\u00A0»\n"
                                       "Secteurs, Nom (SECTEUR 2) : «\u00A0AB<0x05>2\u00A0»\n"
                                       "Secteurs, Nom (SECTEUR 3) : «\u00A0AB<0x05>3\u00A0»\n"
                                       "Secteurs, Nom (SECTEUR 4) : «\u00A0AB<0x05>4\u00A0»\n"
                                       "Secteurs, Nom (SECTEUR 5) : «\u00A0AB<0x05>5\u00A0»\n"
                                       "Secteurs, Nom (SECTEUR 6) : «\u00A0AB<0x05>6\u00A0»\n"
                                       "Codes, Nom (001) : «\u00A0Code<0x05>1\u00A0»\n"
                                       "Codes, Nom (002) : «\u00A0Code<0x05>2\u00A0»\n"
                                       "et 4 autres valeurs."));
    QVERIFY(!seen.scrolls);
    QCOMPARE(seen.faults, QStringList());
    bench.verifyIdle();
}

// A value the central holds whose byte no send can carry is kept, and named
// once, as its editor shows it: with the values the send refuses, not also
// with those it sends back otherwise.
void TestReadEndBox::valueRefusedForSendNamedOnce_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<QString>("named");
    // A delay below its range, 0x04 being a byte of the frame's own.
    QTest::newRow("sector delay") << QStringLiteral("Secteurs") << QByteArray("\n\x16\x11" "e\x04")
                                  << QStringLiteral("Secteurs, Temporisation de 1..240s, Entrée (SECTEUR 2) : «\u00A0-11\u00A0»");
    // A code's duress flag.
    QTest::newRow("code duress flag") << QStringLiteral("Codes") << QByteArray("\n\x13\x12t\x05")
                                      << QStringLiteral("Codes, Contrainte (003) : «\u00A0<0x05>\u00A0»");
}

void TestReadEndBox::valueRefusedForSendNamedOnce()
{
    QFETCH(QString, block);
    QFETCH(QByteArray, held);
    QFETCH(QString, named);
    FormBench bench("7440", "307/xxx", 2);
    const QStringList blocks{block};
    bench.holdSite(blocks);
    bench.central.holdConfiguration({held});
    bench.choose(blocks);
    ShownBoxes boxes;
    SeenBox seen;
    LookAtNextBox(seen);
    QVERIFY(bench.connectAndWait());
    QCOMPARE(seen.text, QStringLiteral("Fin de transmission\n\n"
                                       "Valeurs refusées à l'envoi vers la centrale :\n") + named);
    QCOMPARE(seen.faults, QStringList());
    bench.verifyIdle();
}

// The same for the fields of a table of one row: the transmitter's cyclic
// test of -3 days and the GSM interface's number length of -3 (the byte
// 0x0D, which no send can carry) are each named once, with the values the
// send refuses.
void TestReadEndBox::oneRowTableValueRefusedForSendNamedOnce()
{
    FormBench bench("7440", "307/xxx", 2);
    const QStringList blocks{"Transmetteur", "Interface GSM"};
    bench.holdSite(blocks);
    // The transmitter's general item as sent, its cyclic test's period byte
    // (after the flags, the call-back, the rings, the eight sectors'
    // conditions and the prefix) in days.
    QByteArray general;
    for (const SimulatedCentral::Item &held : bench.central.items())
        if (held.command == 0x19 && held.letter == 'g')
            general = held.value;
    constexpr qsizetype period = 3 + 16 + 2 + 8 + 4;
    QVERIFY(general.size() > period);
    general[period] = '\x0d';
    bench.central.holdConfiguration({"\n\x19g" + general, QByteArray("\n\x1c" "f\x0d\x11")});
    bench.choose(blocks);
    ShownBoxes boxes;
    SeenBox seen;
    LookAtNextBox(seen);
    QVERIFY(bench.connectAndWait());
    QCOMPARE(seen.text, QStringLiteral("Fin de transmission\n\n"
                                       "Valeurs refusées à l'envoi vers la centrale :\n"
                                       "Transmetteur, page Généraux, Test cyclique RTC, Durée : «\u00A0-3\u00A0»\n"
                                       "Interface GSM, Format numéro téléphone RTC, Longueur numéro : «\u00A0-3\u00A0»"));
    QCOMPARE(seen.faults, QStringList());
    bench.verifyIdle();
}

// A box whose text would pass the screen's height shows it whole in a part
// that scrolls, the box and its button inside the screen.
void TestReadEndBox::textTallerThanTheScreen()
{
    QStringList lines;
    for (int n = 1; n <= 90; ++n)
        lines << QStringLiteral("Ligne %1 d'un texte plus haut que l'écran.").arg(n);
    const QString text = lines.join(QLatin1Char('\n'));
    QWidget owner;
    ShowForm(owner);
    SeenBox seen;
    LookAtNextBox(seen);
    ui::ShowMessage(ui::MessageKind::Information, text);
    QCOMPARE(seen.text, text);
    QVERIFY(seen.scrolls);
    QCOMPARE(seen.faults, QStringList());
}

int main(int argc, char *argv[])
{
    QTemporaryDir configuration;
    if (!UseOffscreenScreen(configuration, QSize(1024, 768))) {
        qCritical("no screen of 1024 x 768");
        return 1;
    }
    ui::Application app(argc, argv);
    TestReadEndBox test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_read_end_box.moc"
