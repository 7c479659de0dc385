/*
 * Checks that the voice vocabulary's three mappings agree. MotText turns a number 0–229 into its
 * text, MotNumberFromText turns a text back into its number, and MotListIndexFromNumber gives the
 * number's item in MotListTexts. The round trips cover every number and every list item, with the
 * listed exceptions: words spoken alike, one number the list lacks, and one list text no number
 * takes. A table of known words pins exact numbers and items. readBackTexts checks that
 * VoiceWordText matches MotText everywhere except word 106's long spelling.
 */
#include "site/voice_words.h"

#include <QTest>

// The voice vocabulary: word numbers, their texts and the editor's list.
class TestVoiceWords : public QObject {
    Q_OBJECT
private slots:
    void everyWordRoundTrips();
    void everyListItemRoundTrips();
    void knownWords_data();
    void knownWords();
    void readBackTexts();
};

void TestVoiceWords::everyWordRoundTrips()
{
    // The vocabulary holds exactly 230 texts, so the loop below covers every number.
    QCOMPARE(MotTexts().size(), 230);
    for (int number = 0; number < 230; ++number) {
        const QString text = *MotText(number);
        // The two words spoken alike come back as the first of them.
        const int expected = number == 201 ? 66 : number == 220 ? 219 : number;
        // Numbers 201 and 220 share their texts with 66 and 219, so the lookup returns the lower
        // number.
        QCOMPARE(MotNumberFromText(text), std::optional<int>(expected));
        const std::optional<int> item = MotListIndexFromNumber(number);
        if (number == 104) {
            QVERIFY(!item); // a word the list lacks
            continue;
        }
        QVERIFY2(item, qPrintable(text));
        QCOMPARE(MotListTexts().at(*item), text);
    }
}

void TestVoiceWords::everyListItemRoundTrips()
{
    // The list holds one more entry than the vocabulary: item 0 is an empty text, and items 1 to
    // 230 carry words.
    QCOMPARE(MotListTexts().size(), 231);
    QVERIFY(MotListTexts().first().isEmpty());
    for (int item = 1; item <= 230; ++item) {
        const QString text = MotListTexts().at(item);
        const std::optional<int> number = MotNumberFromText(text);
        if (text == QStringLiteral("ZEPHORT")) {
            QVERIFY(!number); // refused, never stored under another number
            continue;
        }
        QVERIFY2(number, qPrintable(text));
        // The second "Est" and the second "Réservé" show as the first.
        const int expected = item == 90 ? 89 : item == 182 ? 181 : item;
        QCOMPARE(MotListIndexFromNumber(*number), std::optional<int>(expected));
    }
}

void TestVoiceWords::knownWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // -1: no number
    QTest::addColumn<int>("item");   // -1: no item
    QTest::newRow("Alarme") << "Alarme" << 105 << 5;
    QTest::newRow("Zone") << "Zone" << 54 << 230;
    QTest::newRow("Enregistrement 1") << "Enregistrement 1" << 221 << 77;
    QTest::newRow("Enregistrement 9") << "Enregistrement 9" << 229 << 85;
    QTest::newRow("GSM") << "GSM" << 203 << 107;
    QTest::newRow("Transmetteur") << "Transmetteur" << 218 << 212;
    QTest::newRow("Dialogue") << "Dialogue" << 113 << 64;
    QTest::newRow("Est") << "Est" << 66 << 89;
    QTest::newRow("Réservé") << "Réservé" << 219 << 181;
    QTest::newRow("Zéro") << "Zéro" << 0 << 229;
    // Both spellings of word 106 find the same number and item: the short one from MotText and the
    // long one from VoiceWordText.
    QTest::newRow("word 106") << "Mrci faire néc." << 106 << 145;
    QTest::newRow("word 106, long spelling") << "Merci faire néc." << 106 << 145;
    // BRUSKAN has a number but no list item, while ZEPHORT sits in the list with no number at all.
    QTest::newRow("BRUSKAN") << "BRUSKAN" << 104 << -1;
    QTest::newRow("ZEPHORT") << "ZEPHORT" << -1 << -1;
    // Lookups are exact: a changed letter case, a trailing blank or an empty text finds no number.
    QTest::newRow("case differs") << "alarme" << -1 << -1;
    QTest::newRow("padded") << "Alarme " << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
}

void TestVoiceWords::knownWords()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(int, item);
    const std::optional<int> found = MotNumberFromText(text);
    QCOMPARE(found.value_or(-1), number);
    if (found)
        QCOMPARE(MotListIndexFromNumber(*found).value_or(-1), item);
    // Numbers outside 0–229 give neither a text nor a list item. The check runs on every row,
    // whatever its text.
    for (const int outside : {-1, 230, 255})
        QVERIFY(!MotText(outside) && !MotListIndexFromNumber(outside));
}

// Reading a central's configuration stores the same texts, but word 106
// spelled out.
void TestVoiceWords::readBackTexts()
{
    for (int number = 0; number < 230; ++number) {
        if (number != 106)
            QCOMPARE(VoiceWordText(number), MotText(number));
    }
    QCOMPARE(VoiceWordText(106), std::optional(QStringLiteral("Merci faire néc.")));
    // The long spelling still reads back as 106, so a configuration read from a central maps to
    // the same word.
    QCOMPARE(MotNumberFromText(*VoiceWordText(106)), std::optional(106));
    QCOMPARE(VoiceWordText(230), std::nullopt);
    QCOMPARE(VoiceWordText(-1), std::nullopt);
}

QTEST_GUILESS_MAIN(TestVoiceWords)
#include "test_voice_words.moc"
