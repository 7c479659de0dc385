#pragma once

#include "link/link_environment.h"

#include <QStringList>

// Settings held in memory and message boxes recorded as "title|text".
class FakeLinkEnvironment : public LinkEnvironment {
public:
    QString com;
    std::optional<LanSettings> lan;
    QStringList messages;

    QString comPort() override { return com; }
    void setComPort(const QString &port) override { com = port; }
    std::optional<LanSettings> lanSettings() override { return lan; }
    void showMessage(const QString &title, const QString &text, bool) override { messages << title + '|' + text; }
    void showError(const QString &text) override { messages << QStringLiteral("Erreur|") + text; }
};
