#include "QtTranslations.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>

void QtTranslations::apply(const QLocale &locale)
{
    if (m_language == locale.language())
        return;
    m_translator.reset();
    m_language = locale.language();
    if (locale.language() != QLocale::English) {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            logLine(QStringLiteral("Qt's own texts (such as Cancel) stay in English: %1 holds "
                                   "no translation of them for %2")
                        .arg(folder, locale.name()));
        } else if (QCoreApplication::installTranslator(translator.get())) {
            m_translator = std::move(translator);
        }
    }
    // The application posts a LanguageChange to each window, on which Qt's widgets take their
    // texts again: delivered now, a change shows at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}
