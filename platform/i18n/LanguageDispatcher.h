#pragma once

#include <QObject>
#include <QStringList>

namespace est03::i18n {

// Languages of the user interface, numbered as the host numbers them.
enum Language { Portuguese = 1, Spanish = 2, English = 3 };
constexpr int LanguageCount = 3;

// Holds the active language and tells every translator when it changes.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);

    static QStringList languageNames();   // "Portuguese", "Spanish", "English"

    int activeLanguage() const { return m_active; }
    // A number outside 1 to 3 selects 1: the design texts are Portuguese.
    void setActiveLanguage(int language);

signals:
    void activeLanguageChanged(int language);

private:
    int m_active = Portuguese;
};

// The process-wide dispatcher that the data module selects the language on and that
// every window's translator follows. It outlives the library's global objects because
// non-modal report windows may outlive them too.
LanguageDispatcher &mainDispatcher();

} // namespace est03::i18n
