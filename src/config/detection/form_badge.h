#pragma once

#include "platform/ui/grid_edit_form.h"
#include "site/site_bd.h"

#include <QDate>

#include <optional>

class QComboBox;
class QLineEdit;

// The badges of the proximity readers: badge number, holder's name, family
// and expiry date of each slot.
class TForm_Badge : public ui::GridEditForm {
    Q_OBJECT
public:
    explicit TForm_Badge(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    // The date of an expiry text "dd/mm/yy" typed by the user: a null date
    // for the empty mask, nothing for a text that is no date. A badge
    // expires in the future, so the two-digit year is 20yy ("99" is 2099).
    static std::optional<QDate> ExpiryDate(const QString &text);

protected:
    void setUp() override;
    void loadZone(dbase::Dataset &row) override;
    bool zoneAccepted() override;
    void storeZone(dbase::Dataset &row) override;

private:
    TSite_Bd &m_bd;
    QLineEdit *m_badge;
    QLineEdit *m_name;
    QComboBox *m_family;
    QLineEdit *m_expiry;
    // The stored expiry and the text it showed as: the two-digit year cannot
    // tell the century, so an expiry left as shown keeps the stored date.
    QDate m_loadedExpiry;
    QString m_loadedExpiryText;
};

extern TForm_Badge *Form_Badge;
