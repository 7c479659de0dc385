/*
 * Emulates one of the central's keypads on screen and carries its keys over the session link
 * through a KeypadPoll. KeypadKeyImage and KeypadBodyImage paint the keypad. The form builds that
 * picture, the keypad choice and the connection panel, and filters key events from its children so
 * the PC keyboard works whatever has the focus. Connexion checks the password and opens the link;
 * accessGranted then starts the poll on the chosen keypad. The poll's displayChanged,
 * replyProcessed and finished signals redraw the display, clear the busy cursor and bring the form
 * back to idle. m_busy tracks the one override cursor the form may have pushed.
 */
#include "supervision/form_emul_clavier.h"

#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "platform/ui/program_fonts.h"
#include "site/site_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using ui::Named;

TForm_Emul_Clavier *Form_Emul_Clavier = nullptr;

namespace {

// Keypad numbers 0-7, looked up in FormActivate as the site fields CL_ADR00 to CL_ADR07.
constexpr int KeypadCount = 8;

// The keys as they sit on the keypad, row by row, with their designer names
// and what a reader of the screen says for each.
struct KeyPlace {
    char key;
    const char *name;
    const char *spoken;
};
// The order sets the grid: entry n goes to row n / 3, column n % 3. For example, '*' is entry 9,
// so it lands on row 3, column 0.
constexpr KeyPlace KeyLayout[] = {
    {'1', "Image_Touche1", "Touche 1"}, {'2', "Image_Touche2", "Touche 2"},
    {'3', "Image_Touche3", "Touche 3"}, {'4', "Image_Touche4", "Touche 4"},
    {'5', "Image_Touche5", "Touche 5"}, {'6', "Image_Touche6", "Touche 6"},
    {'7', "Image_Touche7", "Touche 7"}, {'8', "Image_Touche8", "Touche 8"},
    {'9', "Image_Touche9", "Touche 9"}, {'*', "Image_ToucheEtoile", "Touche étoile"},
    {'0', "Image_Touche0", "Touche 0"}, {'#', "Image_ToucheDiese", "Touche dièse"},
};
constexpr int KeyColumns = 3;

} // namespace

KeypadKeyImage::KeypadKeyImage(char key, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeypadKeyImage::setPressed(bool pressed)
{
    // Both the mouse and the keyboard set the state, so an unchanged state is skipped to avoid a
    // useless repaint.
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
}

QSize KeypadKeyImage::sizeHint() const
{
    return {52, 38};
}

void KeypadKeyImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A held key sinks: it moves down a little, loses its shadow and darkens.
    const QRectF cap = QRectF(rect()).adjusted(2, m_pressed ? 3 : 1, -2, m_pressed ? -1 : -3);
    if (!m_pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 40, 40, 150));
        // The shadow is the released cap shifted 2 pixels down, filling the extra bottom inset.
        painter.drawRoundedRect(cap.translated(0, 2), 6, 6);
    }
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, m_pressed ? QColor(150, 150, 145) : QColor(250, 250, 245));
    face.setColorAt(1, m_pressed ? QColor(185, 185, 180) : QColor(200, 200, 195));
    painter.setBrush(face);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.drawRoundedRect(cap, 6, 6);
    QFont legend = font();
    legend.setBold(true);
    // The legend is 1.5 times the widget's own point size.
    legend.setPointSizeF(legend.pointSizeF() * 1.5);
    painter.setFont(legend);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(cap, Qt::AlignCenter, QString(QLatin1Char(m_key)));
}

void KeypadKeyImage::mousePressEvent(QMouseEvent *event)
{
    // Only the left button presses or releases a key; other buttons are ignored.
    if (event->button() == Qt::LeftButton)
        emit pressed(m_key);
}

void KeypadKeyImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit released(m_key);
}

void KeypadBodyImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-pixel inset keeps the 2-pixel outline inside the widget.
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient shade(body.topLeft(), body.bottomRight());
    shade.setColorAt(0, QColor(236, 232, 222));
    shade.setColorAt(1, QColor(196, 190, 176));
    painter.setBrush(shade);
    painter.setPen(QPen(QColor(110, 105, 95), 2));
    painter.drawRoundedRect(body, 14, 14);
}

