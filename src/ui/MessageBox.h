#pragma once
// Message boxes as the program shows them: an icon, a text and a set of buttons, modal
// to a window. Tests replace the person in front of the screen with a responder.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

enum class MessageIcon { Warning, Question, Information, Error };

// Shows the box and returns the button that closed it. The text's lone carriage returns
// break lines, as they do in the boxes the texts were written for. `defaultButton`, when
// given, is the one Enter presses.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// While a responder is set, no box is shown: the responder gets what would have been
// shown and answers for the user. An empty function restores the real boxes.
using MessageBoxResponder = std::function<QMessageBox::StandardButton(const QString& text, MessageIcon icon,
                                                                      QMessageBox::StandardButtons buttons)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
