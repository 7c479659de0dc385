#pragma once

#include "link/link_environment.h"

class TSite_Bd;

// The link's settings read from the program's tables through the data
// module (INI.DBF in the sites folder, ADR_IP.DBF of the open site), and its
// messages shown in the program's message boxes.
class SiteLinkEnvironment final : public LinkEnvironment {
public:
    // Without a module, the program's data module of the moment.
    explicit SiteLinkEnvironment(TSite_Bd *module = nullptr)
        : m_module(module)
    {
    }

    QString comPort() override;
    void setComPort(const QString &port) override;
    std::optional<LanSettings> lanSettings() override;
    ModemSettings modemSettings() override;
    void setModemSettings(const ModemSettings &settings) override;
    std::optional<RemoteSiteRow> remoteSiteRow() override;
    void showMessage(const QString &title, const QString &text, bool failure) override;
    void showError(const QString &text) override;

private:
    TSite_Bd &module() const;

    TSite_Bd *m_module;
};

// The environment of the running program, over its data module.
LinkEnvironment &ProgramLinkEnvironment();
