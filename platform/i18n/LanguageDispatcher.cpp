/*
 * Keeps the active language number within range and signals listeners when it changes.
 */
#include "LanguageDispatcher.h"

namespace est03::i18n {

LanguageDispatcher::LanguageDispatcher(QObject *parent)
    : QObject(parent)
{
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > LanguageCount)
        language = Portuguese;
    if (language == m_active)
        return;
    // Stored before the signal, so a slot that asks for the active language already gets the new
    // one.
    m_active = language;
    emit activeLanguageChanged(language);
}

LanguageDispatcher &mainDispatcher()
{
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

} // namespace est03::i18n
