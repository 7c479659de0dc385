// Linked into every test program: widget tests run on Qt's offscreen
// platform unless QT_QPA_PLATFORM asks for another (to watch a test run),
// and each test function may take as long as the whole program is given
// (VARNELIS_TEST_TIMEOUT, in seconds): Qt's test library would otherwise
// stop a function after five minutes, short of a sanitizer build's limit.
// Either is left as the environment sets it.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool testProgramDefaults = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(VARNELIS_TEST_TIMEOUT * 1000));
    return true;
}();

} // namespace
