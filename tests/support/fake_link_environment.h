/*
 * Stands in for the link's settings and dialogs in tests: each getter returns the public field a
 * test set, each setter writes that field back, and every message or error is appended to
 * `messages` for the test to check.
 */
#pragma once

#include "link/link_environment.h"

#include <QStringList>

// Settings held in memory and message boxes recorded as "title|text".
class FakeLinkEnvironment : public LinkEnvironment {
public:
    QString com;
    std::optional<LanSettings> lan;
    ModemSettings modem;
    std::optional<RemoteSiteRow> site;
    QStringList messages;

    QString comPort() override { return com; }
    void setComPort(const QString &port) override { com = port; }
    std::optional<LanSettings> lanSettings() override { return lan; }
    ModemSettings modemSettings() override { return modem; }
    void setModemSettings(const ModemSettings &settings) override { modem = settings; }
    std::optional<RemoteSiteRow> remoteSiteRow() override { return site; }
    // The bool argument is dropped, so only title and text are recorded.
    void showMessage(const QString &title, const QString &text, bool) override { messages << title + '|' + text; }
    void showError(const QString &text) override { messages << QStringLiteral("Erreur|") + text; }
};
