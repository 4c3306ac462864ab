#include "ui/OpenDialogFilter.h"

#include <QStringList>

QString OpenDialogFilter(const QString& barSeparated)
{
    const QStringList parts = barSeparated.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(u'\n');
        const qsizetype bracket = description.indexOf(u'(');
        if (bracket > 0)
            description.truncate(bracket);
        // Names on this system are case-sensitive, and cameras write upper-case
        // extensions: each pattern is offered in both cases.
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            patterns << pattern;
            if (pattern.toUpper() != pattern)
                patterns << pattern.toUpper();
        }
        filters << description.trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}
