#pragma once

#include <QChar>
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <gtest/gtest.h>

// A name from outside as Larkspool shows it: set apart (a first-strong isolate), so that a
// bidirectional control in it cannot reorder the rest.
inline QString isolated(const QString &name)
{
    return QChar(0x2068) + name + QChar(0x2069);
}

// A text laid out in a font as a view lays it out, each line feed starting a new line: where its
// parts are drawn, so that a test can tell their order on screen.
class LaidOutText
{
public:
    explicit LaidOutText(const QString &text, const QFont &font = QFont())
        : m_text(QString(text).replace(u'\n', QChar::LineSeparator))
        , m_layout(m_text, font)
    {
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine())
            line.setLineWidth(10000);
        m_layout.endLayout();
    }
    LaidOutText(const LaidOutText &) = delete;
    LaidOutText &operator=(const LaidOutText &) = delete;

    // The x of the start of part (where it first occurs), within its line.
    qreal x(const QString &part) const
    {
        const qsizetype at = m_text.indexOf(part);
        EXPECT_GE(at, 0) << part.toStdString();
        return m_layout.lineForTextPosition(int(at)).cursorToX(int(at));
    }

private:
    const QString m_text;
    QTextLayout m_layout;
};
