/*
 * Shows a modal message box, or lets an installed responder answer in its place. ShowMessageBox
 * looks at Responder() on each call, so a change made by SetMessageBoxResponder counts from the
 * next box on.
 */
#include "ui/MessageBox.h"

#include "ui/DialogFrame.h"

#include <QCoreApplication>

namespace {

MessageBoxResponder& Responder()
{
    static MessageBoxResponder responder;
    return responder;
}

QString DisplayText(const QString& text)
{
    QString display = text;
    // Pairs go first: the other way round, "a\r\nb" would turn into two line breaks instead of
    // one.
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(u'\r', u'\n');
    return display;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    // The responder gets the text with its line ends as passed, and is not told defaultButton.
    if (Responder())
        return Responder()(text, icon, buttons);
    QMessageBox box(ToQtIcon(icon), QCoreApplication::applicationName(), DisplayText(text), buttons, parent);
    box.setWindowFlags(kDialogFrameFlags);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    Responder() = std::move(responder);
}
