// The update check against a server of the test's own on 127.0.0.1.
#include "LocalManifestServer.h"
#include "SettingsFixture.h"
#include "l10n/LanguageManager.h"
#include "settings/SettingsWindow.h"
#include "settings/panes/AboutPane.h"
#include "settings/update/AppVersion.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslKey>

using namespace std::chrono_literals;

namespace {
using Level = SettingsViewModel::UpdateCheckStatusLevel;
using Kind = UpdateCheckFailure::Kind;

// Fixture whose update server address is a server it starts on this computer, so each check's
// request and answer are under the test's control.
class UpdateCheckTest : public SettingsFixture
{
protected:
    // Every model made after this reads the update server address from the defaults, so each one
    // asks this fixture's server.
    void SetUp() override { defaults.setString(MakerLinks::updateServerURLKey, server.address()); }

    // Starts a check and waits for its outcome.
    void check(SettingsViewModel &model)
    {
        // The checking flag must be set as soon as the call returns; the wait then allows up to
        // ten seconds for an outcome, so a check that never ends fails instead of hanging.
        model.checkForUpdates();
        ASSERT_TRUE(model.isCheckingForUpdates());
        ASSERT_TRUE(waitUntil([&] { return !model.isCheckingForUpdates(); }, 10s));
    }

    static QByteArray manifest(const QString &version, const QString &downloadURL = {})
    {
        QByteArray body = "{\"version\":\"" + version.toUtf8() + "\"";
        if (!downloadURL.isEmpty())
            body += ",\"downloadURL\":\"" + downloadURL.toUtf8() + "\"";
        return body + "}";
    }