TForm_Emul_Clavier::TForm_Emul_Clavier(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd)
    : SessionForm(owner, environment, Profile, bd)
    , m_poll(std::make_unique<KeypadPoll>(link()))
{
    setObjectName(QStringLiteral("Form_Emul_Clavier"));
    setWindowTitle(QStringLiteral("Emulation clavier centrale"));

    // Built first, since the top row below places Image_Clavier.
    buildPicture();

    GroupBox_Emulation =
        Named(new QGroupBox(QStringLiteral("Emulation distant"), this), QStringLiteral("GroupBox_Emulation"));
    Label_Choix_Clavier = Named(new QLabel(QStringLiteral("Choix d'un clavier"), GroupBox_Emulation),
                                QStringLiteral("Label_Choix_Clavier"));
    ComboBox_Choix_Clavier = Named(new QComboBox(GroupBox_Emulation), QStringLiteral("ComboBox_Choix_Clavier"));
    CheckBox_Aff_Visible =
        Named(new QCheckBox(QStringLiteral("Aff. visible"), GroupBox_Emulation), QStringLiteral("CheckBox_Aff_Visible"));
    CheckBox_Aff_Visible->setToolTip(QStringLiteral("Affichage distant visible"));
    auto *emulation = new QVBoxLayout(GroupBox_Emulation);
    emulation->addWidget(Label_Choix_Clavier);
    emulation->addWidget(ComboBox_Choix_Clavier);
    emulation->addWidget(CheckBox_Aff_Visible);

    CheckBox_PC_Beep = Named(new QCheckBox(QStringLiteral("PC beep touche"), this), QStringLiteral("CheckBox_PC_Beep"));
    CheckBox_PC_Beep->setChecked(true);
    CheckBox_PC_Beep->setToolTip(QStringLiteral("Active le beep touche du PC"));
    Label_Pave_Numerique = Named(new QLabel(QStringLiteral("PC pavé numérique point = #"), this),
                                 QStringLiteral("Label_Pave_Numerique"));

    auto *side = new QVBoxLayout;
    side->addWidget(GroupBox_Emulation);
    side->addWidget(CheckBox_PC_Beep);
    side->addWidget(Label_Pave_Numerique);
    side->addStretch();
    side->addLayout(BuildNetworkButton(this));
    auto *top = new QHBoxLayout;
    top->addWidget(Image_Clavier);
    top->addLayout(side, 1);

    // This creates the Panel_Connexion that the main layout adds just below.
    BuildConnectionPanel(PanelLook::Bare);

    CancelBtn = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("CancelBtn"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Panel_Connexion);
    layout->addLayout(ui::ButtonRow({CancelBtn}));

    // Keyboard preview: every control hands the keypad's keys to the form first.
    installEventFilter(this);
    // findChildren only finds the widgets made so far, so this must stay after every control is
    // built; a widget added later would not hand its keys to the form.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Toggling the box while a session runs reaches the poll at once, and onAccessGranted also
    // passes the box's state at the start.
    connect(CheckBox_Aff_Visible, &QCheckBox::toggled, m_poll.get(), &KeypadPoll::setDisplayVisible);

    connect(&link(), &SessionLink::accessGranted, this, &TForm_Emul_Clavier::onAccessGranted);
    connect(&link(), &SessionLink::accessRefused, this, &TForm_Emul_Clavier::ReturnToIdle);
    connect(m_poll.get(), &KeypadPoll::displayChanged, this, &TForm_Emul_Clavier::ShowDisplay);
    // Each processed reply clears the busy cursor that KeyPressed set.
    connect(m_poll.get(), &KeypadPoll::replyProcessed, this, [this] { ShowBusy(false); });
    connect(m_poll.get(), &KeypadPoll::finished, this, &TForm_Emul_Clavier::onFinished);
}

TForm_Emul_Clavier::~TForm_Emul_Clavier()
{
    // Ensures an override cursor this form pushed is not left on the whole program.
    ShowBusy(false);
}

