#pragma once
// A small JSON writer for the command line's output: keys stay in the order written.

#include <QString>
#include <QStringList>

#include <cstdint>

class JsonObjectText
{
public:
    JsonObjectText& Add(const QString& key, const QString& value);
    JsonObjectText& Add(const QString& key, std::int64_t value);
    JsonObjectText& Add(const QString& key, bool value);
    JsonObjectText& AddNull(const QString& key);
    JsonObjectText& AddRaw(const QString& key, const QString& json); // a nested value
    JsonObjectText& Add(const QString& key, const QStringList& values);

    QString Text() const;

private:
    QStringList members;
};

// The text as a JSON string literal, quotes included.
QString JsonQuoted(const QString& text);