    LocalManifestServer server;
};

// Each server answer maps to one status level, one message, and the addresses opened, if any.
TEST_F(UpdateCheckTest, AnswersOfTheServerBecomeOneMessage)
{
    const QString current = currentAppVersion();
    const QString download = QStringLiteral("https://get.example.org/larkspool");
    struct Case
    {
        const char *name;
        LocalManifestServer::Answer answer;
        Level level;
        QString message;
        QList<QUrl> opened;
    };
    // The same message is expected for every malformed body, whatever the cause.
    const QString invalid = updateCheckErrorMessage({Kind::invalidResponse});
    // "9." plus 62 zeros is 64 characters, the longest version accepted; the case after it adds
    // one more zero, making 65, and expects a rejection.
    const QString longestVersion = QStringLiteral("9.") + QString(62, u'0');
    // Both the newer cases open a page: the first opens the manifest's own download address, and
    // the 64-character case, whose manifest has none, opens the fallback. The padded current
    // version counts as up to date, so blanks are trimmed before comparing, and a version of only
    // blanks is invalid. Both 70 KiB bodies are refused, one sent with its length and one without
    // (the third Answer field set to false).
    const Case cases[] = {
        {"newer",
         {200, manifest(QStringLiteral("999.0"), download)},
         Level::success,
         localized(QStringLiteral("settings.about.update.available_prefix"), QString())
             + QStringLiteral(u" 999.0，")
             + localized(QStringLiteral("settings.about.update.available_suffix"), QString()),
         {QUrl(download)}},
        {"the same version, in blanks",
         {200, manifest(QStringLiteral(" ") + current + QStringLiteral(" "))},
         Level::success,
         localized(QStringLiteral("settings.about.update.latest_prefix"), QString())
             + QStringLiteral(u"（") + current + QStringLiteral(u"）"),
         {}},
        {"an empty version", {200, manifest(QStringLiteral("  "))}, Level::error, invalid, {}},
        {"a version of 64 characters",
         {200, manifest(longestVersion)},
         Level::success,
         localized(QStringLiteral("settings.about.update.available_prefix"), QString()) + u' '
             + longestVersion + QStringLiteral(u"，")
             + localized(QStringLiteral("settings.about.update.available_suffix"), QString()),
         {QUrl(MakerLinks(defaults).fallbackDownloadURL())}},
        {"a version longer than 64 characters",
         {200, manifest(longestVersion + u'0')},
         Level::error,
         invalid,
         {}},
        {"not a manifest", {200, "<html>hello</html>"}, Level::error, invalid, {}},
        {"oversized with its length",
         {200, manifest(QStringLiteral("999.0")) + QByteArray(70 * 1024, ' ')},
         Level::error,
         invalid,
         {}},
        {"oversized without a length",
         {200, manifest(QStringLiteral("999.0")) + QByteArray(70 * 1024, ' '), false},
         Level::error,
         invalid,
         {}},
        {"not found",
         {404, "{}"},
         Level::error,
         updateCheckErrorMessage({Kind::httpStatus, 404}),
         {}},
        {"server error",
         {500, ""},
         Level::error,
         updateCheckErrorMessage({Kind::httpStatus, 500}),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The opened addresses build up across models, so they are cleared before each case.
        openedURLs.clear();
        server.answer(c.answer);
        const auto model = makeModel();
        check(*model);
        EXPECT_EQ(model->updateCheckStatusLevel(), c.level);
        EXPECT_EQ(model->updateCheckMessage(), c.message);
        EXPECT_EQ(openedURLs, c.opened);
    }
    // Checked once after every case: the fetcher appends /updates/latest.json to the configured
    // address.
    EXPECT_EQ(server.lastPath(), QStringLiteral("/updates/latest.json"));
    // Status failures append the HTTP code in this form, which the language test also relies on.
    EXPECT_TRUE(
        updateCheckErrorMessage({Kind::httpStatus, 404}).endsWith(QStringLiteral(" (HTTP 404)")));
}

TEST_F(UpdateCheckTest, NoAnswerMeansOffline)
{
    const QString offline = updateCheckErrorMessage({Kind::offline});
    {
        SCOPED_TRACE("a refused connection");
        // Listening on any free port and then closing it leaves an address that refuses
        // connections.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        defaults.setString(MakerLinks::updateServerURLKey,
                           QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        const auto model = makeModel();
        check(*model);
        EXPECT_EQ(model->updateCheckMessage(), offline);
    }
    {
        SCOPED_TRACE("a silent server, and a second click while checking");
        // The previous block overwrote the address, so it is pointed back at the fixture's server.
        defaults.setString(MakerLinks::updateServerURLKey, server.address());
        server.hold();
        const auto model = makeModel();
        model->checkForUpdates();
        // Waiting for the request to arrive makes the second click land while the first check is
        // still running; a final request count of one shows that the second click started no new
        // request.
        ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
        model->checkForUpdates();
        // Time here comes from the fixture's scheduler. One millisecond before the fetcher's
        // timeout the check is still running; the last millisecond ends it, and a timeout is
        // reported the same way as a refused connection.
        scheduler.advance(UpdateManifestFetcher::defaultTimeout - 1ms);
        // Delivers any queued events before the flag is read, so a premature end of the check
        // would be seen.
        QCoreApplication::processEvents();
        EXPECT_TRUE(model->isCheckingForUpdates());
        scheduler.advance(1ms);
        ASSERT_TRUE(waitUntil([&] { return !model->isCheckingForUpdates(); }));
        EXPECT_EQ(model->updateCheckStatusLevel(), Level::error);
        EXPECT_EQ(model->updateCheckMessage(), offline);
        EXPECT_EQ(server.requestCount(), 1);
    }
}

// A plain-http remote host, an ftp address and text that is no address all fail with the generic
// transport message before any request is sent.
TEST_F(UpdateCheckTest, OnlyHttpsLeavesTheComputer)
{
    const QString generic = updateCheckErrorMessage({Kind::transport});
    for (const char *address :
         {"http://updates.example.org", "ftp://127.0.0.1", "not an address"}) {
        SCOPED_TRACE(address);
        defaults.setString(MakerLinks::updateServerURLKey, QString::fromLatin1(address));
        const auto model = makeModel();
        check(*model);
        EXPECT_EQ(model->updateCheckMessage(), generic);
    }
    // The shipped configuration takes no plain http at all, not even on this computer.
    QNetworkAccessManager network;
    const UpdateManifestFetcher fetcher(network, scheduler, {});
    EXPECT_FALSE(fetcher.manifestURL(server.address()));
    EXPECT_EQ(fetcher.manifestURL(QStringLiteral("https://updates.example.org")),
              QUrl(QStringLiteral("https://updates.example.org/updates/latest.json")));
    // Zero requests shows that nothing in this test reached the local server.
    EXPECT_EQ(server.requestCount(), 0);
}

// A certificate for 127.0.0.1, made for this run by the openssl command.
class HttpsUpdateCheckTest : public UpdateCheckTest
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        QProcess openssl;
        openssl.setWorkingDirectory(s_folder->path());
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                       QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // If openssl fails or takes more than 30 seconds, qFatal aborts the whole run, because
        // every test in this suite needs the files.
        if (!openssl.waitForFinished(30'000) || openssl.exitCode() != 0)
            qFatal("openssl could not make a certificate: %s",
                   openssl.readAllStandardError().constData());
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Returns an empty array when the file cannot be opened.
    static QByteArray file(const QString &name)
    {
        QFile f(s_folder->filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QSslCertificate certificate()
    {
        return QSslCertificate(file(QStringLiteral("cert.pem")));
    }
    static QSslConfiguration serverConfiguration()
    {
        // Starts from the process default so that only the certificate and key differ from it.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(QSslKey(file(QStringLiteral("key.pem")), QSsl::Ec));
        return configuration;
    }

    // Replaces the inherited address with the https server; the plain server still exists and is
    // used as the target of the redirect case.
    void SetUp() override
    {
        defaults.setString(MakerLinks::updateServerURLKey, httpsServer.address());
    }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    // Built from files that SetUpTestSuite must already have written.
    LocalManifestServer httpsServer {serverConfiguration()};
};

TEST_F(HttpsUpdateCheckTest, ATrustedCertificateIsAnsweredAndAnUntrustedOneRefused)
{
    httpsServer.answer({200, manifest(QStringLiteral("0.0.1"))});
    {
        // The certificate is in no trusted set, so the handshake fails and is reported as a
        // transport error, not as an HTTP status.
        SCOPED_TRACE("untrusted");
        const auto model = makeModel();
        check(*model);
        EXPECT_EQ(model->updateCheckStatusLevel(), Level::error);
        EXPECT_EQ(model->updateCheckMessage(), updateCheckErrorMessage({Kind::transport}));
    }
    {
        SCOPED_TRACE("trusted");
        // The process-wide default is extended to trust the certificate only for this check, then
        // set back before the assertions, so later blocks and tests see the previous trust.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto model = makeModel();
        check(*model);
        QSslConfiguration::setDefaultConfiguration(before);
        EXPECT_EQ(model->updateCheckStatusLevel(), Level::success);
        EXPECT_EQ(httpsServer.lastPath(), QStringLiteral("/updates/latest.json"));
    }
    {
        SCOPED_TRACE("a redirect to plain http");
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        server.answer({200, manifest(QStringLiteral("999"))});
        // The fourth Answer field carries raw header lines, each ending in CRLF; here it sends a
        // Location that points at plain http.
        httpsServer.answer(
            {302, "", true,
             "Location: " + server.address().toLatin1() + "/updates/latest.json\r\n"});
        const auto model = makeModel();
        check(*model);
        QSslConfiguration::setDefaultConfiguration(before);
        // The redirect is not followed: it surfaces as an HTTP 302 failure, the plain server is
        // never asked, and nothing is opened.
        EXPECT_EQ(model->updateCheckMessage(), updateCheckErrorMessage({Kind::httpStatus, 302}));
        EXPECT_EQ(server.requestCount(), 0);
        EXPECT_TRUE(openedURLs.isEmpty());
    }
}

TEST_F(UpdateCheckTest, ACheckOutlivesItsWindowAndStillCompletes)
{
    server.hold();
    auto model = makeModel();
    // Watches the model after the window takes ownership of it.
    const std::weak_ptr<SettingsViewModel> watched = model;
    auto window
        = std::make_unique<SettingsWindow>([] {}, std::move(model), SettingsView::sharedServices());
    window->showAndActivate();
    QPushButton *button = window->view().aboutPane()->checkForUpdatesButton();
    button->click();
    // The button stays disabled while the check is running.
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    window->close();
    // The window is destroyed while the server holds its answer, yet the model survives, so the
    // running check keeps it alive.
    window.reset();
    ASSERT_FALSE(watched.expired());

    const QString download = QStringLiteral("https://get.example.org/new");
    server.release({200, manifest(QStringLiteral("999"), download)});
    // Once the answer arrives the check completes, releases the model and still opens the download
    // with no window left.
    ASSERT_TRUE(waitUntil([&] { return watched.expired(); }));
    EXPECT_EQ(openedURLs, QList {QUrl(download)});
}

TEST_F(UpdateCheckTest, TheMessageShownFollowsTheInterfaceLanguage)
{
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    // Puts the previous language back even if an assertion ends the test early.
    const auto restore = qScopeGuard([&] { language.setLanguage(before); });
    const QString current = currentAppVersion();
    const struct
    {
        const char *name;
        std::optional<LocalManifestServer::Answer> answer;
        QString chinese;
    } cases[] = {
        {"newer", LocalManifestServer::Answer {200, manifest(QStringLiteral("999.0"))},
         QStringLiteral(u"发现新版本 999.0，已为你打开下载页面。")},
        {"up to date", LocalManifestServer::Answer {200, manifest(current)},
         QStringLiteral(u"当前已是最新版本（") + current + QStringLiteral(u"）")},
        {"a server error", LocalManifestServer::Answer {404, "gone"},
         QStringLiteral(u"更新服务暂时不可用，请稍后重试。 (HTTP 404)")},
        // Last: the server holds its answer from then on.
        {"while checking", std::nullopt, QStringLiteral(u"正在检查更新...")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts in English, so the label must first differ from the Chinese text and
        // then match it after the switch.
        language.setLanguage(AppLanguage::english);
        const auto window
            = std::make_unique<SettingsWindow>([] {}, makeModel(), SettingsView::sharedServices());
        window->showAndActivate();
        SettingsViewModel &model = window->model();
        if (c.answer) {
            server.answer(*c.answer);
            check(model);
        } else {
            server.hold();
            model.checkForUpdates();
        }
        const QLabel *shown = window->view().aboutPane()->statusMessage();
        // The message is optional; it must exist before its text can be compared.
        ASSERT_TRUE(model.updateCheckMessage());
        EXPECT_EQ(shown->text(), *model.updateCheckMessage());
        EXPECT_NE(shown->text(), c.chinese);

        language.setLanguage(AppLanguage::chinese);
        // Switching the language re-translates both the model's message and the label that is
        // already shown, without a new check.
        EXPECT_EQ(model.updateCheckMessage(), c.chinese);
        EXPECT_EQ(shown->text(), c.chinese);
    }
}
} // namespace