void TForm_Emul_Clavier::buildPicture()
{
    Image_Clavier = Named(new KeypadBodyImage(this), QStringLiteral("Image_Clavier"));

    Panel_Afficheur = Named(new QFrame(Image_Clavier), QStringLiteral("Panel_Afficheur"));
    Panel_Afficheur->setFrameShape(QFrame::Panel);
    Panel_Afficheur->setFrameShadow(QFrame::Sunken);
    Panel_Afficheur->setStyleSheet(QStringLiteral(
        "#Panel_Afficheur { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0a246a, stop:1 #a6caf0);"
        " border: 2px inset #606060; }"
        "QLabel { color: white; background: transparent; }"));
    // Every character takes one cell, as on the keypad; each line holds the
    // characters the keypad shows, whatever they are.
    const QFont cells = ui::FixedPitchFont(13, QFont::Bold);
    const QFontMetrics cellMetrics(cells);
    // The font has a fixed pitch, so VisibleLength 'W's are as wide as any line of that many
    // characters.
    const QSize lineSize(cellMetrics.horizontalAdvance(QString(KeypadDisplay::VisibleLength, QLatin1Char('W'))),
                         cellMetrics.height());
    Label_Aff_Ligne1 = Named(new QLabel(Panel_Afficheur), QStringLiteral("Label_Aff_Ligne1"));
    Label_Aff_Ligne2 = Named(new QLabel(Panel_Afficheur), QStringLiteral("Label_Aff_Ligne2"));
    auto *lines = new QVBoxLayout(Panel_Afficheur);
    lines->setContentsMargins(10, 6, 10, 6);
    lines->setSpacing(2);
    for (QLabel *line : {Label_Aff_Ligne1, Label_Aff_Ligne2}) {
        // What the central writes is shown as it is, never read as markup.
        line->setTextFormat(Qt::PlainText);
        line->setFont(cells);
        line->setMinimumSize(lineSize);
        lines->addWidget(line);
    }

    auto *keys = new QGridLayout;
    keys->setSpacing(8);
    int place = 0;
    for (const KeyPlace &key : KeyLayout) {
        auto *image = Named(new KeypadKeyImage(key.key, Image_Clavier), QString::fromLatin1(key.name));
        image->setAccessibleName(QString::fromUtf8(key.spoken));
        keys->addWidget(image, place / KeyColumns, place % KeyColumns);
        // keyImages follows KeyLayout's order, and keyImage searches it from the start.
        keyImages << image;
        ++place;
        connect(image, &KeypadKeyImage::pressed, this, [this](char k) { KeyPressed(k); });
        connect(image, &KeypadKeyImage::released, this, [this](char k) { KeyReleased(k); });
    }

    auto *body = new QVBoxLayout(Image_Clavier);
    body->setContentsMargins(18, 18, 18, 22);
    body->setSpacing(18);
    body->addWidget(Panel_Afficheur);
    body->addLayout(keys);
    // Shows the poll's display as it stands before any session, which works because m_poll already
    // exists.
    ShowDisplay();
}

KeypadKeyImage *TForm_Emul_Clavier::keyImage(char key) const
{
    for (KeypadKeyImage *image : keyImages)
        if (image->key() == key)
            return image;
    // A key with no image gives null, and callers check for it.
    return nullptr;
}

void TForm_Emul_Clavier::FormActivate()
{
    ActivateSession([this](const SiteRowReader &row) {
        // The keypad's number goes with its name, whatever its place in the list.
        for (int k = 0; k < KeypadCount; ++k)
            if (row(QStringLiteral("CL_ADR0%1").arg(k)).trimmed() == QLatin1String("O"))
                ComboBox_Choix_Clavier->addItem(QStringLiteral("Clavier %1").arg(k), k);
    });
    if (ComboBox_Choix_Clavier->count() > 0)
        ComboBox_Choix_Clavier->setCurrentIndex(0);
    else
        Button_connect->setEnabled(false);
}

// The socket failed, or the modem call has gone: the keypad cannot be
// reached over it any more.
void TForm_Emul_Clavier::onLinkLost()
{
    // A running poll is told of the loss; with no poll running, the form returns to idle itself.
    if (m_poll->running())
        m_poll->linkLost();
    else
        ReturnToIdle();
}

