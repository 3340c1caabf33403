#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace est03::i18n {

// Texts of the grid and date controls in another language, read from a translation
// file: an INI file (UTF-8) whose sections are languages, in the order they appear,
// and whose keys are the identifiers by which the controls ask for their texts.
//
//   [Português]
//   Grid.NoData=<Nenhum registro>
//   [English]
//   Grid.NoData=<No data to display>
//
// A control asks text(identifier, builtIn); while the localizer is inactive, or when
// the selected language lacks the identifier, the built-in text comes back.
class Localizer
{
public:
    // Reads the file; false (and nothing changed) when it cannot be read.
    bool loadFile(const QString &path);
    void loadText(const QString &iniText);

    QStringList languages() const;   // section names in file order
    int selectedLanguage() const { return m_selected; }
    void selectLanguage(int index);   // counting from 0

    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    QString text(const QString &identifier, const QString &builtIn) const;

    void clear();

private:
    struct Section
    {
        QString name;
        QHash<QString, QString> texts;
    };
    std::vector<Section> m_sections;
    int m_selected = -1;
    bool m_active = false;
};

// The localizer of the library's grid and date controls (the data module loads it).
Localizer &gridLocalizer();

} // namespace est03::i18n
