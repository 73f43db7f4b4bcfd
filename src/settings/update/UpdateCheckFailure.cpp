/*
 * Turns an update-check failure into a message for the user, looked up by key in the current
 * language with a fallback text for each case.
 */
#include "UpdateCheckFailure.h"

#include "l10n/LanguageManager.h"

QString updateCheckErrorMessage(const UpdateCheckFailure &failure)
{
    switch (failure.kind) {
    case UpdateCheckFailure::Kind::offline:
        return localized(QStringLiteral("settings.about.update.error.offline"),
                         QStringLiteral(u"当前网络不可用，无法检查更新。请联网后重试。"));
    case UpdateCheckFailure::Kind::invalidResponse:
    // These three kinds of unusable reply share one message.
    case UpdateCheckFailure::Kind::invalidManifest:
    case UpdateCheckFailure::Kind::invalidJSON:
        return localized(QStringLiteral("settings.about.update.error.invalid_response"),
                         QStringLiteral(u"更新信息格式异常，请稍后重试。"));
    case UpdateCheckFailure::Kind::httpStatus:
        return localized(QStringLiteral("settings.about.update.error.server"),
                         QStringLiteral(u"更新服务暂时不可用，请稍后重试。"))
            + QStringLiteral(" (HTTP %1)").arg(failure.status);
    case UpdateCheckFailure::Kind::transport:
        // transport leaves the switch and gets the generic message, as does any kind with no case
        // of its own.
        break;
    }
    return localized(QStringLiteral("settings.about.update.error.generic"),
                     QStringLiteral(u"检查更新失败，请稍后重试。"));
}
