/*
 * Builds JSON as plain text. Each Add overload turns its value into JSON and passes it to AddRaw,
 * which quotes the key and stores the finished member; Text joins the members in that order. Keys
 * are not checked for duplicates.
 */
#include "cli/JsonText.h"

QString JsonQuoted(const QString& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': result.append(u"\\\""); break;
        case u'\\': result.append(u"\\\\"); break;
        case u'\n': result.append(u"\\n"); break;
        case u'\r': result.append(u"\\r"); break;
        case u'\t': result.append(u"\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0x7F)
                result.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                result.append(c);
        }
    }
    result.append(u'"');
    return result;
}

JsonObjectText& JsonObjectText::AddRaw(const QString& key, const QString& json)
{
    members.append(JsonQuoted(key) + QStringLiteral(": ") + json);
    return *this;
}

JsonObjectText& JsonObjectText::Add(const QString& key, const QString& value)
{
    return AddRaw(key, JsonQuoted(value));
}

// Callers cast other integer types to std::int64_t, since a plain int converts equally well to
// bool and the call would be ambiguous.
JsonObjectText& JsonObjectText::Add(const QString& key, std::int64_t value)
{
    return AddRaw(key, QString::number(value));
}

JsonObjectText& JsonObjectText::Add(const QString& key, bool value)
{
    return AddRaw(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

JsonObjectText& JsonObjectText::AddNull(const QString& key)
{
    return AddRaw(key, QStringLiteral("null"));
}

// An empty list gives [].
JsonObjectText& JsonObjectText::Add(const QString& key, const QStringList& values)
{
    QStringList quoted;
    for (const QString& value : values)
        quoted.append(JsonQuoted(value));
    return AddRaw(key, QStringLiteral("[") + quoted.join(QStringLiteral(", ")) + QStringLiteral("]"));
}

QString JsonObjectText::Text() const
{
    return QStringLiteral("{") + members.join(QStringLiteral(", ")) + QStringLiteral("}");
}
