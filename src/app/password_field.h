#pragma once

class QLineEdit;
class QWidget;

// A password edit as both password dialogs use it: what is typed becomes
// capitals and shows as one "*" per character; 0 means no length limit.
QLineEdit *NewPasswordField(QWidget *parent, int maxLength);