void TForm_Emul_Clavier::Button_connectClick()
{
    // During a session the same button stops the poll.
    if (m_poll->running()) {
        m_poll->stop();
        return;
    }
    if (ComboBox_Choix_Clavier->currentIndex() < 0)
        return;
    // Either a refused password or a failed OpenLink leaves the controls as they were.
    if (!AskPassword() || !OpenLink(siteVersion().toLatin1()))
        return;
    // The choice and Fermer stay locked until ReturnToIdle unlocks them.
    CancelBtn->setEnabled(false);
    ComboBox_Choix_Clavier->setEnabled(false);
}

void TForm_Emul_Clavier::onAccessGranted()
{
    m_poll->setDisplayVisible(CheckBox_Aff_Visible->isChecked());
    // The keypad number stored as the item's data is passed, not the list index.
    m_poll->start(ComboBox_Choix_Clavier->currentData().toInt());
    Gauge_progression->setValue(100);
    Label_progression->setText(QStringLiteral("Connexion établie."));
    // Enabled again so that a second click stops the session.
    Button_connect->setEnabled(true);
}

void TForm_Emul_Clavier::onFinished(KeypadPoll::Outcome outcome)
{
    // The controls are brought back before any message box is shown.
    ReturnToIdle();
    switch (outcome) {
    case KeypadPoll::Outcome::NoReply:
        ui::ShowMessage(ui::MessageKind::Error, QStringLiteral("Erreur réponse centrale"));
        break;
    case KeypadPoll::Outcome::KeypadAbsent:
        ui::ShowMessage(ui::MessageKind::Error, QStringLiteral("Clavier ne répond pas."));
        break;
    case KeypadPoll::Outcome::Stopped:
    case KeypadPoll::Outcome::LinkLost: // the link has shown why
        break;
    }
}

// The stop routine: whatever ended the session, the form is ready for another.
void TForm_Emul_Clavier::ReturnToIdle()
{
    CloseLink();
    // Connexion comes back only if there is a keypad to pick.
    Button_connect->setEnabled(ComboBox_Choix_Clavier->count() > 0);
    CancelBtn->setEnabled(true);
    ComboBox_Choix_Clavier->setEnabled(true);
    // No reply will come to give the cursor back.
    ShowBusy(false);
}

void TForm_Emul_Clavier::KeyPressed(char key)
{
    // The image sinks even when the key ends up not being sent.
    if (KeypadKeyImage *image = keyImage(key))
        image->setPressed(true);
    if (!m_poll->pressKey(key)) {
        // The ring is full: this key is not sent, the waiting ones still are.
        ui::Beep();
        return;
    }
    if (CheckBox_PC_Beep->isChecked())
        ui::Beep();
    // The busy cursor is only set while the poll runs, since only then will a reply clear it.
    if (m_poll->running())
        ShowBusy(true);
}

// The hourglass while a key waits for the keypad's answer, over the whole
// program as the keys themselves show a hand.
void TForm_Emul_Clavier::ShowBusy(bool busy)
{
    // Qt keeps override cursors on a stack, so m_busy makes each set matched by exactly one
    // restore.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm_Emul_Clavier::KeyReleased(char key)
{
    if (KeypadKeyImage *image = keyImage(key))
        image->setPressed(false);
}

bool TForm_Emul_Clavier::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Keys with no keypad equivalent go on to the base filter untouched.
        if (const std::optional<char> key = KeypadKeyFor(keyEvent->key(), keyEvent->modifiers())) {
            // A key held down is one press.
            if (!keyEvent->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    KeyPressed(*key);
                else
                    KeyReleased(*key);
            }
            // Keypad keys are consumed even when auto-repeated, so the focused control never gets
            // them; a digit never lands in the combo box, for example.
            return true;
        }
    }
    return ModalForm::eventFilter(watched, event);
}

void TForm_Emul_Clavier::ShowDisplay()
{
    const KeypadDisplay &display = m_poll->display();
    Label_Aff_Ligne1->setText(display.shownText(0));
    Label_Aff_Ligne2->setText(display.shownText(1));
}

// Escape and the window's close do what "&Fermer" does, and only when it may.
void TForm_Emul_Clavier::reject()
{
    // Fermer is disabled during a session, so Escape and the window's close do nothing then.
    if (CancelBtn->isEnabled())
        ModalForm::reject();
}

void TForm_Emul_Clavier::formClose()
{
    // The poll is stopped before the base class closes the session.
    m_poll->stop();
    SessionForm::formClose();
}
