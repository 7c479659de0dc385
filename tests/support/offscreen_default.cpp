// Linked into every test program: widget tests run on Qt's offscreen
// platform unless QT_QPA_PLATFORM asks for another (to watch a test run).
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool offscreenByDefault = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    return true;
}();

} // namespace
