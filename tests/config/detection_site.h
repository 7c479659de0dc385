#pragma once

#include "app/central_models.h"
#include "app/site_bd.h"
#include "app/site_state.h"
#include "platform/dbase/dbffile.h"
#include "tools/site_template.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

// An open site of the given model, version and equipment in a data root of
// its own, with the data module the forms reach through Site_Bd.
class DetectionSite {
public:
    explicit DetectionSite(const QString &refCent = QStringLiteral("7440"),
                           const QString &version = QStringLiteral("206/xxx"),
                           const QHash<QString, QString> &values = {})
    {
        SiteFixture site;
        site.refCent = refCent;
        site.version = version;
        site.values = values;
        WriteFixtureDataRoot(m_root.path(), {site});
        AppDir = m_root.path() + '/';
        SiteCode = site.code;
        SiteDir = SiteFolder(SiteCode);
        ModelCode = ModelCodeFromRefCent(refCent);
        Site_Bd = &m_module;
    }

    ~DetectionSite()
    {
        for (dbase::Dataset *dataset : m_module.datasets())
            dataset->close();
        Site_Bd = nullptr;
        SiteDir.clear();
    }

    QByteArray bytes(const QString &file) const
    {
        QFile table(dbase::DbfFile::findFile(SiteDir, file));
        table.open(QIODevice::ReadOnly);
        return table.readAll();
    }

    // A column's stored text at a row (from 0) of a table of the site.
    QString stored(const QString &file, int row, const QString &column) const
    {
        const dbase::DbfFile table = dbase::DbfFile::load(dbase::DbfFile::findFile(SiteDir, file));
        return table.text(row, table.fieldIndex(column));
    }

private:
    QTemporaryDir m_root;
    TSite_Bd m_module;
};

// Shows a form as the menu command does (its set-up runs) and makes its
// window the active one, so that the focus and the shortcuts work.
inline void ShowForm(QWidget &form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Replaces a field's text as a user does: select it all and type (letters
// outside ASCII arrive as the keyboard sends them, as text).
inline void Retype(QWidget *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(edit, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

template <class Widget>
Widget *Child(QWidget &form, const QString &name)
{
    auto *widget = form.findChild<Widget *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}
