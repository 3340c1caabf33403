/*
 * Parses INI text into one table of texts per section and looks texts up in the selected one.
 * Loading first clears everything, which also deselects the language and turns lookups off, so
 * selectLanguage() and setActive(true) must follow each load. Until then text() returns the
 * built-in wording.
 */
#include "Localizer.h"

#include <QFile>

namespace est03::i18n {

bool Localizer::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    loadText(QString::fromUtf8(file.readAll()));
    return true;
}

void Localizer::loadText(const QString &iniText)
{
    clear();
    Section *current = nullptr;
    const QStringList lines = iniText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            // A section name that appears again continues the earlier section, so its keys merge
            // and indexes stay one per name.
            for (Section &s : m_sections) {
                if (s.name == name)
                    current = &s;
            }
            if (!current) {
                m_sections.push_back({name, {}});
                // Taken after push_back, because growing the vector can move the sections and
                // leave older pointers dangling.
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first equals sign splits: "A=b=c" stores "b=c" under "A", and "=x" is skipped.
        if (!current || eq <= 0)
            continue;   // keys outside a language, or lines without a key, mean nothing
        current->texts.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QStringList Localizer::languages() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

void Localizer::selectLanguage(int index)
{
    m_selected = (index >= 0 && index < int(m_sections.size())) ? index : -1;
}

QString Localizer::text(const QString &identifier, const QString &builtIn) const
{
    if (!m_active || m_selected < 0)
        return builtIn;
    return m_sections[size_t(m_selected)].texts.value(identifier, builtIn);
}

void Localizer::clear()
{
    m_sections.clear();
    m_selected = -1;
    m_active = false;
}

Localizer &gridLocalizer()
{
    static Localizer localizer;
    return localizer;
}

} // namespace est03::i18n
