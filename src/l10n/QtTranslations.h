#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <optional>

// Qt's own texts in the interface language: the standard buttons of dialogs and message boxes
// (Cancel, OK), the edit menus of text fields. Keeps Qt's translation for one language installed
// in the application, from Qt's installed translations; English is Qt's own and takes none. Qt's
// widgets that are open show a change at once. Used on the main thread.
class QtTranslations
{
public:
    // Puts the translation for the language of locale in place of the one installed.
    void apply(const QLocale &locale);

private:
    // Installed while it exists.
    std::unique_ptr<QTranslator> m_translator;
    // The language applied last; none before the first.
    std::optional<QLocale::Language> m_language;
};
