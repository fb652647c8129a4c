#pragma once
// Where the HTML control's documents come from and what they may load. Only the control includes this.

#include "ui/editor/html_control.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

// Our documents are served under a scheme of our own: the document itself from memory, its relative pictures from
// the base folder. A document's address names its base folder, so that its relative pictures resolve against it.
constexpr char kScheme[] = "qvndoc";
constexpr char kWithFolder[] = "local";
constexpr char kWithoutFolder[] = "nobase";
constexpr char kDocumentKey[] = "document";

inline void RegisterDocumentScheme()
{
    if (!QWebEngineUrlScheme::schemeByName(kScheme).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

inline QUrl DocumentUrl(int number, const QString& baseFolder)
{
    QUrl url;
    url.setScheme(kScheme);
    if (baseFolder.isEmpty()) {
        url.setHost(kWithoutFolder);
        url.setPath(QStringLiteral("/"));
    } else {
        QString path = QDir::cleanPath(QDir(QDir::fromNativeSeparators(baseFolder)).absolutePath());
        if (!path.endsWith('/'))
            path += '/';
        url.setHost(kWithFolder);
        url.setPath(path);
    }
    url.setQuery(QStringLiteral("%1=%2").arg(kDocumentKey).arg(number));
    return url;
}

struct ServedDocument {
    QByteArray Bytes;
    QByteArray ContentType;
};

/// What the documents of one control may load, and the documents it serves.
struct ResourceRules {
    HtmlResourcePolicy Policy = HtmlResourcePolicy::LocalFiles;
    QSet<QString> Allowed;
    QHash<int, ServedDocument> Documents;

    bool MayLoad(const QString& path) const
    {
        if (path.isEmpty())
            return false;
        if (Policy == HtmlResourcePolicy::LocalFiles)
            return true;
        const QString clean = QDir::cleanPath(path);
        return Allowed.contains(clean) || Allowed.contains(QFileInfo(clean).canonicalFilePath());
    }
};

// Every load passes here: nothing from the network, local files only as the rules allow.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit RequestGuard(const ResourceRules& rules, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_rules(rules)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String(kScheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
            scheme == QLatin1String("about"))
            return;
        if (scheme == QLatin1String("file") && m_rules.MayLoad(url.toLocalFile())) {
            // A picture named by its file address comes through our scheme as a relative one does: of another origin,
            // the engine would turn it by its EXIF orientation whatever the page says.
            if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage) {
                QUrl served;
                served.setScheme(kScheme);
                served.setHost(kWithoutFolder);
                served.setPath(url.toLocalFile(), QUrl::DecodedMode);
                info.redirect(served);
            }
            return;
        }
        AddToDebugLog(u"HtmlControl", u"Blocked: %1", url.toDisplayString());
        info.block(true);
    }

private:
    const ResourceRules& m_rules;
};

class DocumentScheme : public QWebEngineUrlSchemeHandler {
public:
    explicit DocumentScheme(const ResourceRules& rules, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_rules(rules)
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QUrlQuery query(url);
        if (query.hasQueryItem(kDocumentKey)) {
            const auto found = m_rules.Documents.constFind(query.queryItemValue(kDocumentKey).toInt());
            if (found == m_rules.Documents.constEnd()) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            auto* buffer = new QBuffer(job);
            buffer->setData(found->Bytes);
            job->reply(found->ContentType, buffer);
            return;
        }
        // A document without a base folder still shows the pictures that it names by their full paths.
        const QString path = url.path(QUrl::FullyDecoded);
        const bool ours = url.host() == QLatin1String(kWithFolder) || url.host() == QLatin1String(kWithoutFolder);
        if (!ours || !m_rules.MayLoad(path)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto* file = new QFile(path, job);
        if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(QMimeDatabase().mimeTypeForFile(path).name().toUtf8(), file);
    }

private:
    const ResourceRules& m_rules;
};

// A page that goes nowhere by itself: only the documents that the control loads are shown.
class DocumentPage : public QWebEnginePage {
public:
    DocumentPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
    {
        QWebEngineSettings& s = *settings();
        s.setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s.setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s.setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s.setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s.setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s.setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s.setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s.setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s.setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
        s.setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s.setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
        s.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s.setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s.setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s.setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s.setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s.setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
        s.setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        s.setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s.setDefaultTextEncoding(QStringLiteral("utf-8"));
    }

    QUrl Expected;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url == Expected;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString&) override
    {
        AddToDebugLog(u"HtmlControl", u"Script, line %1: %2", line, message);
    }
};
