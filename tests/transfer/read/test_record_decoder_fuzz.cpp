// The record decoders on many replies made of the requests' own items with
// random value bytes, and on plain random bytes: the same checks as the
// libFuzzer target, run in every build.

#include "record_decoder_checks.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Value bytes as a central's replies hold them, and some that no rule takes.
quint8 valueByte(QRandomGenerator &random)
{
    static const QByteArray usual = QByteArray::fromHex("101112131415 0e0f 49 4f4e 30313233343536373839 "
                                                        "8088 9299 a3a4 b0c5 d9da f0f3 ff 81 9d 7f 01 1f e9");
    return random.bounded(4) == 0 ? quint8(random.bounded(256)) : quint8(usual.at(random.bounded(usual.size())));
}

// An input for DecodersHold: the block and request bytes, then items that
// start as the request's own (index and letter), or of another record.
QByteArray structuredInput(QRandomGenerator &random)
{
    QByteArray input;
    input.append(char(random.bounded(256)));
    input.append(char(random.bounded(256)));
    const auto &reader = record_decoder_checks::readers().at(quint8(input[0]) % record_decoder_checks::readers().size());
    const int model = 1 + (quint8(input[1]) & 0x7) % 6;
    const ReadTables tables = record_decoder_checks::templateTables(reader.file(model));
    const QList<ReadRequest> requests = reader.build({model, "307/xxx", {}}, tables);
    if (requests.isEmpty())
        return input;
    const QByteArrayList asked = requests.at((quint8(input[1]) >> 3) % requests.size()).payload.split('\n').mid(1);
    const int items = random.bounded(asked.size() + 2);
    for (int i = 0; i < items; ++i) {
        QByteArray item = asked.at(random.bounded(asked.size())).mid(1);
        if (!item.isEmpty() && random.bounded(20) == 0)
            item[0] = char(item[0] + 1);
        const int length = random.bounded(random.bounded(3) == 0 ? 80 : 10);
        for (int n = 0; n < length; ++n)
            item.append(char(valueByte(random)));
        input.append(item);
        if (i + 1 < items)
            input.append('\n');
    }
    return input;
}

} // namespace

class TestRecordDecoderFuzz : public QObject {
    Q_OBJECT

private slots:
    void structuredReplies();
    void randomBytes();
};

void TestRecordDecoderFuzz::structuredReplies()
{
    QRandomGenerator random(29);
    int taken = 0;
    for (int run = 0; run < 20000; ++run) {
        const QByteArray input = structuredInput(random);
        QVERIFY2(record_decoder_checks::DecodersHold(reinterpret_cast<const quint8 *>(input.constData()),
                                                    size_t(input.size())),
                 input.toHex(' ').constData());
        ++taken;
    }
    QCOMPARE(taken, 20000);
}

void TestRecordDecoderFuzz::randomBytes()
{
    QRandomGenerator random(2029);
    for (int run = 0; run < 20000; ++run) {
        QByteArray input(random.bounded(120), Qt::Uninitialized);
        for (char &byte : input)
            byte = char(random.bounded(256));
        QVERIFY2(record_decoder_checks::DecodersHold(reinterpret_cast<const quint8 *>(input.constData()),
                                                    size_t(input.size())),
                 input.toHex(' ').constData());
    }
}

QTEST_GUILESS_MAIN(TestRecordDecoderFuzz)
#include "test_record_decoder_fuzz.moc"
